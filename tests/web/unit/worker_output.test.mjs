// The conversion worker's parts that need no browser, with the page's core
// module under node: naming against qvxconvert's listing, the planning of
// zip parts and the from-disk budget, the folder writer, and a conversion
// into a folder whose last write fails.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, test } from "node:test";

import { listing } from "../browser.mjs";
import { coreModule, demoLibrary } from "./core_helpers.mjs";
import { Converter } from "../../../web/src/worker/converting.js";
import { FolderWriter } from "../../../web/src/worker/folder_output.js";
import { Naming } from "../../../web/src/worker/naming.js";
import { Reading } from "../../../web/src/worker/reading.js";
import { PartPlan, ZipParts } from "../../../web/src/worker/zip_output.js";
import { WorkerReads } from "../../../web/src/engine.js";

let core;
let library;
before(async () => {
    core = await coreModule();
    library = demoLibrary(3);
});
after(() => rmSync(library.folder, { recursive: true, force: true }));

const reads = () => new WorkerReads(true, () => Promise.reject(new Error("no page here")));

test("naming: the inputs named in order get qvxconvert's patch files, flat and per bank", () => {
    const names = ["bank 1.fxb", "bank 2.fxb"];
    const expected = listing(names.map((name) => `library/${name}`), [], library.folder);
    const expectedPerBank = listing(names.map((name) => `library/${name}`), ["--per-bank"], library.folder);
    const naming = new Naming(core);
    names.forEach((name, i) => {
        const named = naming.name(name, library.bytes(i + 1).subarray(0, core.inputBytesRead()));
        assert.equal(named.kind, "bank");
        const key = `library/${name}`;
        assert.deepEqual(named.programs.map((p) => p.flat), expected.get(key).map((p) => p.patch));
        assert.deepEqual(named.programs.map((p) => p.perBank), expectedPerBank.get(key).map((p) => p.patch));
        assert.deepEqual(named.programs.map((p) => p.storedName), expected.get(key).map((p) => p.name));
    });
    assert.match(naming.name("short.fxb", new Uint8Array(10)).refusal, /./);
    naming.delete();
});

const sizes = { localHeader: 30, centralHeader: 58, centralHeaderWritten: 46, endRecords: 98 };

test("part planning: a new part begins before one would pass the limit, never before its first entry", () => {
    const plan = new PartPlan({ limit: 1000, budget: Infinity, sizes });
    assert.equal(plan.passesLimit(0, 5000), false, "an entry larger than the limit still opens a part");
    plan.added(10);
    assert.equal(plan.projected(500), 500 + 56 + 98);
    assert.equal(plan.passesLimit(500, 346), false);
    assert.equal(plan.passesLimit(500, 347), true);
    plan.finishPart(654);
    assert.equal(plan.passesLimit(0, 5000), false, "the next part starts empty");
});

test("the budget counts the finished parts the page holds as well as the one being written", () => {
    const plan = new PartPlan({ limit: 1000, budget: 1500, sizes });
    plan.added(10);
    assert.equal(plan.passesBudget(800), false);
    plan.finishPart(954);
    plan.added(10);
    assert.equal(plan.passesBudget(380), false, "954 held and 534 projected stay within 1500");
    assert.equal(plan.passesBudget(400), true, "954 held and 554 projected pass 1500");
    plan.released(954);
    assert.equal(plan.passesBudget(400), false, "a part the page let go of counts no more");
    assert.equal(plan.heldPeak, 954 + 400);
});

// Three banks as a conversion into zips stores them: each bank's deflated
// entries, named.
function deflatedBanks(count) {
    const conversion = new core.PageConversion(core.defaultProductId(), false, true);
    const banks = [];
    for (let b = 1; b <= count; ++b) {
        const bytes = library.bytes(b).subarray(0, core.inputBytesRead());
        const { programs } = conversion.convert(`bank ${b}.fxb`, bytes);
        core.HEAPU8.set(bytes, core.inputAddress(bytes.length));
        const made = core.deflatedPatches(core.defaultProductId(), `bank ${b}.fxb`, bytes.length);
        const data = new Uint8Array(made.bytes);
        let at = 0;
        banks.push(made.entries.map(({ length, crc, size }, g) => {
            at += length;
            return { data: data.slice(at - length, at), crc, size, path: programs[g].patchFile };
        }));
    }
    conversion.delete();
    return banks;
}

test("zip parts: a split library's parts are whole zips below the limit, each offered as it is made", async () => {
    const banks = deflatedBanks(3);
    const bankBytes = banks[0].reduce((sum, entry) => sum + entry.data.length + 2 * entry.path.length + 88, 0);
    // Room for one bank a part.
    const limit = Math.ceil(bankBytes * 1.3);
    const offered = [];
    const parts = new ZipParts(core, reads(), { limit, blobBudget: Infinity, offer: (part) => {
        offered.push(part);
        parts.taken();
    } });
    for (const entries of banks) await parts.add(entries, true);
    await parts.finish();
    assert.equal(parts.parts.length, 3);
    assert.ok(parts.parts.every((part) => part.size <= limit && part.entries === 128));
    assert.deepEqual(offered.map((part) => [part.index, part.entries, part.last, part.blob.size]),
        parts.parts.map((part, i) => [i, 128, i === 2, part.size]));
});

test("zip parts in memory: the next part begins once the page took the last, and it never holds more than the budget",
    async () => {
        const banks = deflatedBanks(3);
        const bankBytes = banks[0].reduce((sum, entry) => sum + entry.data.length + 2 * entry.path.length + 88, 0);
        // Half of the budget is a part's limit: one bank a part.
        const budget = Math.ceil(bankBytes * 2.6);
        const events = [];
        const parts = new ZipParts(core, reads(), { limit: Infinity, blobBudget: budget, offer: (part) => {
            events.push(`offered ${part.index}`);
            // The page takes it a moment later.
            setTimeout(() => {
                events.push(`taken ${part.index}`);
                parts.taken();
            }, 5);
        } });
        for (const entries of banks) {
            await parts.add(entries, true);
            events.push("bank added");
        }
        await parts.finish();
        assert.equal(parts.parts.length, 3);
        // Each part is offered before the next bank's entries go in, and taken
        // before the next part begins.
        assert.deepEqual(events.slice(0, 7), ["bank added", "offered 0", "taken 0", "bank added", "offered 1", "taken 1",
            "bank added"]);
        assert.ok(parts.heldPeak > bankBytes && parts.heldPeak <= budget, `${parts.heldPeak} of ${budget} bytes held`);
    });

test("a finished zip whose end does not read back as written is not counted as made", async () => {
    const parts = new ZipParts(core, reads(), { limit: Infinity, blobBudget: Infinity });
    const [entries] = deflatedBanks(1);
    await parts.add(entries, true);
    // The browser keeps what it was given, but for the count of entries in
    // the end record.
    const close = parts.sink.close.bind(parts.sink);
    parts.sink.close = async () => {
        const bytes = new Uint8Array(await (await close()).arrayBuffer());
        bytes[bytes.length - 22 + 10] ^= 1;
        return new Blob([bytes]);
    };
    await assert.rejects(parts.finish(), /zip 1, read back: its end record counts 129 entries of 128/);
    assert.equal(parts.parts.length, 0);
});

// A folder of the file system API in memory, whose writes of the files
// named in `failing` fail when closed.
function memoryFolder(failing = new Set(), files = new Map(), prefix = "") {
    return {
        name: prefix || "chosen",
        async getDirectoryHandle(name) {
            return memoryFolder(failing, files, `${prefix}${name}/`);
        },
        async getFileHandle(name) {
            const path = `${prefix}${name}`;
            return {
                async createWritable() {
                    let text = null;
                    return {
                        async write(contents) {
                            text = contents;
                        },
                        async close() {
                            await new Promise((done) => setTimeout(done, 1));
                            if (failing.has(path)) throw new Error("the disk is full");
                            files.set(path, text);
                        },
                        async abort() {},
                    };
                },
            };
        },
        files,
    };
}

test("the folder writer throws the first failed write at its end, the last write too", async () => {
    const folder = memoryFolder(new Set(["Bank/c.repatch"]));
    const writer = new FolderWriter(folder, 2);
    for (const name of ["a", "b", "c"]) await writer.write(`Bank/${name}.repatch`, name);
    await assert.rejects(writer.finish(), /Bank\/c\.repatch: the disk is full/);
    assert.equal(writer.written, 2);
    assert.deepEqual([...folder.files.keys()], ["Bank/a.repatch", "Bank/b.repatch"]);
});

test("a conversion into a folder whose last write fails ends failed, with how many were written", async () => {
    const reading = new Reading(core, reads());
    const notes = [];
    const page = { notify: (type, fields) => notes.push({ type, ...fields }) };
    const items = [1, 2].map((b) => ({ id: b, name: `bank ${b}.fxb`, file: new Blob([library.bytes(b)]) }));
    // The last patch of the second bank, as qvxconvert names it.
    const last = listing([1, 2].map((b) => `library/bank ${b}.fxb`), [], library.folder).get("library/bank 2.fxb")
        .at(-1).patch;
    const folder = memoryFolder(new Set([last]));
    const outcome = await new Converter(core, page, reading).convert({
        items, perBank: false, productId: core.defaultProductId(), directory: folder, file: null,
        engine: { partLimit: Infinity, blobBudget: Infinity, deflateWorkers: 0 },
    });
    assert.equal(outcome.outcome, "failed");
    assert.match(outcome.reason, /the disk is full/);
    assert.equal(outcome.stored, 255);
    assert.deepEqual(notes.map((note) => [note.type, note.id, note.refusal]), [["converted", 1, undefined],
        ["converted", 2, undefined]]);
    reading.forget();
});
