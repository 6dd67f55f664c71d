// A library of 200 banks chosen as a folder: the progress bar advances bank
// by bank while the worker converts, the zip holds every patch file that
// qvxconvert lists for the folder, in its order (the patches of a few banks
// compared byte for byte with qvxconvert's), and the tab's memory stays
// far below the patch text it converted (the texts and the zip are never
// held whole). Prints the peak JavaScript heaps and the renderer's peak
// resident memory.
//
// node tests/web/library_test.mjs WEB_FOLDER WORK_FOLDER [BANKS]

import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    catchDownloads,
    checkZip,
    freshFolder,
    launchBrowser,
    nativeTool,
    pageUrlOf,
    run,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, workFolder, bankArgument] = testArguments("library_test.mjs WEB_FOLDER WORK_FOLDER [BANKS]", 2);
const banks = Number(bankArgument || 200);
const tally = new Tally();
const work = freshFolder(workFolder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(banks), library]);
const listingFile = join(work, "listing.tsv");
writeFileSync(listingFile, run(nativeTool("qvxconvert"), ["-l", "library"], { cwd: work }));
// Every bank carries the same program names, so the names alone would not
// show banks in another order: a few banks, each converted on its own, tell
// by their bytes which zip entries must hold their patches.
const rowsOf = (listingText) => listingText.split("\n").slice(1).filter((line) => line).map((line) => line.split("\t"));
const inLibrary = new Map(rowsOf(readFileSync(listingFile, "utf8")).map((r) => [`${r[0]}\t${r[1]}`, r[4]]));
const pairs = [];
for (const bank of new Set([2, 10, 100, banks].filter((b) => b <= banks))) {
    const file = `library/bank ${bank}.fxb`;
    const alone = join(work, "alone", String(bank));
    run(nativeTool("qvxconvert"), ["-q", file, "-o", alone], { cwd: work });
    for (const r of rowsOf(run(nativeTool("qvxconvert"), ["-l", file], { cwd: work })))
        pairs.push(`${inLibrary.get(`${r[0]}\t${r[1]}`)}\t${join(alone, r[4])}\n`);
}
const pairsFile = join(work, "pairs.tsv");
writeFileSync(pairsFile, pairs.join(""));

const kibibytes = (line) => Number(/(\d+) kB/.exec(line)[1]) * 1024;
function residentOf(pid) {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return {
        now: kibibytes(/VmRSS:.*/.exec(status)[0]),
        peak: kibibytes(/VmHWM:.*/.exec(status)[0]),
    };
}
const mb = (bytes) => `${(bytes / 1048576).toFixed(0)} MB`;

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    // Two deflaters on every machine: each holds a core of its own, so that
    // with one per core the tab's memory would measure the machine, not
    // whether the library's texts are kept.
    await page.goto(`${pageUrlOf(webFolder)}?deflate-workers=2`);
    await waitUntilReady(page);

    // The renderer that runs the page and its worker.
    const system = await browser.target().createCDPSession();
    const { processInfo } = await system.send("SystemInfo.getProcessInfo");
    const renderers = processInfo.filter((info) => info.type === "renderer").map((info) => info.id);

    await (await page.$("#folder-input")).uploadFile(library);
    await page.waitForFunction((count) => document.querySelectorAll("tr.input.ready").length === count,
        { timeout: 120000 }, banks);
    const patchFiles = readFileSync(listingFile, "utf8").split("\n").length - 2;

    // Every value the progress bar shows, as it shows it.
    await page.evaluate(() => {
        window.progressSeen = [];
        const bar = document.querySelector("#progress");
        new MutationObserver(() => window.progressSeen.push(bar.value)).observe(bar, { attributes: true });
    });
    const before = Object.fromEntries(renderers.map((pid) => [pid, residentOf(pid).now]));
    const main = await page.createCDPSession();
    const peaks = { main: 0, worker: 0 };
    let sampling = true;
    const sampler = (async () => {
        while (sampling) {
            const worker = page.workers()[0];
            const [mainHeap, workerHeap] = await Promise.all([
                main.send("Runtime.getHeapUsage"),
                worker ? worker.client.send("Runtime.getHeapUsage") : { usedSize: 0 },
            ]);
            peaks.main = Math.max(peaks.main, mainHeap.usedSize);
            peaks.worker = Math.max(peaks.worker, workerHeap.usedSize);
            await new Promise((done) => setTimeout(done, 100));
        }
    })();
    await page.click("#convert");
    const download = await downloads.next();
    sampling = false;
    await sampler;

    const seen = await page.evaluate(() => window.progressSeen);
    const distinct = [...new Set(seen)];
    const advanced = distinct.length >= 10 && distinct.every((value, i) => i === 0 || value > distinct[i - 1]) &&
        distinct[distinct.length - 1] === banks;
    tally.check(advanced, `the progress bar advanced through ${distinct.length} values up to ${banks}`,
        advanced ? "" : JSON.stringify(distinct));
    tally.equal(download.name, "patches.zip", "the library's zip is downloaded as patches.zip");
    const check = checkZip(download.path, "--names", listingFile, "--pairs", pairsFile);
    tally.check(check.ok && pairs.length > 0,
        `it holds the ${patchFiles} patch files qvxconvert lists for the folder, in its order, ` +
        `the patches of ${pairs.length / 128} banks byte for byte those of qvxconvert`, check.output);

    const status = await page.$eval("#status", (element) => ({ ...element.dataset }));
    const resident = renderers.map((pid) => ({ pid, before: before[pid], peak: residentOf(pid).peak }));
    // What the conversion added to each renderer: the browser's own memory
    // before the click (about 250 MB here) is no part of the page's.
    const peakGrowth = Math.max(...resident.map((r) => r.peak - r.before));
    const textBytes = banks * 128 * 66 * 1024;  // about 66 kB a patch
    console.log(`# ${banks} banks in ${(Number(status.totalMs) / 1000).toFixed(1)} s, zip ${mb(Number(status.zipBytes))}`);
    console.log(`# peak JavaScript heap: page ${mb(peaks.main)}, worker ${mb(peaks.worker)}; ` +
        `core's memory ${mb(Number(status.wasmMemory))}`);
    console.log(`# renderer resident memory: ${resident.map((r) => `${mb(r.before)} before, peak ${mb(r.peak)}`)
        .join("; ")}; patch text converted about ${mb(textBytes)}`);
    tally.check(peakGrowth < textBytes / 4,
        "the tab's memory grows far less than the patch text it converted (the texts are not kept)",
        `it grew by ${mb(peakGrowth)} against ${mb(textBytes)} of text`);
} finally {
    await browser.close();
}
tally.finish();
