// The page's worker: reads the chosen files, has the core name and convert
// them, and writes the patches into zips, one streamed zip or a folder, so
// that the page stays responsive however large the library. Made from the
// page's own code (a Blob URL), after the core's module, which defines
// createQvxCore, and the bytes of its wasm in base64 (kCoreWasm). The same
// script, started by the page with a "deflater" message and a port to this
// worker, is one of the pool that converts and deflates the zip's entries.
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
// At most this many inputs a deflater are under way, which bounds the bytes
// held at once.
const kInputsPerDeflater = 2;
// How long a deflater may take to start (to make its core) before it is
// given up and the others, or this worker, do its share.
const kDeflaterStartMs = 20000;
// Writes into a folder under way at once: one file at a time leaves the
// browser's file system waiting on each round trip.
const kWritesInFlight = 64;
// Sizes in a zip beside an entry's name and data, counted generously (the
// ZIP64 fields it may need), so that a part never ends above its limit.
const kLocalHeaderBytes = 30;
const kCentralHeaderBytes = 46 + 12;
const kEndRecordsBytes = 22 + 56 + 20;
const utf8 = new TextEncoder();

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

// Bytes from..to of a Blob or File, as a Uint8Array. In a page opened from
// disk, a worker started from a Blob URL has an opaque origin, and WebKit
// lets such a worker read no Blob at all, not even its own ("The I/O read
// operation failed."), while the page itself still may: after the first
// such failure the page reads them and hands the bytes over.
const pendingReads = new Map();
let nextReadId = 1;
let readsThroughPage = false;

async function readBytes(blob, from, to) {
    if (!readsThroughPage) {
        try {
            return new Uint8Array(await blob.slice(from, to).arrayBuffer());
        } catch {
            readsThroughPage = true;
        }
    }
    const readId = nextReadId++;
    return new Promise((resolve, reject) => {
        pendingReads.set(readId, { resolve, reject });
        postMessage({ type: "read", readId, blob, from, to });
    }).then((bytes) => new Uint8Array(bytes));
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
        const bytes = await readBytes(file, 0, file.size).catch(() => new Uint8Array(0));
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
        return { bytes: await readBytes(file, 0, core.inputBytesRead()) };
    } catch (error) {
        return { refusal: "cannot read: " + errorText(error) };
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
        postMessage({ type: "named", id: item.id, kind: flat.kind, warnings: flat.warnings, programs });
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

// Writes patches into a folder the user chose, making the bank folders,
// several files at a time.
class FolderWriter {
    constructor(root) {
        this.root = root;
        this.folders = new Map([["", Promise.resolve(root)]]);
        this.inFlight = new Set();
        this.failure = null;
        this.written = 0;
    }
    folder(path) {
        if (!this.folders.has(path)) {
            const cut = path.lastIndexOf("/");
            const parent = this.folder(cut < 0 ? "" : path.slice(0, cut));
            const name = path.slice(cut + 1);
            this.folders.set(path, parent.then((handle) => handle.getDirectoryHandle(name, { create: true })));
        }
        return this.folders.get(path);
    }
    async writeOne(patchFile, text) {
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
        ++this.written;
    }
    // Resolves when the write is under way; throws the first failure.
    async write(patchFile, text) {
        while (this.inFlight.size >= kWritesInFlight) await Promise.race(this.inFlight);
        if (this.failure) throw this.failure;
        const writing = this.writeOne(patchFile, text).catch((error) => {
            this.failure ||= new Error(`${patchFile}: ${errorText(error)}`);
        }).finally(() => this.inFlight.delete(writing));
        this.inFlight.add(writing);
    }
    async finish() {
        await Promise.all(this.inFlight);
        if (this.failure) throw this.failure;
    }
}

// The workers that convert and deflate the zip's entries, each with a core
// of its own: the worker that names the patches and writes the zip only
// stores what they give. The page starts them for each conversion and
// hands over a port to each: a worker that starts workers of its own hangs
// now and then in Firefox, and WebKit refuses it for a page opened from
// disk. Without deflaters the entries are made here.
let poolArriving = null;  // resolves with the ports the page sent
let currentPool = null;  // the conversion's, which a failed deflater fails
let currentParts = null;  // the conversion's zips, whose parts the page takes
class DeflatePool {
    // Set once deflaters were tried and none started: later conversions
    // make their entries here at once, without waiting for them again.
    static noneStart = false;

    static async fromPage(count) {
        if (DeflatePool.noneStart || count < 1) return new DeflatePool([]);
        const ports = new Promise((resolve) => {
            poolArriving = resolve;
        });
        postMessage({ type: "start-deflaters", count });
        return new DeflatePool(await ports);
    }

    constructor(ports) {
        this.ports = [];
        this.waiting = new Map();
        // Where no deflater started: the buffers the entries made here were
        // copied into, free again once they are stored.
        this.spareHere = [];
        // The buffers that inputs went to the deflaters in, back from them.
        // Each read makes a new buffer, garbage once the input is named; as
        // garbage here, in the one worker that reads them all, it is soon
        // collected, where a deflater would collect it only after tens of
        // MB.
        this.spareInputs = [];
        this.nextId = 1;
        this.turn = 0;
        // Only the deflaters that say they are ready are used: a browser may
        // make a worker that never runs.
        this.started = Promise.all(ports.map((port) => this.start(port))).then((ready) => {
            this.ports = ready.filter(Boolean);
            if (ports.length > 0 && this.ports.length === 0) DeflatePool.noneStart = true;
        });
    }
    start(port) {
        return new Promise((resolve) => {
            const timer = setTimeout(() => {
                port.close();
                resolve(null);
            }, kDeflaterStartMs);
            port.onmessage = (event) => {
                if (event.data.type !== "deflater-ready") return;
                clearTimeout(timer);
                port.onmessage = (next) => this.onDeflated(next.data);
                resolve(port);
            };
        });
    }
    get size() {
        return Math.max(1, this.ports.length);
    }
    // bytes: the input's Uint8Array, copied into a buffer that goes to the
    // deflater and back. Resolves with {entries: [{data, crc, size}] in
    // program order, done}: done() once the entries are stored, so that
    // their buffer is used again.
    async deflate(productId, name, bytes) {
        await this.started;
        if (this.ports.length === 0) {
            const made = deflatedPatchesHere(productId, name, bytes, this.spareHere.pop());
            return { entries: entriesIn(made), done: () => this.spareHere.push(made.data.buffer) };
        }
        const id = this.nextId++;
        const port = this.ports[this.turn++ % this.ports.length];
        const spare = this.spareInputs.findIndex((buffer) => buffer.byteLength >= bytes.length);
        const buffer = spare >= 0 ? this.spareInputs.splice(spare, 1)[0] :
            new ArrayBuffer(Math.max(bytes.length, core.inputBytesRead()));
        const input = new Uint8Array(buffer, 0, bytes.length);
        input.set(bytes);
        return new Promise((resolve, reject) => {
            this.waiting.set(id, { resolve, reject, port });
            port.postMessage({ type: "deflate", id, productId, name, bytes: input }, [buffer]);
        });
    }
    onDeflated({ id, entries, data, input, error }) {
        const waiter = this.waiting.get(id);
        this.waiting.delete(id);
        this.spareInputs.push(input.buffer);
        if (error) {
            waiter.reject(new Error(error));
            return;
        }
        const done = () => waiter.port.postMessage({ type: "spare", buffer: data.buffer }, [data.buffer]);
        waiter.resolve({ entries: entriesIn({ entries, data }), done });
    }
    // A deflater stopped (the page saw its error): what it had is lost.
    onFailed(reason) {
        for (const waiter of this.waiting.values()) waiter.reject(new Error(reason));
        this.waiting.clear();
    }
    close() {
        for (const port of this.ports) port.close();
        this.ports = [];
        postMessage({ type: "stop-deflaters" });
    }
}

// Copies bytes into the core's input buffer. The buffer is asked for first:
// making room may grow the core's memory, which gives HEAPU8 a new view.
function putInput(bytes) {
    const address = core.inputAddress(bytes.length);
    core.HEAPU8.set(bytes, address);
}

// Converts and deflates an input's patches with this worker's core: {entries:
// [{length, crc, size}], data}, data the entries' bytes one after another,
// copied out of the core into `spare` when it is large enough.
function deflatedPatchesHere(productId, name, bytes, spare) {
    putInput(bytes);
    const result = core.deflatedPatches(productId, name, bytes.length);
    if (result.error || result.refusal) throw new Error(result.error || result.refusal);
    const size = result.bytes.length;
    // Room to spare, so that the next input's entries fit as well.
    const buffer = spare && spare.byteLength >= size ? spare : new ArrayBuffer(Math.ceil(size * 1.25));
    const data = new Uint8Array(buffer, 0, size);
    data.set(result.bytes);
    return { entries: result.entries, data };
}

// The entries of deflatedPatchesHere, each with its bytes: [{data, crc, size}].
function entriesIn({ entries, data }) {
    let at = 0;
    return entries.map(({ length, crc, size }) => {
        at += length;
        return { data: data.subarray(at - length, at), crc, size };
    });
}

// Checks a finished zip by reading its end back from the browser's copy:
// the size, and an end record that counts the entries and puts the central
// directory just before it. Returns what is wrong, or "".
async function checkZipEnd(blob, size, entries) {
    if (blob.size !== size) return `it holds ${blob.size} bytes of ${size}`;
    const tailSize = Math.min(size, kEndRecordsBytes);
    let tail;
    try {
        // Through the page where this worker may read no Blob (see readBytes).
        const bytes = await readBytes(blob, size - tailSize, size);
        tail = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    } catch (error) {
        return `it cannot be read back (${errorText(error)})`;
    }
    const at = tailSize - 22;
    if (at < 0 || tail.getUint32(at, true) !== 0x06054b50) return "its end record is missing";
    let count = tail.getUint16(at + 10, true);
    let directorySize = tail.getUint32(at + 12, true);
    let directoryOffset = tail.getUint32(at + 16, true);
    let end = size - 22;
    const zip64 = at - 20 - 56;
    if (zip64 >= 0 && tail.getUint32(at - 20, true) === 0x07064b50 && tail.getUint32(zip64, true) === 0x06064b50) {
        count = Number(tail.getBigUint64(zip64 + 32, true));
        directorySize = Number(tail.getBigUint64(zip64 + 40, true));
        directoryOffset = Number(tail.getBigUint64(zip64 + 48, true));
        end = size - 22 - 20 - 56;
    }
    if (count !== entries) return `its end record counts ${count} entries of ${entries}`;
    if (directoryOffset + directorySize !== end) return "its end record does not match its central directory";
    return "";
}

// Where the zips' bytes go: the parts of a download into files of the
// origin's private file system, on disk, where the page has one (served
// from a web server), where they stay until the next conversion; else into
// Blobs, which Chromium holds in memory, about 500 MB of them at once
// (measured), so that there the parts held at once stay below the page's
// blob budget (see ZipParts).
const kPartsFolderPrefix = "zip-parts-";
const kPartsFolderWaitMs = 5000;

class BlobSink {
    constructor() {
        this.pieces = new ZipPieces();
    }
    async write(bytes) {
        this.pieces.add(bytes.slice());
    }
    async close() {
        return this.pieces.blob();
    }
    abort() {}
}

class PrivateFileSink {
    static async open(folder, name) {
        const handle = await folder.getFileHandle(name, { create: true });
        const access = await handle.createSyncAccessHandle();
        access.truncate(0);
        return new PrivateFileSink(handle, access);
    }
    constructor(handle, access) {
        this.handle = handle;
        this.access = access;
        this.at = 0;
    }
    // Written before it returns (a sync access handle).
    async write(bytes) {
        for (let done = 0; done < bytes.length;) {
            const count = this.access.write(bytes.subarray(done), { at: this.at });
            if (count <= 0) throw new Error("the browser's storage for this page is full");
            done += count;
            this.at += count;
        }
    }
    async close() {
        this.access.flush();
        this.access.close();
        return this.handle.getFile();
    }
    abort() {
        try {
            this.access.close();
        } catch {
            // already closed
        }
    }
}

// The file the user chose for one zip: its new contents replace the old
// only when it is closed.
class ChosenFileSink {
    constructor(file, writable) {
        this.file = file;
        this.writable = writable;
        this.closed = false;
        this.copy = new ArrayBuffer(0);
    }
    // Copies the bytes first, into one buffer for every write: each write has
    // ended before the next begins.
    write(bytes) {
        if (this.copy.byteLength < bytes.length) this.copy = new ArrayBuffer(Math.ceil(bytes.length * 1.25));
        const copy = new Uint8Array(this.copy, 0, bytes.length);
        copy.set(bytes);
        return this.writable.write(copy);
    }
    async close() {
        await this.writable.close();
        this.closed = true;
        return this.file.getFile();
    }
    abort() {
        if (!this.closed) this.writable.abort().catch(() => {});
    }
}

// This tab's folder for the parts, held by a lock while the tab lives, so
// that only the folders of tabs that are gone are swept. null where the
// page has no private file system (opened from disk).
let partsFolderPromise = null;
function partsFolder() {
    // Some engines never answer for a page opened from disk.
    const unanswered = new Promise((resolve) => setTimeout(() => resolve(null), kPartsFolderWaitMs));
    partsFolderPromise ||= Promise.race([unanswered, (async () => {
        try {
            const root = await navigator.storage.getDirectory();
            const name = `${kPartsFolderPrefix}${crypto.randomUUID()}`;
            // Held until the tab goes; a request refused ends the wait too.
            await new Promise((held, refused) => navigator.locks.request(name, () => {
                held();
                return new Promise(() => {});
            }).catch(refused));
            const live = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
            for await (const entry of root.keys()) {
                if (entry.startsWith(kPartsFolderPrefix) && !live.has(entry)) {
                    await root.removeEntry(entry, { recursive: true }).catch(() => {});
                }
            }
            const folder = await root.getDirectoryHandle(name, { create: true });
            const probe = await PrivateFileSink.open(folder, "probe");
            probe.abort();
            return folder;
        } catch {
            return null;
        }
    })()]);
    return partsFolderPromise;
}

async function emptyFolder(folder) {
    for await (const entry of folder.keys()) await folder.removeEntry(entry);
}

// The zips the patches go into, in order: parts of at most `limit` bytes
// each (a new part begins before one would grow past it), or, with a file
// to write, that one zip whatever its size. Each is read back before it
// counts as made, and handed to offer(part) as soon as it is. Where the
// parts wait in memory (opened from disk), the next part is begun only once
// the page has taken the last one (taken()), so that the page holds at most
// the part being downloaded and the one being made: the limit is half the
// blob budget there.
class ZipParts {
    constructor({ limit, blobBudget, file, writable, folder, offer }) {
        this.inMemory = !writable && !folder;
        this.limit = writable ? Infinity : this.inMemory ? Math.min(limit, Math.floor(blobBudget / 2)) : limit;
        this.file = file;
        this.writable = writable;
        this.folder = folder;
        this.offer = offer;
        this.time = archiveTime(new Date());
        this.made = 0;  // parts finished
        this.madeBytes = 0;  // of the finished parts
        this.archive = null;
        this.sink = null;
        this.waitingForPage = null;  // {resolve} while the page has the last part to take
        // The most bytes of parts held in memory at once: the part offered
        // last (the page lets it go when it takes the next one) and the part
        // being made.
        this.heldPeak = 0;
        this.lastOffered = 0;
    }
    // The page has taken the last part offered (or the run ends).
    taken() {
        const waiting = this.waitingForPage;
        this.waitingForPage = null;
        if (waiting) waiting.resolve();
    }
    get fileClosed() {
        return Boolean(this.sink && this.sink.closed);
    }
    async open() {
        // Opened from disk, the last part first goes to the page.
        if (this.waitingForPage) await this.waitingForPage.promise;
        this.archive = new core.PatchArchive(this.time);
        this.central = 0;
        this.entries = 0;
        if (this.writable) this.sink = new ChosenFileSink(this.file, this.writable);
        else if (this.folder) this.sink = await PrivateFileSink.open(this.folder, `part ${this.made + 1}.zip`);
        else this.sink = new BlobSink();
    }
    projected() {
        return this.archive.size() + this.central + kEndRecordsBytes;
    }
    static bytesOf(entry) {
        return kLocalHeaderBytes + kCentralHeaderBytes + 2 * entry.nameBytes + entry.data.length;
    }
    // A bank's entries stay in one part when together is set and they fit in
    // one; else a new part may begin between any two entries.
    async add(entries, together) {
        for (const entry of entries) entry.nameBytes = utf8.encode(entry.path).length;
        if (!this.archive) await this.open();
        if (together && this.entries > 0) {
            const size = entries.reduce((sum, entry) => sum + ZipParts.bytesOf(entry), 0);
            if (this.projected() + size > this.limit) await this.close();
        }
        for (const entry of entries) {
            if (!this.archive) await this.open();
            if (this.entries > 0 && this.projected() + ZipParts.bytesOf(entry) > this.limit) await this.close();
            if (!this.archive) await this.open();
            putInput(entry.data);
            const error = this.archive.addDeflated(entry.path, entry.data.length, entry.crc, entry.size);
            if (error) throw new Error(error);
            this.central += kCentralHeaderBytes - 12 + entry.nameBytes;
            ++this.entries;
        }
        await this.flush();
    }
    // The sink writes or copies the bytes before its write returns: they
    // are a view into the core, gone with the next call into it.
    async flush() {
        const writing = this.sink.write(this.archive.outputView());
        this.archive.dropOutput();
        await writing;
        if (this.inMemory) this.heldPeak = Math.max(this.heldPeak, this.lastOffered + this.archive.size());
    }
    // last: no part comes after this one.
    async close(last = false) {
        const error = this.archive.finish();
        if (error) throw new Error(error);
        await this.flush();
        const size = this.archive.size();
        const entries = this.entries;
        this.archive.delete();
        this.archive = null;
        const blob = await this.sink.close();
        const problem = await checkZipEnd(blob, size, entries);
        const name = this.file ? this.file.name : `zip ${this.made + 1}`;
        if (problem) throw new Error(`${name}, read back: ${problem}`);
        const index = this.made++;
        this.madeBytes += size;
        if (this.writable) return;
        if (this.inMemory && !last) {
            let resolve;
            const promise = new Promise((done) => { resolve = done; });
            this.waitingForPage = { promise, resolve };
        }
        this.offer({ index, blob, size, entries, last });
        this.lastOffered = size;
    }
    async finish() {
        if (!this.archive) await this.open();
        await this.close(true);
    }
    discard() {
        this.taken();
        if (this.archive) this.archive.delete();
        this.archive = null;
        if (this.sink) this.sink.abort();
    }
}

function errorText(error) {
    return error && error.message ? error.message : String(error);
}

async function convertInputs({ items, perBank, productId, directory, file, settings }) {
    if (!core.isValidProductId(productId)) {
        postMessage({ type: "failed", reason: "device product id: " + core.productIdRule() });
        return;
    }
    cancelled = false;
    const started = performance.now();
    const timings = { readMs: 0, convertMs: 0, zipMs: 0 };
    // Into a zip, the pool makes the texts; here they are only named.
    const conversion = new core.PageConversion(productId, perBank, !directory);
    const folder = directory ? new FolderWriter(directory) : null;
    let parts = null;
    let pool = null;
    // Inputs named whose entries are still being made, in order.
    const pending = [];
    let patches = 0;
    let stored = 0;  // patches in the zips or written into the folder
    const report = (done, id, refusal, written) =>
        postMessage({ type: "converted", id, refusal, written, done, patches });
    const store = async () => {
        const { item, index, result, deflating } = pending.shift();
        const zipFrom = performance.now();
        const deflated = deflating ? await deflating : { entries: [], done: () => {} };
        const programs = result.programs || [];
        if (deflated.entries.length !== programs.length) throw new Error(`${item.name}: its patches were not all made`);
        const entries = deflated.entries.map((entry, g) => ({ ...entry, path: programs[g].patchFile }));
        await parts.add(entries, perBank);
        deflated.done();
        timings.zipMs += performance.now() - zipFrom;
        stored += entries.length;
        report(index + 1, item.id, result.refusal, entries.length);
    };
    try {
        if (!folder) {
            const writable = file ? await file.createWritable() : null;
            // A download's parts wait in this tab's private folder, emptied
            // of the last conversion's.
            const privateFolder = file ? null : await partsFolder();
            if (privateFolder) await emptyFolder(privateFolder);
            parts = new ZipParts({
                limit: settings.partLimit,
                blobBudget: settings.blobBudget,
                file,
                writable,
                folder: privateFolder,
                offer: (part) => postMessage({ type: "part", ...part, inMemory: !privateFolder }),
            });
            currentParts = parts;
            pool = await DeflatePool.fromPage(settings.deflateWorkers);
            currentPool = pool;
        }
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
                result = conversion.convert(items[i].name, read.bytes);
                timings.convertMs += performance.now() - convertFrom;
            }
            const programs = result.programs || [];
            patches += programs.length;
            if (folder) {
                for (const program of programs) await folder.write(program.patchFile, program.text);
                stored = folder.written;
                report(i + 1, items[i].id, result.refusal, programs.length);
                continue;
            }
            const deflating = programs.length ? pool.deflate(productId, items[i].name, read.bytes) : null;
            // A failure is taken up when the input's turn comes.
            if (deflating) deflating.catch(() => {});
            pending.push({ item: items[i], index: i, result, deflating });
            while (pending.length > kInputsPerDeflater * pool.size) await store();
        }
        while (!cancelled && pending.length) await store();
        if (folder) await folder.finish();
        if (cancelled) {
            if (parts) parts.discard();
            postMessage({ type: "cancelled", stored: folder ? folder.written : 0 });
            return;
        }
        const done = { type: "done", patches, timings };
        if (parts) {
            const finishFrom = performance.now();
            await parts.finish();
            done.parts = parts.made;
            done.zipBytes = parts.madeBytes;
            done.heldPeak = parts.heldPeak;
            timings.zipMs += performance.now() - finishFrom;
        }
        timings.totalMs = performance.now() - started;
        timings.wasmMemory = core.HEAPU8.length;
        postMessage(done);
    } catch (error) {
        if (parts) parts.discard();
        if (folder) await Promise.allSettled(folder.inFlight);
        postMessage({
            type: "failed",
            reason: errorText(error),
            stored: folder ? folder.written : 0,
            fileClosed: Boolean(parts && parts.fileClosed),
        });
    } finally {
        conversion.delete();
        if (parts) parts.discard();
        if (pool) pool.close();
        currentPool = null;
        currentParts = null;
    }
}

// One of the pool: converts and deflates an input for the conversion
// worker, over the port the page gave it, and hands the input's buffer
// back. The buffers of the entries come back as spares once they are
// stored.
const spareOutputs = [];
const kSpareOutputsKept = kInputsPerDeflater + 1;

function deflateForPool(port, { id, productId, name, bytes }) {
    try {
        const { entries, data } = deflatedPatchesHere(productId, name, bytes, spareOutputs.pop());
        port.postMessage({ type: "deflated", id, entries, data, input: bytes }, [data.buffer, bytes.buffer]);
    } catch (error) {
        port.postMessage({ type: "deflated", id, error: errorText(error), input: bytes }, [bytes.buffer]);
    }
}

function serveAsDeflater(port) {
    port.onmessage = (event) => {
        if (event.data.type === "spare") {
            if (spareOutputs.length < kSpareOutputsKept) spareOutputs.push(event.data.buffer);
            return;
        }
        queue = queue.then(() => deflateForPool(port, event.data));
    };
    queue = queue.then(async () => {
        if (!core) core = await corePromise;
        port.postMessage({ type: "deflater-ready" });
    });
}

onmessage = (event) => {
    const message = event.data;
    if (message.type === "cancel") {
        cancelled = true;
        // A run that waits for the page to take a part goes on, to stop.
        if (currentParts) currentParts.taken();
        return;
    }
    if (message.type === "part-taken") {
        if (currentParts) currentParts.taken();
        return;
    }
    if (message.type === "bytes") {
        onRead(message);
        return;
    }
    if (message.type === "deflaters") {
        if (poolArriving) poolArriving(message.ports);
        poolArriving = null;
        return;
    }
    if (message.type === "deflater-failed") {
        if (currentPool) currentPool.onFailed(message.reason);
        return;
    }
    if (message.type === "deflater") {
        serveAsDeflater(message.port);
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
