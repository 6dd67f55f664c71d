// The page's rows: their state changes, the counts the page says, and which
// rows are one file.

import assert from "node:assert/strict";
import { test } from "node:test";

import { LookAlikes, Rows, Status } from "../../../web/src/page/rows.js";

const programs = (count) => Array.from({ length: count }, (_, g) => ({ number: g + 1 }));
const file = (name, size = 100, lastModified = 1000) => ({ name, size, lastModified });

test("a row goes from reading to ready or refused, to converted, and back to ready when a conversion stops", () => {
    const changed = [];
    const rows = new Rows((row) => changed.push(`${row.path} ${row.status}`));
    const bank = rows.add({ path: "a.fxb", file: file("a.fxb"), status: Status.reading });
    const chunk = rows.add({ path: "b.fxb", file: file("b.fxb"), status: Status.reading });
    assert.equal(rows.reading, true);
    rows.named(bank, { kind: "bank", programs: programs(128), warnings: [] });
    rows.named(chunk, { refusal: "opaque chunk file" });
    assert.equal(rows.reading, false);
    assert.deepEqual(rows.inputsToConvert(), [bank]);
    rows.converted(bank);
    assert.equal(rows.summary(), "1 file converted, 128 patches, 1 refused");
    rows.stopped([bank]);
    assert.equal(bank.status, Status.ready);
    assert.deepEqual(changed, ["a.fxb reading", "b.fxb reading", "a.fxb ready", "b.fxb refused", "a.fxb converted",
        "a.fxb ready"]);
});

test("a row refused while converting loses its patches from the counts", () => {
    const rows = new Rows();
    const [a, b] = ["a.fxb", "b.fxb"].map((path) => rows.add({ path, file: file(path), status: Status.reading }));
    for (const row of [a, b]) rows.named(row, { kind: "bank", programs: programs(128) });
    rows.converted(a);
    rows.converted(b, "the converter failed on it (out of memory)");
    assert.equal(b.refusal, "the converter failed on it (out of memory)");
    assert.equal(rows.summary(), "1 file converted, 128 patches, 1 refused");
});

test("when nothing reads them any more, only the rows still reading are refused, each with why", () => {
    const rows = new Rows();
    const ready = rows.add({ path: "a.fxb", file: file("a.fxb"), status: Status.reading });
    rows.named(ready, { kind: "bank", programs: programs(128) });
    const reading = rows.add({ path: "b.fxb", file: file("b.fxb"), status: Status.reading });
    const skipped = rows.add({ path: "c.txt", file: file("c.txt"), status: Status.skipped });
    rows.abandon(rows.list, "not read: the page's converter stopped");
    assert.deepEqual(rows.list.map((row) => row.status), [Status.ready, Status.refused, Status.skipped]);
    assert.equal(reading.refusal, "not read: the page's converter stopped");
    assert.equal(rows.summary(), "1 file to convert, 128 patches, 1 refused, 1 skipped");
    assert.equal(skipped.number, 3);
});

test("look-alikes: the same pick again is one file; files of two folders, or two entries of a zip, are two", async () => {
    // Every file here has the same bytes: only the paths tell them apart.
    const lookAlikes = new LookAlikes(async () => true);
    let nextId = 1;
    const row = (path, fields = {}) => ({ id: nextId++, path, name: path.slice(path.lastIndexOf("/") + 1),
        file: file("x"), ...fields });
    const taken = async (added) => {
        const first = await lookAlikes.duplicateOf(added);
        if (!first) lookAlikes.remember(added);
        return first;
    };
    const pick = row("My Bank.fxb");
    const folderA = row("A/My Bank.fxb");
    const folderB = row("B/My Bank.fxb");
    assert.equal(await taken(folderA), null);
    assert.equal(await taken(folderB), null, "two folders' files of one name are two files");
    assert.equal(await taken(pick), folderA, "a pick is the folder's file of its name, size, time and bytes");
    assert.equal(await taken(row("A/My Bank.fxb")), folderA, "the same folder chosen again is the same file");

    // One zip with a bank of one name in two folders, chosen twice.
    const entries = (archiveId) => ["pack.zip/A/Bass.fxb", "pack.zip/B/Bass.fxb"].map((path) =>
        row(path, { entry: path.slice("pack.zip/".length), archiveId }));
    const [firstA, firstB] = entries(1);
    assert.equal(await taken(firstA), null);
    assert.equal(await taken(firstB), null, "two entries of one name in two folders of a zip are two files");
    const [againA, againB] = entries(2);
    assert.equal(await taken(againA), firstA, "the zip chosen again: each entry is its own entry's duplicate");
    assert.equal(await taken(againB), firstB);
});

test("look-alikes of different bytes are two files", async () => {
    const lookAlikes = new LookAlikes(async (a, b) => a.bytes === b.bytes);
    const one = { id: 1, path: "My Bank.fxb", name: "My Bank.fxb", file: { ...file("x"), bytes: "one" } };
    const two = { id: 2, path: "My Bank.fxb", name: "My Bank.fxb", file: { ...file("x"), bytes: "two" } };
    lookAlikes.remember(one);
    assert.equal(await lookAlikes.duplicateOf(two), null);
});
