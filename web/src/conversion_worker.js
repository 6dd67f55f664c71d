// The page's worker: reads the chosen files, has the core name and convert
// them, and writes the patches into a zip or into a folder, so that the page
// stays responsive however large the library. Made from the page's own code
// (a Blob URL), after the core's module, which defines createQvxCore, and
// the bytes of its wasm in base64 (kCoreWasm).
"use strict";

// From the bytes: the module's own loader would fetch them first.
const corePromise = createQvxCore({ wasmBinary: Uint8Array.from(atob(kCoreWasm), (c) => c.charCodeAt(0)) });
let core = null;
// The names of the inputs read so far, in both layouts, decided in input
// order as a run decides them.
let namers = null;
let cancelled = false;
// Only one job at a time touches the core; the others wait their turn.
let queue = Promise.resolve();

// The zip archives chosen on the page, by the id the page gave each: open
// while their entries are named and converted.
const archives = new Map();

// The zip is handed to the page as a Blob of pieces of about this size.
const kPieceSize = 8 * 1024 * 1024;

function startNamers() {
    namers = {
        flat: new core.PageConversion(core.defaultProductId(), false, true),
        perBank: new core.PageConversion(core.defaultProductId(), true, true),
    };
}

function forgetNamers() {
    if (!namers) return;
    namers.flat.delete();
    namers.perBank.delete();
    namers = null;
}

// Bytes from..to of a Blob or File. In a page opened from disk, a worker
// started from a Blob URL has an opaque origin, and WebKit lets such a
// worker read no Blob at all, not even its own ("The I/O read operation
// failed."), while the page itself still may: after the first such failure
// the page reads them and hands the bytes over.
const pendingReads = new Map();
let nextReadId = 1;
let readsThroughPage = false;

async function readBytes(blob, from, to) {
    if (!readsThroughPage) {
        try {
            return await blob.slice(from, to).arrayBuffer();
        } catch {
            readsThroughPage = true;
        }
    }
    const readId = nextReadId++;
    return new Promise((resolve, reject) => {
        pendingReads.set(readId, { resolve, reject });
        postMessage({ type: "read", readId, blob, from, to });
    });
}

function onRead({ readId, bytes, error }) {
    const { resolve, reject } = pendingReads.get(readId);
    pendingReads.delete(readId);
    if (error === undefined) resolve(bytes);
    else reject(new Error(error));
}

// A zip's bytes as the core's reader asks for them: a slice at a time, read
// synchronously (the core's reader cannot wait), never the whole file; but
// where this worker may read no file (see readBytes), the whole file, read
// by the page.
async function sliceReader(file) {
    const reader = new FileReaderSync();
    if (!readsThroughPage) {
        try {
            reader.readAsArrayBuffer(file.slice(0, 1));
        } catch {
            readsThroughPage = true;
        }
    }
    if (readsThroughPage) {
        // A file the page cannot read either reads as nothing, as a slice
        // that fails below does.
        const bytes = await readBytes(file, 0, file.size).then(
            (buffer) => new Uint8Array(buffer),
            () => new Uint8Array(0));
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

async function openArchive(id, file) {
    let archive = archives.get(id);
    if (!archive) {
        archive = new core.PageArchive(await sliceReader(file));
        archives.set(id, archive);
    }
    return archive;
}

async function listArchive({ id, file }) {
    const listing = (await openArchive(id, file)).listing();
    postMessage({ type: "archive-listed", id, ...listing });
}

function forgetArchives() {
    for (const archive of archives.values()) archive.delete();
    archives.clear();
}

// An input's bytes, as much as a bank takes: the start of a file, or an
// entry of an archive.
async function readStart(item) {
    if (item.archiveId) return (await openArchive(item.archiveId, item.file)).read(item.entry);
    const file = item.file;
    try {
        return { bytes: new Uint8Array(await readBytes(file, 0, core.inputBytesRead())) };
    } catch (error) {
        return { refusal: "cannot read: " + error.message };
    }
}

async function nameInputs(items) {
    if (!namers) startNamers();
    for (const item of items) {
        const read = await readStart(item);
        if (read.refusal) {
            postMessage({ type: "named", id: item.id, refusal: read.refusal });
            continue;
        }
        const flat = namers.flat.convert(item.name, read.bytes);
        const perBank = namers.perBank.convert(item.name, read.bytes);
        if (flat.refusal) {
            postMessage({ type: "named", id: item.id, refusal: flat.refusal });
            continue;
        }
        const programs = flat.programs.map((program, g) => ({
            number: program.number,
            storedName: program.storedName,
            savedVersion: program.savedVersion,
            flat: program.patchFile,
            perBank: perBank.programs[g].patchFile,
        }));
        postMessage({ type: "named", id: item.id, kind: flat.kind, programs });
    }
}

function archiveTime(date) {
    return {
        year: date.getFullYear(),
        month: date.getMonth() + 1,
        day: date.getDate(),
        hour: date.getHours(),
        minute: date.getMinutes(),
        second: date.getSeconds(),
    };
}

// Collects the zip's bytes into Blob pieces, which the browser may keep out
// of the tab's memory.
class ZipPieces {
    constructor() {
        this.pieces = [];
        this.pending = [];
        this.pendingSize = 0;
    }
    add(bytes) {
        if (bytes.length === 0) return;
        this.pending.push(bytes);
        this.pendingSize += bytes.length;
        if (this.pendingSize >= kPieceSize) this.seal();
    }
    seal() {
        if (this.pending.length === 0) return;
        this.pieces.push(new Blob(this.pending));
        this.pending = [];
        this.pendingSize = 0;
    }
    blob() {
        this.seal();
        return new Blob(this.pieces, { type: "application/zip" });
    }
}

// Writes patches into a folder the user chose, making the bank folders.
class FolderWriter {
    constructor(root) {
        this.root = root;
        this.folders = new Map([["", root]]);
    }
    async folder(path) {
        if (this.folders.has(path)) return this.folders.get(path);
        const cut = path.lastIndexOf("/");
        const parent = await this.folder(cut < 0 ? "" : path.slice(0, cut));
        const handle = await parent.getDirectoryHandle(path.slice(cut + 1), { create: true });
        this.folders.set(path, handle);
        return handle;
    }
    async write(patchFile, text) {
        const cut = patchFile.lastIndexOf("/");
        const folder = await this.folder(cut < 0 ? "" : patchFile.slice(0, cut));
        const file = await folder.getFileHandle(patchFile.slice(cut + 1), { create: true });
        // The new contents replace the old only when the file is closed.
        const writable = await file.createWritable();
        try {
            await writable.write(text);
            await writable.close();
        } catch (error) {
            await writable.abort().catch(() => {});
            throw error;
        }
    }
}

async function convertInputs({ items, perBank, productId, directory }) {
    if (!core.isValidProductId(productId)) {
        postMessage({ type: "failed", reason: "device product id: " + core.productIdRule() });
        return;
    }
    cancelled = false;
    const started = performance.now();
    const timings = { readMs: 0, convertMs: 0, zipMs: 0 };
    const conversion = new core.PageConversion(productId, perBank, false);
    const archive = directory ? null : new core.PatchArchive(archiveTime(new Date()));
    const zip = directory ? null : new ZipPieces();
    const folder = directory ? new FolderWriter(directory) : null;
    let patches = 0;
    try {
        // The next file is read while this one is converted.
        let next = items.length ? readStart(items[0]) : null;
        for (let i = 0; i < items.length; ++i) {
            const readFrom = performance.now();
            const read = await next;
            next = i + 1 < items.length ? readStart(items[i + 1]) : null;
            timings.readMs += performance.now() - readFrom;
            if (cancelled) break;
            let result = { refusal: read.refusal };
            if (!read.refusal) {
                const convertFrom = performance.now();
                if (archive) {
                    result = conversion.convertInto(items[i].name, read.bytes, archive);
                    timings.zipMs += result.zipMs || 0;
                    zip.add(archive.takeOutput());
                } else {
                    result = conversion.convert(items[i].name, read.bytes);
                }
                timings.convertMs += performance.now() - convertFrom - (result.zipMs || 0);
                if (result.error) throw new Error(result.error);
            }
            if (folder && result.programs) {
                for (const program of result.programs) await folder.write(program.patchFile, program.text);
            }
            const written = result.programs ? result.programs.length : 0;
            patches += written;
            postMessage({ type: "converted", id: items[i].id, refusal: result.refusal, written, done: i + 1, patches });
        }
        if (cancelled) {
            postMessage({ type: "cancelled" });
            return;
        }
        const done = { type: "done", patches, timings };
        if (archive) {
            const finishFrom = performance.now();
            const error = archive.finish();
            if (error) throw new Error(error);
            zip.add(archive.takeOutput());
            const blob = zip.blob();
            timings.zipMs += performance.now() - finishFrom;
            done.blob = blob;
        }
        timings.totalMs = performance.now() - started;
        timings.wasmMemory = core.HEAPU8.length;
        postMessage(done);
    } catch (error) {
        postMessage({ type: "failed", reason: error && error.message ? error.message : String(error) });
    } finally {
        conversion.delete();
        if (archive) archive.delete();
    }
}

onmessage = (event) => {
    const message = event.data;
    if (message.type === "cancel") {
        cancelled = true;
        return;
    }
    if (message.type === "bytes") {
        onRead(message);
        return;
    }
    queue = queue.then(async () => {
        if (!core) core = await corePromise;
        if (message.type === "start") {
            postMessage({
                type: "ready",
                defaultProductId: core.defaultProductId(),
                productIdRule: core.productIdRule(),
            });
        } else if (message.type === "check-product-id") {
            postMessage({ type: "product-id", id: message.id, valid: core.isValidProductId(message.id) });
        } else if (message.type === "name") {
            await nameInputs(message.items);
        } else if (message.type === "list-archive") {
            await listArchive(message);
        } else if (message.type === "forget") {
            forgetNamers();
            forgetArchives();
        } else if (message.type === "convert") {
            await convertInputs(message);
        }
    });
};
