// Writes patches into a folder the user chose, making the bank folders,
// several files at a time.

import { errorText } from "../protocol.js";

// Writes under way at once: one file at a time leaves the browser's file
// system waiting on each round trip.
const kWritesInFlight = 64;

export class FolderWriter {
    constructor(root, writesInFlight = kWritesInFlight) {
        this.root = root;
        this.writesInFlight = writesInFlight;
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
        while (this.inFlight.size >= this.writesInFlight) await Promise.race(this.inFlight);
        if (this.failure) throw this.failure;
        const writing = this.writeOne(patchFile, text).catch((error) => {
            this.failure ||= new Error(`${patchFile}: ${errorText(error)}`);
        }).finally(() => this.inFlight.delete(writing));
        this.inFlight.add(writing);
    }

    // Every write ended; throws the first that failed, the last one too.
    async finish() {
        await Promise.all(this.inFlight);
        if (this.failure) throw this.failure;
    }

    // Whatever is under way, ended, failed or not.
    async settle() {
        await Promise.allSettled(this.inFlight);
    }
}
