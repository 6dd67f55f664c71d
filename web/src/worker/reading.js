// The inputs' bytes as the core reads them: the start of a file (as much as
// a bank takes), or an entry of a zip chosen on the page, whose archive
// stays open while its entries are named and converted.

import { errorText } from "../protocol.js";

export class Reading {
    constructor(core, reads) {
        this.core = core;
        this.reads = reads;
        this.archives = new Map();  // by the id the page gave each
    }

    async archive(id, file) {
        let archive = this.archives.get(id);
        if (!archive) {
            archive = new this.core.PageArchive(await this.reads.slices(file));
            this.archives.set(id, archive);
        }
        return archive;
    }

    // {refusal} or {sources: [names], leftOut: [{name, reason}]}.
    async listing(id, file) {
        return (await this.archive(id, file)).listing();
    }

    // {bytes} or {refusal}.
    async start(item) {
        if (item.archiveId) return (await this.archive(item.archiveId, item.file)).read(item.entry);
        try {
            return { bytes: await this.reads.bytes(item.file, 0, this.core.inputBytesRead()) };
        } catch (error) {
            return { refusal: `cannot read: ${errorText(error)}` };
        }
    }

    forget() {
        for (const archive of this.archives.values()) archive.delete();
        this.archives.clear();
    }
}
