// Benchmark of the web page against the command line, measured in the same
// run: the time per bank of a library converted into a zip in headless
// Chromium, against `qvxconvert -j 1` writing the same patches as files;
// split into the conversion itself (the core in WebAssembly), the zip
// (deflate and archive) and the reading of the files. Best of three rounds.
// Not a test: it prints figures.
//
// node bench/web_bench.mjs [--banks N] [--rounds N] [--folder DIR]
// Needs build/web (./scripts/web.sh) and build/native.

import { execFileSync } from "node:child_process";
import { rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
    catchDownloads,
    filesUnder,
    freshFolder,
    launchBrowser,
    nativeTool,
    pageUrlOf,
    run,
    sourceRoot,
    waitUntilReady,
} from "../tests/web/browser.mjs";

const options = { banks: 100, rounds: 3, folder: join(tmpdir(), "qvx-web-bench") };
for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, "");
    if (!(name in options)) {
        console.error("usage: node bench/web_bench.mjs [--banks N] [--rounds N] [--folder DIR]");
        process.exit(2);
    }
    options[name] = name === "folder" ? process.argv[i + 1] : Number(process.argv[i + 1]);
}
const work = freshFolder(options.folder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(options.banks), library]);

// The command line: one job, the patches written as files.
let nativeBest = Infinity;
let textBytes = 0;
for (let round = 0; round < options.rounds; ++round) {
    const output = join(work, "native");
    rmSync(output, { recursive: true, force: true });
    execFileSync("sync");  // the writing of earlier rounds is not charged to this one
    const started = process.hrtime.bigint();
    run(nativeTool("qvxconvert"), ["-q", "-j", "1", "-o", output, library]);
    nativeBest = Math.min(nativeBest, Number(process.hrtime.bigint() - started) / 1e6);
    if (round === 0) textBytes = filesUnder(output).reduce((sum, path) => sum + statSync(join(output, path)).size, 0);
}
rmSync(join(work, "native"), { recursive: true, force: true });

// The page: the library chosen as a folder, converted into a zip.
const browser = await launchBrowser();
let pageBest = null;
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    await page.goto(pageUrlOf(join(sourceRoot, "build/web")));
    await waitUntilReady(page);
    await (await page.$("#folder-input")).uploadFile(library);
    await page.waitForFunction((count) => document.querySelectorAll("tr.input.ready").length === count,
        { timeout: 300000 }, options.banks);
    for (let round = 0; round < options.rounds; ++round) {
        execFileSync("sync");
        await page.click("#convert");
        const download = await downloads.next();
        rmSync(download.path, { force: true });
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
        const figures = await page.$eval("#status", (status) => ({ ...status.dataset }));
        const round_ = Object.fromEntries(Object.entries(figures).map(([key, value]) => [key, Number(value)]));
        if (!pageBest || round_.totalMs < pageBest.totalMs) pageBest = round_;
    }
} finally {
    await browser.close();
}

const perBank = (ms) => ms / options.banks;
const f1 = (value) => value.toFixed(1).padStart(7);
const ratio = (ms) => `${(ms / nativeBest).toFixed(2)}x`;
const rest = pageBest.totalMs - pageBest.convertMs - pageBest.zipMs - pageBest.readMs;
console.log(`${options.banks} banks, ${options.banks * 128} patches, ${(textBytes / 1e6).toFixed(0)} MB of patch text; ` +
    `best of ${options.rounds} rounds`);
console.log(`qvxconvert -j 1, files on disk     ${f1(perBank(nativeBest))} ms per bank`);
console.log(`page in Chromium, into a zip       ${f1(perBank(pageBest.totalMs))} ms per bank  ` +
    `${ratio(pageBest.totalMs)} the command line`);
console.log(`  conversion (the core in wasm)    ${f1(perBank(pageBest.convertMs))} ms per bank  ` +
    `${ratio(pageBest.convertMs)} the command line`);
console.log(`  zip (deflate and archive)        ${f1(perBank(pageBest.zipMs))} ms per bank  ` +
    `${((100 * pageBest.zipMs) / pageBest.totalMs).toFixed(0)}% of the page's time`);
console.log(`  reading the files                ${f1(perBank(pageBest.readMs))} ms per bank`);
console.log(`  the rest (messages, the table)   ${f1(perBank(rest))} ms per bank`);
console.log(`zip ${(pageBest.zipBytes / 1e6).toFixed(1)} MB, ${(textBytes / pageBest.zipBytes).toFixed(1)} to 1; ` +
    `the core's memory ${(pageBest.wasmMemory / 1048576).toFixed(0)} MB`);
