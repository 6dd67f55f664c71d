// The zip of a conversion's patches, deflated as the patches come and kept
// as a Blob of pieces: the whole archive is never one buffer, and the
// browser may keep the pieces out of the tab's memory. ZIP64 records are
// written when the archive needs them (more than 65,535 entries, or past
// 4 GB).

import { configure, Uint8ArrayReader, ZipWriter } from "@zip.js/zip.js/lib/zip-core-native.js";

// The page's worker does the work: the library starts no workers of its own
// and loads nothing, deflating with the browser's compression streams.
configure({ useWebWorkers: false, useCompressionStream: true });

const kPieceSize = 8 * 1024 * 1024;

export class PatchZip {
    constructor() {
        this.pieces = [];
        let pending = [];
        let pendingSize = 0;
        const sealPending = () => {
            if (pending.length === 0) return;
            this.pieces.push(new Blob(pending));
            pending = [];
            pendingSize = 0;
        };
        this.sealPending = sealPending;
        this.size = 0;
        const sink = new WritableStream({
            write: (chunk) => {
                pending.push(chunk);
                pendingSize += chunk.length;
                this.size += chunk.length;
                if (pendingSize >= kPieceSize) sealPending();
            },
        });
        // One date for every entry: the archive of a run is the same however
        // long it takes.
        this.date = new Date();
        this.writer = new ZipWriter(sink, { level: 6, lastModDate: this.date, keepOrder: true });
    }

    // path: "Init 2.repatch" or "Bank/Init 2.repatch"; bytes: a Uint8Array.
    add(path, bytes) {
        return this.writer.add(path, new Uint8ArrayReader(bytes));
    }

    // The archive, once every add has settled.
    async finish() {
        await this.writer.close();
        this.sealPending();
        return new Blob(this.pieces, { type: "application/zip" });
    }
}
