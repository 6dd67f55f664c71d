// The chosen files as the page keeps them: one list of rows in input order
// (skipped files too, which are no inputs), each with one state, and every
// count the page says taken from that list.
//
//   reading --named--> ready --converted--> converted --(list changes)--> ready
//      |                 \--refused by the converter--> refused
//      \--refused, duplicate (a look-alike), or refused when the worker stops
//   skipped: a file or an archive's entry that is no input, from the start.

export const Status = Object.freeze({
    reading: "reading",
    ready: "ready",
    converted: "converted",
    duplicate: "duplicate",
    refused: "refused",
    skipped: "skipped",
});

const filesText = (count) => `${count} ${count === 1 ? "file" : "files"}`;

export class Rows {
    // changed(row) is told of every row added or changed.
    constructor(changed = () => {}) {
        this.changed = changed;
        this.list = [];
        this.byId = new Map();
        this.nextId = 1;
    }

    add(fields) {
        const row = {
            id: this.nextId++,
            number: this.list.length + 1,
            kind: null,
            programs: null,
            warnings: [],
            ...fields,
        };
        this.list.push(row);
        this.byId.set(row.id, row);
        this.changed(row);
        return row;
    }

    get(id) {
        return this.byId.get(id);
    }

    has(row) {
        return this.byId.get(row.id) === row;
    }

    set(row, fields) {
        Object.assign(row, fields);
        this.changed(row);
    }

    // The core's answer for a row being read.
    named(row, { refusal, kind, programs, warnings }) {
        this.set(row, {
            status: refusal ? Status.refused : Status.ready,
            refusal,
            kind: kind || null,
            programs: programs || null,
            warnings: warnings || [],
        });
    }

    refuse(row, refusal) {
        this.set(row, { status: Status.refused, refusal, programs: null });
    }

    duplicate(row, of) {
        this.set(row, { status: Status.duplicate, duplicateOf: of });
    }

    // A conversion's outcome for one of its inputs.
    converted(row, refusal) {
        if (refusal) this.refuse(row, refusal);
        else this.set(row, { status: Status.converted });
    }

    // A conversion that did not end: its inputs are ready again.
    stopped(inputs) {
        for (const row of inputs) if (row.status === Status.converted) this.set(row, { status: Status.ready });
    }

    // Nothing reads these rows any more (the worker stopped): each is refused
    // with why, so that none says "reading" for ever.
    abandon(rows, reason) {
        for (const row of rows) if (row.status === Status.reading) this.refuse(row, reason);
    }

    clear() {
        this.list = [];
        this.byId.clear();
    }

    get reading() {
        return this.list.some((row) => row.status === Status.reading);
    }

    inputsToConvert() {
        return this.list.filter((row) => row.status === Status.ready || row.status === Status.converted);
    }

    counts() {
        const counts = Object.fromEntries(Object.values(Status).map((status) => [status, 0]));
        let warned = 0;
        let patches = 0;
        for (const row of this.list) {
            ++counts[row.status];
            if (row.warnings.length) ++warned;
            if (row.status === Status.ready || row.status === Status.converted) patches += row.programs.length;
        }
        return { ...counts, warned, patches, inputs: counts.ready + counts.converted };
    }

    summary() {
        if (this.list.length === 0) return "No files chosen yet.";
        const count = this.counts();
        const state = count.converted === count.inputs && count.converted ? "converted" : "to convert";
        const parts = [`${filesText(count.inputs)} ${state}, ${count.patches} patches`];
        if (count.warned) parts.push(`${count.warned} with ${count.warned === 1 ? "a warning" : "warnings"}`);
        if (count.duplicate) parts.push(`${count.duplicate} duplicate`);
        if (count.refused) parts.push(`${count.refused} refused`);
        if (count.skipped) parts.push(`${count.skipped} skipped`);
        if (count.reading) parts.push(`${count.reading} being read`);
        return parts.join(", ");
    }
}

// Rows that may be one file, by a key: the same name, size and time, or
// for an archive's entry the same path in an archive of the same name, size
// and time. Of these, two whose paths the page knows (from a folder chosen
// or dropped, or inside an archive) and which differ are two files, as they
// are for the command line; the others are one only when their bytes are
// equal too (for an archive's entries, the archives' bytes).
export function lookAlikeKeyOf(row) {
    const { file } = row;
    return `${row.entry ? row.path : row.name}\u0000${file.size}\u0000${file.lastModified}`;
}

const hasFolder = (row) => row.path.includes("/");

// Compared a slice at a time: a look-alike may be any size.
export async function sameBytes(a, b) {
    const kSlice = 4 * 1024 * 1024;
    if (a === b) return true;
    if (a.size !== b.size) return false;
    for (let at = 0; at < a.size; at += kSlice) {
        const [x, y] = await Promise.all([a, b].map(async (file) =>
            new Uint8Array(await file.slice(at, at + kSlice).arrayBuffer())));
        if (x.length !== y.length) return false;
        for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    }
    return true;
}

// The rows named so far by their key, and which of them a new row is the
// duplicate of.
export class LookAlikes {
    constructor(same = sameBytes) {
        this.same = same;
        this.byKey = new Map();
        // The archives found equal or not, by their ids: an archive's entries
        // ask for its bytes once.
        this.archivesCompared = new Map();
    }

    async duplicateOf(row) {
        const candidates = this.byKey.get(lookAlikeKeyOf(row)) || [];
        for (const other of candidates) {
            if (await this.sameFile(other, row).catch(() => false)) return other;
        }
        return null;
    }

    async sameFile(other, row) {
        if (!row.entry) {
            if (hasFolder(row) && hasFolder(other) && row.path !== other.path) return false;
            return this.same(other.file, row.file);
        }
        if (other.archiveId === row.archiveId) return false;  // one archive lists an entry once
        const pair = `${other.archiveId}:${row.archiveId}`;
        if (!this.archivesCompared.has(pair)) this.archivesCompared.set(pair, this.same(other.file, row.file));
        return this.archivesCompared.get(pair);
    }

    remember(row) {
        const key = lookAlikeKeyOf(row);
        this.byKey.set(key, [...(this.byKey.get(key) || []), row]);
    }

    clear() {
        this.byKey.clear();
        this.archivesCompared.clear();
    }
}
