// What the user chose or dropped, turned into rows: folders read with
// everything in them, zips opened into their entries, the inputs put in the
// order the command line takes them, look-alikes compared, and the rest
// named by the core in the worker.

import { Message, errorText } from "../protocol.js";
import { Fold, kLeftOutShown } from "./table.js";
import { LookAlikes, Status } from "./rows.js";

// ---- Reading what was chosen or dropped

function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

function fileOf(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
}

async function collectEntry(entry, found) {
    if (entry.isFile) {
        found.push({ file: await fileOf(entry), path: entry.fullPath.replace(/^\//, "") });
        return;
    }
    if (!entry.isDirectory) return;
    const reader = entry.createReader();
    // A folder's entries come in batches until an empty one.
    for (;;) {
        const batch = await readEntries(reader);
        if (batch.length === 0) break;
        for (const child of batch) await collectEntry(child, found);
    }
}

async function collectHandle(handle, path, found) {
    if (handle.kind === "file") {
        found.push({ file: await handle.getFile(), path });
        return;
    }
    for await (const child of handle.values()) await collectHandle(child, `${path}/${child.name}`, found);
}

// A drop's files and folders, folders with everything in them. The file
// system handles work on a page opened from disk, where the older entries
// cannot read folders; both must be asked for while the drop event lasts.
export async function filesOfDrop(dataTransfer, engine) {
    const items = Array.from(dataTransfer.items).filter((item) => item.kind === "file");
    const handles = engine.canReadDropHandles ? items.map((item) => item.getAsFileSystemHandle()) : [];
    const entries = engine.canReadDropEntries ? items.map((item) => item.webkitGetAsEntry()) : [];
    const plainFiles = Array.from(dataTransfer.files, (file) => ({ file, path: file.name }));
    const ways = [
        [engine.canReadDropHandles, async (found) => {
            for (const handle of await Promise.all(handles)) await collectHandle(handle, handle.name, found);
        }],
        [engine.canReadDropEntries && entries.every(Boolean), async (found) => {
            for (const entry of entries) await collectEntry(entry, found);
        }],
    ];
    for (const [can, collect] of ways) {
        if (!can) continue;
        const found = [];
        try {
            await collect(found);
            return found;
        } catch {
            // the next way, or the files alone
        }
    }
    return plainFiles;
}

export function filesOfInput(input) {
    return Array.from(input.files, (file) => ({ file, path: file.webkitRelativePath || file.name }));
}

const baseNameOf = (path) => path.slice(path.lastIndexOf("/") + 1);

// A bank, program or archive entry to read (or one refused already); else a
// file that is skipped.
function isInput(item) {
    return !item.skipped && Boolean(item.refusal || item.entry || item.kind === "source");
}

export class Inputs {
    // page: {worker, rows, table, state, setStatus, refresh}.
    constructor(page) {
        this.page = page;
        this.lookAlikes = new LookAlikes();
        this.nextArchiveId = 1;
        this.adding = Promise.resolve();
        // Said when the rows being read are ready, in place of what was read.
        this.noticeAfterReading = null;
    }

    // A zip chosen or dropped (not one inside a dropped folder, which
    // `qvxconvert -r` does not open either) stands for its banks and program
    // files at every depth; its other entries are skipped, each with its
    // reason.
    async openArchives(found) {
        const { worker } = this.page;
        const { kinds } = await worker.request(Message.classify, { names: found.map((item) => item.file.name) });
        const opened = [];
        for (const [i, item] of found.entries()) {
            const kind = kinds[i];
            if (kind !== "archive" || item.path.includes("/")) {
                opened.push({ ...item, kind });
                continue;
            }
            const archiveId = this.nextArchiveId++;
            let listing;
            try {
                listing = await worker.request(Message.listArchive, { archiveId, file: item.file });
            } catch (error) {
                listing = { refusal: `cannot be read: ${errorText(error)}` };
            }
            if (listing.refusal) {
                opened.push({ ...item, refusal: listing.refusal });
                continue;
            }
            const inside = (name) => ({ file: item.file, path: `${item.path}/${name}`, entry: name, foldSource: item.path });
            for (const name of listing.sources) opened.push({ ...inside(name), archiveId });
            for (const { name, reason } of listing.leftOut) opened.push({ ...inside(name), skipped: reason });
        }
        return opened;
    }

    async add(chosen) {
        if (chosen.length === 0) return;
        const { page } = this;
        if (page.state.busy) {
            page.setStatus("Files can be added when the conversion has ended.");
            return;
        }
        this.noticeAfterReading = null;
        try {
            const found = await this.openArchives(chosen);
            const taken = found.filter(isInput);
            // As the command line takes a folder's files: "bank 2" before "bank 10".
            const { order } = await page.worker.request(Message.order, { paths: taken.map((item) => item.path) });
            this.take([...order.map((i) => taken[i]), ...found.filter((item) => !isInput(item))]);
        } catch (error) {
            page.setStatus(`These files could not be taken: ${errorText(error)}. Reload the page and choose them again.`);
        }
    }

    rowOf(item, fold) {
        const { file, path, entry, archiveId, refusal } = item;
        const { rows } = this.page;
        if (!isInput(item)) {
            return rows.add({ file, path, status: Status.skipped, skipReason: item.skipped, fold, foldSource: item.foldSource });
        }
        const name = baseNameOf(path);
        if (refusal) return rows.add({ file, path, name, status: Status.refused, refusal });
        return rows.add({ file, path, name, entry, archiveId, status: Status.reading });
    }

    // Adds rows in the order given; one choice after the other, as the files
    // of a look-alike must be compared before the next are named. The files
    // one archive or choice leaves out are folded past a few.
    take(items) {
        const { page } = this;
        page.listChanged();
        const leftOut = new Map();
        for (const item of items) {
            if (isInput(item)) continue;
            const source = item.foldSource || "";
            leftOut.set(source, (leftOut.get(source) || 0) + 1);
        }
        const folds = new Map();
        for (const [source, count] of leftOut) if (count > kLeftOutShown) folds.set(source, new Fold(source));
        const added = items.map((item) => this.rowOf(item, isInput(item) ? null : folds.get(item.foldSource || "")));
        page.table.add(added);
        page.refresh();
        const reading = added.filter((row) => row.status === Status.reading);
        this.adding = this.adding.then(() => this.name(reading)).catch((error) => {
            page.rows.abandon(reading, `not read: ${errorText(error)}`);
            page.refresh();
        });
    }

    async name(added) {
        const { rows, worker } = this.page;
        const toName = [];
        for (const row of added) {
            if (!rows.has(row)) continue;  // removed meanwhile
            const first = await this.lookAlikes.duplicateOf(row);
            if (first) {
                rows.duplicate(row, first);
                continue;
            }
            this.lookAlikes.remember(row);
            toName.push(row);
        }
        if (toName.length) {
            const items = toName.map((row) => ({
                id: row.id, file: row.file, name: row.name, entry: row.entry, archiveId: row.archiveId,
            }));
            try {
                await worker.request(Message.name, { items });
            } catch (error) {
                // Nothing reads them any more: the worker stopped.
                rows.abandon(toName, `not read: ${errorText(error)}`);
                this.page.readingEnded();
            }
        }
        this.page.refresh();
    }

    // The core's answer for one row.
    named(message) {
        const { rows } = this.page;
        const row = rows.get(message.id);
        if (!row) return;  // the list was cleared
        rows.named(row, message);
        if (!rows.reading) this.page.readingEnded();
    }

    clear() {
        this.lookAlikes.clear();
    }

    // Taken again after a row was removed: what each other row was made of.
    static itemOf(row) {
        return {
            file: row.file,
            path: row.path,
            entry: row.entry,
            archiveId: row.archiveId,
            refusal: row.status === Status.refused ? row.refusal : undefined,
            skipped: row.skipReason,
            kind: row.status === Status.skipped ? "" : "source",
            foldSource: row.foldSource,
        };
    }
}
