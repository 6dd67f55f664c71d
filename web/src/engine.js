// What this browser engine can and cannot do, and what the page does
// instead: the only place that probes for a feature. The page decides once,
// at start, and hands its answers to the workers with their first message;
// a worker adds what only a worker can find out (its own Blob reads), once.

// The largest zip the page offers as one download; larger libraries come as
// several zips, each complete by itself. Chromium reads a Blob of any size
// but holds only about 500 MB of Blobs at once (measured), and a zip must
// be read whole to be saved; the limit stays well below that and below what
// Firefox and WebKit read.
const kPartLimit = 256 * 1024 * 1024;
// Opened from disk, the page has no private file system to keep the zips in
// until they are all made: they wait as Blobs, which Chromium holds in
// memory, so that there the zips together stay below this.
const kBlobBudget = 384 * 1024 * 1024;

// ---- On the page

// Settings for tests and the benchmark, from the page's address:
// ?part-limit=BYTES and ?blob-budget=BYTES (each only lower than its
// constant), and ?deflate-workers=N; in a test build also ?fail-on=NAME and
// ?fail-when=name|convert.
function budgets(query, cores) {
    const number = (name) => {
        const value = Number(query.get(name));
        return query.has(name) && Number.isInteger(value) && value > 0 ? value : null;
    };
    return {
        partLimit: Math.min(kPartLimit, number("part-limit") || kPartLimit),
        blobBudget: Math.min(kBlobBudget, number("blob-budget") || kBlobBudget),
        // One per core but one, which converts and writes the zip; at most
        // seven, so that with it the page runs at most eight, as many as the
        // command line's default jobs: each deflater holds a core of its
        // own, tens of MB, and beyond eight the zip comes little sooner.
        deflateWorkers: number("deflate-workers") || Math.min(7, Math.max(1, cores - 1)),
    };
}

// The page's answers, made once: plain data, so that they go to the workers
// as they are.
export function probePage(scope = globalThis) {
    const { location, navigator } = scope;
    const query = new URLSearchParams(location.search);
    const served = /^https?:$/.test(location.protocol);
    const item = scope.DataTransferItem && scope.DataTransferItem.prototype;
    const engine = {
        served,
        canSaveFile: typeof scope.showSaveFilePicker === "function",
        canWriteFolder: typeof scope.showDirectoryPicker === "function",
        canReadDroppedFolders: Boolean(item && ("webkitGetAsEntry" in item || "getAsFileSystemHandle" in item)),
        canReadDropHandles: Boolean(item && "getAsFileSystemHandle" in item),
        canReadDropEntries: Boolean(item && "webkitGetAsEntry" in item),
        // Served, the page works offline and installs; opened from disk a
        // browser may fetch neither its manifest nor a service worker.
        canWorkOffline: served && "serviceWorker" in navigator,
        canTakeLaunchedFiles: "launchQueue" in scope,
        ...budgets(query, navigator.hardwareConcurrency || 2),
    };
    if (QVX_TEST_HOOKS) {
        engine.failOn = query.get("fail-on");
        engine.failWhen = query.get("fail-when") || "convert";
    }
    return engine;
}

// What this browser lacks, and what the page does instead, in its words.
export function notesOf(engine) {
    const notes = [];
    // Naming no button that the page hides here.
    if (!engine.canWriteFolder || !engine.canSaveFile) {
        const into = !engine.canWriteFolder && !engine.canSaveFile ? "into a folder or a file"
            : !engine.canWriteFolder ? "into a folder" : "into a file";
        notes.push(`This browser cannot save ${into} that you choose: Convert downloads the patches as zips into its ` +
            "downloads.");
    }
    if (!engine.canReadDroppedFolders) {
        notes.push("This browser cannot read dropped folders: choose them with “Choose a folder…”.");
    }
    return notes;
}

// ---- In a worker

// Whether this worker may read Blobs and Files itself. In a page opened from
// disk, a worker started from a Blob URL has an opaque origin, and WebKit
// lets such a worker read no Blob at all, not even its own ("The I/O read
// operation failed."), while the page itself still may: then the page reads
// them and hands the bytes over. Probed once with a Blob the page made.
export async function probeWorkerReads(probe) {
    try {
        await probe.slice(0, 1).arrayBuffer();
        new FileReaderSync().readAsArrayBuffer(probe.slice(0, 1));
        return true;
    } catch {
        return false;
    }
}

// Reads for the worker, itself or through the page (readThroughPage(blob,
// from, to) resolves with an ArrayBuffer). A read that fails here after the
// probe said yes sends every later one through the page as well.
export class WorkerReads {
    constructor(canRead, readThroughPage) {
        this.throughPage = !canRead;
        this.readThroughPage = readThroughPage;
    }

    // Bytes from..to of a Blob or File, as a Uint8Array.
    async bytes(blob, from, to) {
        if (!this.throughPage) {
            try {
                return new Uint8Array(await blob.slice(from, to).arrayBuffer());
            } catch {
                this.throughPage = true;
            }
        }
        return new Uint8Array(await this.readThroughPage(blob, from, to));
    }

    // A zip's bytes as the core's reader asks for them: {size, read(offset,
    // count)}, a slice at a time, read synchronously (the core's reader
    // cannot wait), never the whole file; but where this worker may read no
    // file, the whole file, read by the page.
    async slices(file) {
        const reader = new FileReaderSync();
        if (!this.throughPage) {
            try {
                reader.readAsArrayBuffer(file.slice(0, 1));
            } catch {
                this.throughPage = true;
            }
        }
        if (this.throughPage) {
            // A file the page cannot read either reads as nothing, as a slice
            // that fails below does.
            const bytes = await this.bytes(file, 0, file.size).catch(() => new Uint8Array(0));
            return { size: file.size, read: (offset, count) => bytes.slice(offset, offset + count) };
        }
        return {
            size: file.size,
            read: (offset, count) => {
                try {
                    return new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + count)));
                } catch {
                    return new Uint8Array(0);
                }
            },
        };
    }
}

// This tab's folder in the origin's private file system, held by a lock
// while the tab lives, so that only the folders of tabs that are gone are
// swept; null where the page has none (opened from disk) or where one
// cannot be written with a sync access handle. Asked for once.
const kPrivateFolderPrefix = "zip-parts-";
const kPrivateFolderWaitMs = 5000;
let privateFolderPromise = null;

export function privateFolder() {
    // Some engines never answer for a page opened from disk.
    const unanswered = new Promise((resolve) => setTimeout(() => resolve(null), kPrivateFolderWaitMs));
    privateFolderPromise ||= Promise.race([unanswered, (async () => {
        try {
            const root = await navigator.storage.getDirectory();
            const name = `${kPrivateFolderPrefix}${crypto.randomUUID()}`;
            // Held until the tab goes; a request refused ends the wait too.
            await new Promise((held, refused) => navigator.locks.request(name, () => {
                held();
                return new Promise(() => {});
            }).catch(refused));
            const live = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
            for await (const entry of root.keys()) {
                if (entry.startsWith(kPrivateFolderPrefix) && !live.has(entry)) {
                    await root.removeEntry(entry, { recursive: true }).catch(() => {});
                }
            }
            const folder = await root.getDirectoryHandle(name, { create: true });
            const probe = await folder.getFileHandle("probe", { create: true });
            (await probe.createSyncAccessHandle()).close();
            await folder.removeEntry("probe");
            return folder;
        } catch {
            return null;
        }
    })()]);
    return privateFolderPromise;
}
