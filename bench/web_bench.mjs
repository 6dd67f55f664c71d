// Benchmark of the web page against the command line, measured in the same
// run, as a user runs each: the whole wall time from the click to the last
// byte saved, against the whole `qvxconvert -j 1` process writing the same
// patches as files. Median and spread (lowest to highest) of the rounds.
// Not a test: it prints figures.
//
// - Convert, the zips downloaded, with 1, 2, 4 and all deflate workers (one
//   per core but one), against qvxconvert -j 1;
// - Save as one zip, streamed into a file;
// - Save into a folder, against a floor measured in the same run: a plain
//   writer of the same files through the same file system API, with as many
//   writes in flight;
// - on each path, the peak resident memory of the renderer that runs the
//   page and its workers (and of the browser process, which keeps the
//   zips' Blobs), and whether every zip and file arrived;
// - a large pack (path "pack"): a zip of one bank and --pack-entries - 1
//   small files, chosen and converted: the longest task on the page's main
//   thread, the time until its table is ready, its Convert against the same
//   bank alone in a zip, and the renderer's peak memory.
//
// The origin's private file system stands in for the file and the folder a
// user would pick, on a local server.
//
// node bench/web_bench.mjs [--banks N] [--rounds N] [--paths zip,one-zip,folder,pack] [--workers 1,2,4,all]
//                          [--pack-entries N] [--folder DIR] [--page DIR]
// Needs build/web (./scripts/web.sh) and build/native. A thousand banks need
// about 9 GB of disk for the folder path.

import { execFileSync } from "node:child_process";
import { availableParallelism, tmpdir } from "node:os";
import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
    catchDownloads,
    checkZip,
    filesUnder,
    freshFolder,
    launchBrowser,
    nativeTool,
    run,
    serveFolder,
    sourceRoot,
    waitUntilReady,
} from "../tests/web/browser.mjs";

const usage = "usage: node bench/web_bench.mjs [--banks N] [--rounds N] [--paths zip,one-zip,folder,pack] " +
    "[--workers 1,2,4,all] [--pack-entries N] [--folder DIR] [--page DIR]";
const options = {
    banks: 200,
    rounds: 3,
    paths: "zip,one-zip,folder,pack",
    workers: "1,2,4,all",
    "pack-entries": 70000,
    folder: join(tmpdir(), "qvx-web-bench"),
    // The built page to measure (another build, say, to compare).
    page: join(sourceRoot, "build/web"),
};
for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, "");
    if (!(name in options) || process.argv[i + 1] === undefined) {
        console.error(usage);
        process.exit(2);
    }
    options[name] = typeof options[name] === "number" ? Number(process.argv[i + 1]) : process.argv[i + 1];
}
const paths = options.paths.split(",");
const work = freshFolder(options.folder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(options.banks), library]);
const listingFile = join(work, "listing.tsv");
writeFileSync(listingFile, run(nativeTool("qvxconvert"), ["-l", "library"], { cwd: work }));
const patchFiles = readFileSync(listingFile, "utf8").trim().split("\n").slice(1).map((line) => line.split("\t")[4]);

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const mb = (bytes) => `${(bytes / 1048576).toFixed(0)} MB`;
function spread(times) {
    const sorted = [...times].sort((a, b) => a - b);
    return { median: sorted[Math.floor(sorted.length / 2)], low: sorted[0], high: sorted[sorted.length - 1] };
}
const describe = (s) => `${seconds(s.median)} (${seconds(s.low)} to ${seconds(s.high)})`;

// The command line: one job, the patches written as files.
const nativeTimes = [];
let textBytes = 0;
for (let round = 0; round < options.rounds; ++round) {
    const output = join(work, "native");
    rmSync(output, { recursive: true, force: true });
    execFileSync("sync");  // the writing of earlier rounds is not charged to this one
    const started = performance.now();
    run(nativeTool("qvxconvert"), ["-q", "-j", "1", "-o", output, library]);
    nativeTimes.push(performance.now() - started);
    if (round === 0) textBytes = filesUnder(output).reduce((sum, path) => sum + statSync(join(output, path)).size, 0);
}
rmSync(join(work, "native"), { recursive: true, force: true });
const native = spread(nativeTimes);
const ratio = (s) => `${(s.median / native.median).toFixed(2)}x`;
console.log(`${options.banks} banks, ${patchFiles.length} patches, ${(textBytes / 1e6).toFixed(0)} MB of patch text; ` +
    `${options.rounds} rounds, median (lowest to highest); ${availableParallelism()} cores`);
console.log(`qvxconvert -j 1, files on disk       ${describe(native)}`);

// Peak resident memory of a process since the last reset (root may reset
// it; else it is the peak since the process started).
const kibibytes = (line) => Number(/(\d+) kB/.exec(line)[1]) * 1024;
function memoryOf(pid) {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return { now: kibibytes(/VmRSS:.*/.exec(status)[0]), peak: kibibytes(/VmHWM:.*/.exec(status)[0]) };
}
// The largest peak among processes, with what that one held before.
function largest(pids, before) {
    const peaks = pids.map((pid) => ({ before: before.get(pid), peak: memoryOf(pid).peak }));
    return peaks.reduce((a, b) => (b.peak > a.peak ? b : a));
}
function resetPeak(pid) {
    try {
        writeFileSync(`/proc/${pid}/clear_refs`, "5");
        return true;
    } catch {
        return false;
    }
}

const server = await serveFolder(options.page);
const memory = [];

// One fresh browser for a path, with the pickers answered from the origin's
// private file system.
async function withPage(query, body) {
    const browser = await launchBrowser();
    try {
        const downloads = await catchDownloads(browser, join(work, "downloads"));
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(() => {
            const fresh = async (name, kind) => {
                const root = await navigator.storage.getDirectory();
                await root.removeEntry(name, { recursive: true }).catch(() => {});
                return kind === "file" ? root.getFileHandle(name, { create: true }) :
                    root.getDirectoryHandle(name, { create: true });
            };
            window.showSaveFilePicker = () => fresh("one.zip", "file");
            window.showDirectoryPicker = () => fresh("chosen", "directory");
        });
        await page.goto(`${server.url}${query}`);
        await waitUntilReady(page);
        await (await page.$("#folder-input")).uploadFile(library);
        await page.waitForFunction((count) => document.querySelectorAll("tr.input.ready").length === count,
            { timeout: 300000 }, options.banks);
        const system = await browser.target().createCDPSession();
        const { processInfo } = await system.send("SystemInfo.getProcessInfo");
        const pids = {
            renderer: processInfo.filter((info) => info.type === "renderer").map((info) => info.id),
            browser: [browser.process().pid],
        };
        const peaks = async (round) => {
            const all = [...pids.renderer, ...pids.browser];
            const reset = all.every(resetPeak);
            const before = new Map(all.map((pid) => [pid, memoryOf(pid).now]));
            await round();
            return { reset, renderer: largest(pids.renderer, before), browser: largest(pids.browser, before) };
        };
        return await body({ page, downloads, peaks });
    } finally {
        await browser.close();
    }
}

const statusOf = (page) => page.$eval("#status", (status) => ({ text: status.textContent, ...status.dataset }));
const idle = (page) => page.waitForFunction(() => !document.querySelector("#convert").disabled, { timeout: 3600000 });
// Clicks a button and waits for the page's closing sentence: the buttons are
// enabled again only after a picker has answered and the work has ended.
async function clickToEnd(page, selector) {
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click(selector);
    await page.waitForFunction(() => {
        const text = document.querySelector("#status").textContent;
        return text && !text.startsWith("Converting") && !document.querySelector("#convert").disabled;
    }, { timeout: 3600000 });
}

function noteMemory(path, peak, arrived) {
    memory.push({ path, peak, arrived });
}

// Rounds of `act`, timed: their times, the last one's memory peaks, and
// what arrived in the last one (what `arrival` says after each round).
async function timedRounds(peaks, act, arrival) {
    const times = [];
    let lastPeak = null;
    let arrived = "";
    for (let round = 0; round < options.rounds; ++round) {
        execFileSync("sync");
        lastPeak = await peaks(async () => {
            const started = performance.now();
            await act();
            times.push(performance.now() - started);
        });
        arrived = await arrival();
    }
    return { times, lastPeak, arrived };
}

// Convert: the zips downloaded, read back and counted.
if (paths.includes("zip")) {
    const all = Math.max(1, availableParallelism() - 1);
    const counts = [...new Set(options.workers.split(",").map((count) => (count === "all" ? all : Number(count))))]
        .sort((a, b) => a - b);
    for (const workers of counts) {
        await withPage(`?deflate-workers=${workers}`, async ({ page, downloads, peaks }) => {
            let parts = [];
            const { times, lastPeak, arrived } = await timedRounds(peaks, async () => {
                // The first zip comes at once, each other one with a click
                // on its button as soon as the page offers it.
                await page.click("#convert");
                for (;;) {
                    const offered = await (await page.waitForFunction(() =>
                        (document.querySelector("#downloads button") ? "offered" : false) ||
                        (!document.querySelector("#convert").disabled && document.querySelector("#status").dataset.parts
                            ? "ended" : false), { timeout: 3600000 })).jsonValue();
                    if (offered === "ended") break;
                    await page.click("#downloads button");
                }
                const count = Number(await page.$eval("#status", (status) => status.dataset.parts));
                parts = [];
                while (parts.length < count) parts.push(await downloads.next());
            }, async () => {
                await idle(page);
                // The parts may finish in any order.
                const number = (part) => Number(/\(part (\d+)\)/.exec(part.name)?.[1] || 1);
                parts.sort((x, y) => number(x) - number(y));
                const completed = parts.filter((part) => part.state === "completed");
                const check = completed.length === parts.length
                    ? checkZip(...parts.map((part) => part.path), "--names", listingFile) : { ok: false, output: "" };
                const bytes = completed.reduce((sum, part) => sum + statSync(part.path).size, 0);
                for (const part of parts) rmSync(part.path, { force: true });
                return `${completed.length} of ${parts.length} zips arrived, ${mb(bytes)}; ` +
                    (check.ok ? "every patch in order" : `NOT every patch: ${check.output.split("\n").pop()}`);
            });
            const s = spread(times);
            console.log(`page, Convert, ${String(workers).padStart(2)} deflate worker${workers === 1 ? " " : "s"}  ` +
                `${describe(s)}  ${ratio(s)} qvxconvert -j 1`);
            if (workers === counts[counts.length - 1]) {
                noteMemory(`Convert (${workers} deflate workers)`, lastPeak, arrived);
            }
        });
    }
}


// Save as one zip, into a file of the origin's private file system.
if (paths.includes("one-zip")) {
    await withPage("", async ({ page, peaks }) => {
        const save = () => clickToEnd(page, "#save-zip");
        const { times, lastPeak, arrived } = await timedRounds(peaks, save, async () => {
            const status = await statusOf(page);
            const size = await page.evaluate(async () => {
                const root = await navigator.storage.getDirectory();
                return (await (await root.getFileHandle("one.zip")).getFile()).size;
            });
            return `${size === Number(status.zipBytes) ? "the whole zip" : "NOT the whole zip"}, ${mb(size)}: ` +
                status.text;
        });
        const s = spread(times);
        console.log(`page, Save as one zip                ${describe(s)}  ${ratio(s)} qvxconvert -j 1`);
        noteMemory("Save as one zip", lastPeak, arrived);
    });
}

// Save into a folder, and the floor: the same files written by a plain
// writer with as many writes in flight.
if (paths.includes("folder")) {
    await withPage("", async ({ page, peaks }) => {
        const save = () => clickToEnd(page, "#save-folder");
        const { times, lastPeak, arrived } = await timedRounds(peaks, save, async () => {
            const written = await page.evaluate(async () => {
                const root = await navigator.storage.getDirectory();
                let count = 0;
                try {
                    for await (const _ of (await root.getDirectoryHandle("chosen")).keys()) ++count;
                    await root.removeEntry("chosen", { recursive: true });
                } catch {
                    // no folder: nothing arrived
                }
                return count;
            });
            return `${written} of ${patchFiles.length} files: ${(await statusOf(page)).text}`;
        });
        // The floor runs in a worker of its own, as the page's writes do, at
        // the page's number of writes in flight and at more.
        const averageSize = Math.round(textBytes / patchFiles.length);
        const floors = [];
        for (const inFlight of [64, 256]) {
            const floorTimes = [];
            for (let round = 0; round < options.rounds; ++round) {
                execFileSync("sync");
                // Timed in the worker, without making and removing its folder.
                floorTimes.push(await page.evaluate((names, size, lanes) => new Promise((resolve, reject) => {
                    const source = `onmessage = async ({ data: { names, size, lanes } }) => {
                        const root = await navigator.storage.getDirectory();
                        await root.removeEntry("floor", { recursive: true }).catch(() => {});
                        const folder = await root.getDirectoryHandle("floor", { create: true });
                        const text = new Uint8Array(size).fill(0x41);
                        const started = performance.now();
                        let next = 0;
                        const lane = async () => {
                            while (next < names.length) {
                                const file = await folder.getFileHandle(names[next++], { create: true });
                                const writable = await file.createWritable();
                                await writable.write(text);
                                await writable.close();
                            }
                        };
                        await Promise.all(Array.from({ length: lanes }, lane));
                        const ms = performance.now() - started;
                        await root.removeEntry("floor", { recursive: true });
                        postMessage(ms);
                    };`;
                    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
                    worker.onmessage = (event) => {
                        worker.terminate();
                        resolve(event.data);
                    };
                    worker.onerror = (event) => reject(new Error(event.message));
                    worker.postMessage({ names, size, lanes });
                }), patchFiles, averageSize, inFlight));
            }
            floors.push({ inFlight, times: spread(floorTimes) });
        }
        const s = spread(times);
        const perSecond = (t) => `${Math.round(patchFiles.length / (t.median / 1000))} files/s`;
        console.log(`page, Save into a folder             ${describe(s)}  ${ratio(s)} qvxconvert -j 1, ` +
            `${perSecond(s)}`);
        for (const { inFlight, times: floor } of floors) {
            console.log(`  floor: a plain writer, ${String(inFlight).padStart(2)} at once  ${describe(floor)}  ` +
                `${perSecond(floor)}; the page takes ${(s.median / floor.median).toFixed(2)}x this floor`);
        }
        noteMemory("Save into a folder", lastPeak, arrived);
    });
}
// A large pack: one bank and many small files in one zip, against the bank
// alone in a zip.
if (paths.includes("pack")) {
    const entries = options["pack-entries"];
    const pack = join(work, "pack.zip");
    const alone = join(work, "alone.zip");
    const bank = join(library, "bank 1.fxb");
    run("python3", ["-c", `
import sys, zipfile
bank, pack, alone, entries = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with zipfile.ZipFile(alone, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(bank, "Banks/bank 1.fxb")
with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(bank, "Banks/bank 1.fxb")
    for i in range(entries - 1):
        z.writestr(f"Samples/{i // 1000}/sample {i}.wav", b"RIFF" + i.to_bytes(4, "little"))
`, bank, pack, alone, String(entries)]);
    const figures = [];
    for (const [what, zip] of [["the bank alone", alone], [`the pack of ${entries} entries`, pack]]) {
        const browser = await launchBrowser();
        try {
            const downloads = await catchDownloads(browser, join(work, "downloads"));
            const page = await browser.newPage();
            // Every task of the main thread longer than 50 ms, from the start.
            await page.evaluateOnNewDocument(() => {
                window.qvxLongTasks = [];
                new PerformanceObserver((list) => {
                    for (const entry of list.getEntries()) window.qvxLongTasks.push(entry.duration);
                }).observe({ type: "longtask", buffered: true });
            });
            await page.goto(server.url);
            await waitUntilReady(page);
            const system = await browser.target().createCDPSession();
            const { processInfo } = await system.send("SystemInfo.getProcessInfo");
            const renderers = processInfo.filter((info) => info.type === "renderer").map((info) => info.id);
            const reset = renderers.every(resetPeak);
            await page.evaluate(() => {
                window.qvxLongTasks.length = 0;
                window.qvxChosenAt = performance.now();
            });
            await (await page.$("#file-input")).uploadFile(zip);
            await page.waitForFunction(() => document.querySelector("tr.input.ready") &&
                !document.querySelector("tr.reading") && !document.querySelector("#convert").disabled,
            { timeout: 600000, polling: "raf" });
            const tableMs = await page.evaluate(() => performance.now() - window.qvxChosenAt);
            const started = performance.now();
            await page.click("#convert");
            const download = await downloads.next();
            const convertMs = performance.now() - started;
            await idle(page);
            const check = checkZip(download.path, "--entries", "128");
            rmSync(download.path, { force: true });
            const longest = await page.evaluate(() => Math.max(0, ...window.qvxLongTasks));
            const peak = Math.max(...renderers.map((pid) => memoryOf(pid).peak));
            figures.push({ what, tableMs, convertMs, longest, peak, reset, arrived: check.ok });
        } finally {
            await browser.close();
        }
    }
    const [bankAlone, packed] = figures;
    console.log(`a zip of one bank and ${entries - 1} other files, against the bank alone in a zip:`);
    for (const f of figures) {
        console.log(`  ${f.what.padEnd(28)} table ready ${seconds(f.tableMs)}, Convert ${seconds(f.convertMs)}, ` +
            `longest main-thread task ${Math.round(f.longest)} ms, renderer peak ${mb(f.peak)}` +
            `${f.reset ? "" : " (since start)"}; ${f.arrived ? "the zip holds the 128 patches" : "NOT the 128 patches"}`);
    }
    console.log(`  the pack's Convert takes ${seconds(packed.convertMs - bankAlone.convertMs)} more than the bank alone`);
}
server.close();

console.log("peak resident memory in the last round, and what arrived:");
for (const { path, peak, arrived } of memory) {
    const shown = ({ before, peak: top }) => `${mb(top)} (${mb(before)} before the click)`;
    console.log(`  ${path}: renderer ${shown(peak.renderer)}, browser process ${shown(peak.browser)}` +
        `${peak.reset ? "" : " (peaks since start: could not reset them)"}; ${arrived}`);
}
