// The largest zip each browser engine lets the page hand over: for growing
// sizes, a Blob made in a worker of 8 MiB pieces as the page's worker
// makes its zips, handed to the page, read back there (its last bytes and
// then all of it as a stream) and downloaded, the saved file's size checked.
// Stops at an engine's first failure. Not a test: it prints figures, which
// the page's zip part size must stay below in every engine.
//
// node bench/blob_limits.mjs [--engines chromium,firefox,webkit] [--from file|server] [--sizes-mib 256,512,...]
// Needs build/web (./scripts/web.sh).

import { readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { freshFolder, kEngines, launchEngine, pageUrlOf, serveFolder, sourceRoot } from "../tests/web/browser.mjs";

const options = { engines: kEngines.join(","), from: "file", "sizes-mib": "256,512,1024,2048,3072,4096" };
for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, "");
    if (!(name in options) || process.argv[i + 1] === undefined) {
        console.error("usage: node bench/blob_limits.mjs [--engines LIST] [--from file|server] [--sizes-mib LIST]");
        process.exit(2);
    }
    options[name] = process.argv[i + 1];
}
const kMiB = 1024 * 1024;
const sizes = options["sizes-mib"].split(",").map((text) => Number(text) * kMiB);
const webFolder = join(sourceRoot, "build/web");
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// In the page: a worker makes the Blob and hands it over; the page keeps it.
function makeBlob(size) {
    return new Promise((resolve) => {
        const source = `onmessage = (event) => {
            const size = event.data;
            // Pieces of 8 MiB, each of the 512 KiB a bank's patches about
            // take in the zip, as the page's worker collects them.
            const item = 512 * 1024;
            const pieces = [];
            for (let at = 0; at < size; at += 8 * 1024 * 1024) {
                const items = [];
                for (let from = at; from < Math.min(size, at + 8 * 1024 * 1024); from += item) {
                    const bytes = new Uint8Array(Math.min(item, size - from));
                    for (let i = 0; i < bytes.length; i += 4096) bytes[i] = (from + i) % 251;
                    items.push(bytes);
                }
                pieces.push(new Blob(items));
            }
            postMessage(new Blob(pieces, { type: "application/zip" }));
        };`;
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        worker.onmessage = (event) => {
            window.qvxLimitBlob = event.data;
            worker.terminate();
            resolve({ size: event.data.size });
        };
        worker.onerror = (event) => resolve({ error: event.message || "the worker stopped" });
        worker.postMessage(size);
    });
}

async function readBlob() {
    const blob = window.qvxLimitBlob;
    try {
        const tail = new Uint8Array(await blob.slice(blob.size - 16).arrayBuffer());
        if (tail.length !== 16) return { error: `its last 16 bytes read as ${tail.length}` };
        const reader = blob.stream().getReader();
        let total = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            total += value.length;
        }
        return { read: total };
    } catch (error) {
        return { error: error && error.message ? error.message : String(error) };
    }
}

function download(name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(window.qvxLimitBlob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
}

// Waits for the file `name` to reach `size` bytes in `folder`, with no
// partial file of the browser's beside it.
async function waitForDownload(folder, name, size) {
    const deadline = Date.now() + 60000 + (size / kMiB) * 200;
    let last = -1;
    let still = 0;
    while (Date.now() < deadline) {
        const names = readdirSync(folder);
        const partial = names.some((other) => other !== name && other.startsWith(name));
        const now = names.includes(name) ? statSync(join(folder, name)).size : -1;
        if (now === size && !partial) return { saved: now };
        // A download that stops growing for half a minute has ended short.
        still = now === last ? still + 1 : 0;
        if (now >= 0 && still > 300 && !partial) return { error: `saved ${now} bytes of ${size}` };
        last = now;
        await sleep(100);
    }
    return { error: `not saved within the time allowed (${Math.max(last, 0)} bytes so far)` };
}

const work = freshFolder(join(tmpdir(), "qvx-blob-limits"));
const server = options.from === "server" ? await serveFolder(webFolder) : null;
const url = server ? server.url : pageUrlOf(webFolder);
console.log(`# from ${options.from}; sizes ${options["sizes-mib"]} MiB`);
for (const name of options.engines.split(",")) {
    const downloads = freshFolder(join(work, name));
    let largest = 0;
    let failure = "";
    for (const size of sizes) {
        // A fresh browser for every size: what the last one held is freed.
        const engine = await launchEngine(name, downloads);
        const started = performance.now();
        try {
            await engine.open(url);
            const made = await engine.evaluate(makeBlob, size);
            if (made.error || made.size !== size) {
                failure = `${size / kMiB} MiB: made ${made.error || `${made.size} bytes`}`;
                break;
            }
            const read = await engine.evaluate(readBlob);
            if (read.error || read.read !== size) {
                failure = `${size / kMiB} MiB: read ${read.error || `${read.read} bytes`}`;
                break;
            }
            const file = `limit-${size / kMiB}.zip`;
            await engine.evaluate(download, file);
            const saved = await waitForDownload(downloads, file, size);
            rmSync(join(downloads, file), { force: true });
            if (saved.error) {
                failure = `${size / kMiB} MiB: download ${saved.error}`;
                break;
            }
            largest = size;
            console.log(`${name}: ${size / kMiB} MiB made, read and downloaded in ${((performance.now() - started) / 1000).toFixed(1)} s`);
        } catch (error) {
            failure = `${size / kMiB} MiB: ${error.message.split("\n")[0]}`;
            break;
        } finally {
            await engine.close().catch(() => {});
            for (const left of readdirSync(downloads)) rmSync(join(downloads, left), { force: true });
        }
    }
    console.log(`${name}: largest ${largest / kMiB} MiB${failure ? `; failed at ${failure}` : " (every size tried)"}`);
}
if (server) server.close();
rmSync(work, { recursive: true, force: true });
