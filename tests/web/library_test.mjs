// A library of 200 banks chosen as a folder: the progress bar advances bank
// by bank while the worker converts, the zip holds every patch file that
// qvxconvert lists for the folder, in its order, and the tab's memory stays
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
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, workFolder, bankArgument] = process.argv.slice(2);
if (!webFolder || !workFolder) {
    console.error("usage: node tests/web/library_test.mjs WEB_FOLDER WORK_FOLDER [BANKS]");
    process.exit(2);
}
const banks = Number(bankArgument || 200);
const tally = new Tally();
const work = freshFolder(workFolder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(banks), library]);
const listingFile = join(work, "listing.tsv");
writeFileSync(listingFile, run(nativeTool("qvxconvert"), ["-l", "library"], { cwd: work }));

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
    await page.goto(pageUrlOf(webFolder));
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
    const check = checkZip(download.path, "--names", listingFile);
    tally.check(check.ok, `it holds the ${patchFiles} patch files qvxconvert lists for the folder, in its order`,
        check.output);

    const status = await page.$eval("#status", (element) => ({ ...element.dataset }));
    const resident = renderers.map((pid) => ({ pid, before: before[pid], peak: residentOf(pid).peak }));
    const peakResident = Math.max(...resident.map((r) => r.peak));
    const textBytes = banks * 128 * 66 * 1024;  // about 66 kB a patch
    console.log(`# ${banks} banks in ${(Number(status.totalMs) / 1000).toFixed(1)} s, zip ${mb(Number(status.zipBytes))}`);
    console.log(`# peak JavaScript heap: page ${mb(peaks.main)}, worker ${mb(peaks.worker)}; ` +
        `core's memory ${mb(Number(status.wasmMemory))}`);
    console.log(`# renderer resident memory: ${resident.map((r) => `${mb(r.before)} before, peak ${mb(r.peak)}`)
        .join("; ")}; patch text converted about ${mb(textBytes)}`);
    tally.check(peakResident < textBytes / 4,
        "the tab's memory stays far below the patch text it converted (the texts are not kept)",
        `peak ${mb(peakResident)} against ${mb(textBytes)} of text`);
} finally {
    await browser.close();
}
tally.finish();
