// The page in one browser engine (Chromium, Firefox or WebKit), opened from
// disk and from a static server in the same browser: it loads without a
// policy violation, says which of its features this engine lacks, converts
// a few banks and a program byte for byte as qvxconvert does, flat and with
// one folder per bank, refuses a chunk bank with qvxconvert's reason, takes
// a chosen folder with its subfolders as `qvxconvert -r` does, dropped
// files and a zip of banks, and the zip it downloads reads back; no console
// error on the way.
//
// What automation cannot do as a person does is done the nearest way: the
// folder choice and the drop are made as browser.mjs says (chooseFolder,
// dropFiles); page_test.mjs drops a folder through Chromium's automation.
//
// node tests/web/engines_test.mjs chromium|firefox|webkit WEB_FOLDER WORK_FOLDER

import { copyFileSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    blobBytes,
    checkZip,
    dropFiles,
    freshFolder,
    handOverBlob,
    kEngines,
    launchEngine,
    nativeTool,
    pageUrlOf,
    run,
    serveFolder,
    testArguments,
    writeSampleInputs,
} from "./browser.mjs";

const [engineName, webFolder, workFolder] = testArguments(
    `engines_test.mjs ${kEngines.join("|")} WEB_FOLDER WORK_FOLDER`, 3, ([engine]) => kEngines.includes(engine));
const tally = new Tally();
const work = freshFolder(workFolder);
const inputs = freshFolder(join(work, "inputs"));

writeSampleInputs(inputs, join(work, "corpus"));
const chosen = ["demo.fxb", "notes.txt", "Bässe.fxb", "tag-FBCh.fxb", "variant-1.fxp", "wild.fxb"];
const runOrder = ["Bässe.fxb", "demo.fxb", "tag-FBCh.fxb", "variant-1.fxp", "wild.fxb"];
const nativeRun = (folder, options) => run("sh", ["-c", `"$0" "$@" 2>&1 || true`, nativeTool("qvxconvert"),
    ...options, "-o", folder, ...runOrder], { cwd: inputs });
const refusal = /tag-FBCh\.fxb: (.*)/.exec(nativeRun(join(work, "native-flat"), []))[1];
nativeRun(join(work, "native-per-bank"), ["--per-bank"]);
// A folder to choose, with a subfolder and a file that is no bank.
const library = freshFolder(join(work, "library"));
mkdirSync(join(library, "Banks/Sub"), { recursive: true });
copyFileSync(join(inputs, "demo.fxb"), join(library, "Banks/demo.fxb"));
copyFileSync(join(inputs, "variant-1.fxp"), join(library, "Banks/Sub/variant-1.fxp"));
writeFileSync(join(library, "Banks/readme.txt"), "not a bank\n");
run(nativeTool("qvxconvert"), ["-q", "-r", "-o", join(work, "native-folder"), "Banks"], { cwd: library });
// A zip of banks (pack.zip), and the folder it unpacks to (pack).
run(nativeTool("make_test_pack"), [work]);
run(nativeTool("qvxconvert"), ["-q", "-r", "-o", "native-pack", "pack"], { cwd: work });

const downloads = join(work, "downloads");
const engine = await launchEngine(engineName, downloads);
const server = await serveFolder(webFolder);
const started = performance.now();
try {
    for (const via of ["file", "server"]) await testPage(via, via === "server" ? server.url : pageUrlOf(webFolder));
} finally {
    server.close();
    await engine.close();
}
console.log(`# ${engineName}: both origins in ${((performance.now() - started) / 1000).toFixed(1)} s`);
tally.finish();

async function testPage(via, url) {
    const what = (text) => `${engineName}, from ${via === "file" ? "disk" : "a server"}: ${text}`;
    await engine.open(url);
    await engine.waitFor(() => document.body.dataset.ready === "true");

    // What the engine lacks, the page names, and no button that it hides.
    const lacks = await engine.evaluate(() => ({
        folder: typeof window.showDirectoryPicker !== "function",
        notes: document.getElementById("engine-notes").hidden ? "" : document.getElementById("engine-notes").textContent,
        hidden: Array.from(document.querySelectorAll(".actions button[hidden]"), (button) => button.textContent),
    }));
    tally.check(lacks.folder === /cannot save into a folder/.test(lacks.notes) &&
        lacks.hidden.every((name) => !lacks.notes.includes(name.replace("…", ""))),
    what("the page names the features it lacks, and no button it does not show"), lacks.notes || "(none lacking)");

    await engine.chooseFiles("#file-input", chosen.map((name) => join(inputs, name)));
    tally.equal(await rowsOnceRead(6), [
        ["Bässe.fxb", "ready"],
        ["demo.fxb", "ready"],
        ["tag-FBCh.fxb", `refused: ${refusal}`],
        ["variant-1.fxp", "ready"],
        ["wild.fxb", "ready"],
        ["notes.txt", "skipped: not a .fxb or .fxp file"],
    ], what("the chosen files are read, the chunk bank refused with qvxconvert's reason"));

    await convertAndCompare(what, "flat", join(work, "native-flat"));
    // A worker of the page started again from its own script (the
    // deflater's, made for the conversion just done), with a listener of its
    // own: the module loads without a violation of the page's policy there
    // either.
    const violations = await engine.evaluate(() => new Promise((resolve) => {
        const found = [];
        const listen = "self.addEventListener('securitypolicyviolation', (event) => " +
            "postMessage({ type: 'violation', text: event.violatedDirective + ' ' + event.blockedURI }));\n";
        const script = window.qvxWatch.blobs.find((blob) => blob.type === "text/javascript");
        if (!script) {
            resolve(["no worker script among the page's Blobs"]);
            return;
        }
        const worker = new Worker(URL.createObjectURL(new Blob([listen, script], { type: "text/javascript" })));
        const { port1, port2 } = new MessageChannel();
        worker.onerror = (event) => found.push(`worker error: ${event.message}`);
        worker.onmessage = (event) => {
            if (event.data.type === "violation") found.push(event.data.text);
        };
        port1.onmessage = (event) => {
            if (event.data.type !== "reply") return;
            if (event.data.error) found.push(`worker error: ${event.data.error}`);
            worker.terminate();
            resolve(found);
        };
        worker.postMessage({ type: "serve", port: port2, engine: {} }, [port2]);
        port1.postMessage({ type: "deflater-ready", requestId: 1 });
    }));
    tally.equal(violations, [], what("the worker's module loads from its bytes, breaking no rule of the page's policy"));

    await engine.click("#per-bank");
    await convertAndCompare(what, "one folder per bank", join(work, "native-per-bank"));
    await engine.click("#per-bank");

    await engine.click("#clear");
    await engine.chooseFolder("#folder-input", join(library, "Banks"));
    tally.equal(await rowsOnceRead(3), [
        ["Banks/demo.fxb", "ready"],
        ["Banks/Sub/variant-1.fxp", "ready"],
        ["Banks/readme.txt", "skipped: not a .fxb or .fxp file"],
    ], what("a chosen folder is read with its subfolders"));
    await convertAndCompare(what, "a chosen folder", join(work, "native-folder"));

    await engine.click("#clear");
    await dropFiles(engine, "#drop-zone", ["wild.fxb", "tag-FBCh.fxb", "demo.fxb"].map((name) => join(inputs, name)));
    tally.equal(await rowsOnceRead(3), [
        ["demo.fxb", "ready"],
        ["tag-FBCh.fxb", `refused: ${refusal}`],
        ["wild.fxb", "ready"],
    ], what("dropped files are read in qvxconvert's order"));

    // Where the worker may read no file, the zip comes whole from the page.
    await engine.click("#clear");
    await engine.chooseFiles("#file-input", [join(work, "pack.zip")]);
    const packRows = await rowsOnceRead(9);
    tally.equal(packRows.filter(([, status]) => status === "ready").length, 7, what("a zip's banks are read"),
        JSON.stringify(packRows));
    await convertAndCompare(what, "a zip of banks", join(work, "native-pack"));

    if (via === "server") {
        // The largest zip the page offers as one download, handed over as
        // the page hands over its zips: within what this engine can.
        const partLimit = await engine.evaluate(() => Number(document.body.dataset.partLimit) || null);
        if (partLimit === null) {
            console.log("# the page offers one zip of any size: no part size to check");
        } else {
            tally.equal(await handOverBlob(engine, partLimit, downloads), "",
                what(`a zip of the page's part size (${partLimit / (1024 * 1024)} MiB) is made, read back and downloaded`));
        }
    }

    tally.equal(await engine.errors(), [], what("no console error, script error or policy violation"));
}

// The file and status of each row, once `count` rows are there and read.
async function rowsOnceRead(count) {
    await engine.waitFor((n) => document.querySelectorAll("#input-rows tr.input").length === n &&
        !document.querySelector("tr.reading"), 30000, count);
    return engine.evaluate(() => Array.from(document.querySelectorAll("#input-rows tr.input"),
        (tr) => [tr.querySelector(".file").textContent, tr.querySelector(".status").textContent]));
}

// Converts, and checks the zip the page hands to the browser's download
// (read back from its Blob), and the downloaded file where the engine saves
// downloads.
async function convertAndCompare(what, layout, nativeFolder) {
    await engine.evaluate(() => {
        window.qvxWatch.blobs.length = 0;
    });
    await engine.click("#convert");
    await engine.waitFor(() => !document.querySelector("#convert").disabled &&
        /patches converted into/.test(document.querySelector("#status").textContent), 120000);
    const zip = join(work, `${engine.name}-${Date.now()}.zip`);
    writeFileSync(zip, await blobBytes(engine, -1));
    const check = checkZip(zip, "--same-as", nativeFolder);
    tally.check(check.ok, what(`${layout}: the zip holds qvxconvert's files, byte for byte, and no other`),
        check.output);
    rmSync(zip);
    const download = await engine.nextDownload();
    const saved = checkZip(download.path, "--same-as", nativeFolder);
    tally.check(saved.ok, what(`${layout}: and so does the downloaded ${download.name}`), saved.output);
    rmSync(download.path);
}
