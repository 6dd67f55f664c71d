// The zips the patches go into, and where their bytes go: the parts of a
// download into files of the origin's private file system, on disk, where
// the page has one (served from a web server); else into Blobs, which
// Chromium holds in memory, about 500 MB of them at once (measured), so that
// there the parts held at once stay below the page's blob budget: the page
// takes each part before the next one is begun. Save as one zip streams into
// the file the user chose.

import { errorText } from "../protocol.js";
import { putInput } from "../core.js";

// The zip is handed to the page as a Blob of pieces of about this size.
const kPieceSize = 8 * 1024 * 1024;
const utf8 = new TextEncoder();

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

export async function emptyFolder(folder) {
    for await (const entry of folder.keys()) await folder.removeEntry(entry);
}

// Where each part ends, and whether the parts held stay within the budget
// of what the page may hold: a new part begins before one would grow past
// `limit`, and the bytes of the finished parts that the page still holds
// and of the one being written count against `budget`. sizes: the core's
// zipSizes().
export class PartPlan {
    constructor({ limit, budget, sizes }) {
        this.limit = limit;
        this.budget = budget;
        this.sizes = sizes;
        this.held = 0;  // bytes of the finished parts the page holds
        this.heldPeak = 0;  // the most held at once, with the part being written
        this.beginPart();
    }
    beginPart() {
        this.central = 0;
        this.entries = 0;
    }
    // What a part of `written` bytes so far will take once finished.
    projected(written) {
        return written + this.central + this.sizes.endRecords;
    }
    entryBytes(nameBytes, dataBytes) {
        return this.sizes.localHeader + this.sizes.centralHeader + 2 * nameBytes + dataBytes;
    }
    // Whether `bytes` more would take a part that holds entries past the
    // limit, so that a new one begins first.
    passesLimit(written, bytes) {
        return this.entries > 0 && this.projected(written) + bytes > this.limit;
    }
    added(nameBytes) {
        this.central += this.sizes.centralHeaderWritten + nameBytes;
        ++this.entries;
    }
    finishPart(size) {
        this.held += size;
        this.beginPart();
    }
    // The page let go of a finished part of `size` bytes.
    released(size) {
        this.held -= size;
    }
    passesBudget(written) {
        this.heldPeak = Math.max(this.heldPeak, this.held + written);
        return this.held + this.projected(written) > this.budget;
    }
}

// The zips the patches go into, in order: parts of at most `limit` bytes
// each, or, with a file to write, that one zip whatever its size. Each is
// read back before it counts as made, and handed to offer(part) as soon as
// it is. Where the parts wait in memory (opened from disk), a part is at
// most half the budget, and the next one is begun only once the page has
// taken the last (taken()): the page then lets go of the one before, so
// that it holds at most the part being downloaded and the one being made.
export class ZipParts {
    constructor(core, reads, { limit, blobBudget, file, writable, folder, offer = () => {} }) {
        this.core = core;
        this.reads = reads;
        this.inMemory = !writable && !folder;
        const partLimit = writable ? Infinity : this.inMemory ? Math.min(limit, Math.floor(blobBudget / 2)) : limit;
        this.plan = new PartPlan({ limit: partLimit, budget: this.inMemory ? blobBudget : Infinity, sizes: core.zipSizes() });
        this.file = file;
        this.writable = writable;
        this.folder = folder;
        this.offer = offer;
        this.time = archiveTime(new Date());
        this.parts = [];  // the finished ones: {size, entries}
        this.archive = null;
        this.sink = null;
        this.waitingForPage = null;  // {promise, resolve} while the page has the last part to take
    }
    // The page has taken the last part offered, and let go of the one
    // before it; or the conversion stops waiting for it.
    taken() {
        const waiting = this.waitingForPage;
        this.waitingForPage = null;
        if (!waiting) return;
        const before = this.parts.at(-2);
        if (before) this.plan.released(before.size);
        waiting.resolve();
    }
    get heldPeak() {
        return this.plan.heldPeak;
    }
    get fileClosed() {
        return Boolean(this.sink && this.sink.closed);
    }
    async open() {
        // In memory, the last part goes to the page first.
        if (this.waitingForPage) await this.waitingForPage.promise;
        this.archive = new this.core.PatchArchive(this.time);
        this.plan.beginPart();
        if (this.writable) this.sink = new ChosenFileSink(this.file, this.writable);
        else if (this.folder) this.sink = await PrivateFileSink.open(this.folder, `part ${this.parts.length + 1}.zip`);
        else this.sink = new BlobSink();
    }
    // A bank's entries stay in one part when together is set and they fit in
    // one; else a new part may begin between any two entries.
    async add(entries, together) {
        for (const entry of entries) entry.nameBytes = utf8.encode(entry.path).length;
        if (!this.archive) await this.open();
        if (together) {
            const size = entries.reduce((sum, entry) => sum + this.plan.entryBytes(entry.nameBytes, entry.data.length), 0);
            if (this.plan.passesLimit(this.archive.size(), size)) await this.close();
        }
        for (const entry of entries) {
            if (!this.archive) await this.open();
            if (this.plan.passesLimit(this.archive.size(), this.plan.entryBytes(entry.nameBytes, entry.data.length))) {
                await this.close();
                await this.open();
            }
            putInput(this.core, entry.data);
            const error = this.archive.addDeflated(entry.path, entry.data.length, entry.crc, entry.size);
            if (error) throw new Error(error);
            this.plan.added(entry.nameBytes);
        }
        if (this.inMemory && this.plan.passesBudget(this.archive.size())) {
            throw new Error(`its zips pass the ${Math.round(this.plan.budget / 1e6)} MB that the browser holds for a page ` +
                "opened from disk; Save as one zip… or the page from a web server delivers it whole");
        }
        await this.flush();
    }
    // The sink writes or copies the bytes before its write returns: they
    // are a view into the core, gone with the next call into it.
    async flush() {
        const writing = this.sink.write(this.archive.outputView());
        this.archive.dropOutput();
        await writing;
    }
    // last: no part comes after this one.
    async close(last = false) {
        const error = this.archive.finish();
        if (error) throw new Error(error);
        await this.flush();
        const size = this.archive.size();
        const entries = this.plan.entries;
        this.archive.delete();
        this.archive = null;
        const blob = await this.sink.close();
        const problem = await this.checkEnd(blob, size, entries);
        const name = this.file ? this.file.name : `zip ${this.parts.length + 1}`;
        if (problem) throw new Error(`${name}, read back: ${problem}`);
        const index = this.parts.length;
        this.parts.push({ size, entries });
        this.plan.finishPart(size);
        if (this.writable) return;
        if (this.inMemory && !last) {
            let resolve;
            const promise = new Promise((done) => { resolve = done; });
            this.waitingForPage = { promise, resolve };
        }
        this.offer({ index, blob, size, entries, last, inMemory: this.inMemory });
    }
    // The finished zip as the browser keeps it: its size, and its end as the
    // core reads it.
    async checkEnd(blob, size, entries) {
        if (blob.size !== size) return `it holds ${blob.size} bytes of ${size}`;
        let tail;
        try {
            tail = await this.reads.bytes(blob, Math.max(0, size - this.plan.sizes.endRecords), size);
        } catch (error) {
            return `it cannot be read back (${errorText(error)})`;
        }
        return this.core.zipEndProblem(tail, size, entries);
    }
    async finish() {
        if (!this.archive) await this.open();
        await this.close(true);
    }
    get madeBytes() {
        return this.parts.reduce((sum, part) => sum + part.size, 0);
    }
    discard() {
        this.taken();
        if (this.archive) this.archive.delete();
        this.archive = null;
        if (this.sink) this.sink.abort();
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
