// The largest zip each browser engine lets the page hand over: for growing
// sizes, a Blob made, read back and downloaded as handOverBlob does it (as
// the page makes and offers its zips). Stops at an engine's first failure. Not a test: it prints figures, which
// the page's zip part size must stay below in every engine.
//
// --settle-s waits that long after the page opened: Chromium keeps Blobs
// in memory only (about 500 MiB) until, some seconds after it started, it
// can also page them to disk.
//
// node bench/blob_limits.mjs [--engines chromium,firefox,webkit] [--from file|server] [--sizes-mib 256,512,...]
//     [--settle-s N]
// Needs build/web (./scripts/web.sh).

import { readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
    freshFolder,
    handOverBlob,
    kEngines,
    launchEngine,
    pageUrlOf,
    serveFolder,
    sourceRoot,
} from "../tests/web/browser.mjs";

const options = {
    engines: kEngines.join(","),
    from: "file",
    "sizes-mib": "256,512,1024,2048,3072,4096",
    "settle-s": "0",
};
for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, "");
    if (!(name in options) || process.argv[i + 1] === undefined) {
        console.error("usage: node bench/blob_limits.mjs [--engines LIST] [--from file|server] [--sizes-mib LIST] " +
            "[--settle-s N]");
        process.exit(2);
    }
    options[name] = process.argv[i + 1];
}
const kMiB = 1024 * 1024;
const sizes = options["sizes-mib"].split(",").map((text) => Number(text) * kMiB);
const webFolder = join(sourceRoot, "build/web");

const work = freshFolder(join(tmpdir(), "qvx-blob-limits"));
const server = options.from === "server" ? await serveFolder(webFolder) : null;
const url = server ? server.url : pageUrlOf(webFolder);
console.log(`# from ${options.from}; sizes ${options["sizes-mib"]} MiB; ${options["settle-s"]} s after the page opened`);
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
            await new Promise((done) => setTimeout(done, Number(options["settle-s"]) * 1000));
            const problem = await handOverBlob(engine, size, downloads);
            if (problem) {
                failure = `${size / kMiB} MiB: ${problem}`;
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
