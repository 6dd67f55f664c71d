// The page in headless Chromium, opened from disk or from a static server:
// a bank, a program file, a chunk bank (refused), banks with odd program
// names (in a file whose name is not ASCII) and wild values, a text file
// (skipped) and a bank chosen again (duplicate). The table must show what `qvxconvert -l` lists and the reason
// qvxconvert gives, and every file of the downloaded zip must be the file
// qvxconvert writes, flat and with one folder per bank. A folder dropped on
// the page is read with its subfolders, as `qvxconvert -r` reads it. The page
// may ask for nothing but its own files.
//
// node tests/web/page_test.mjs file|server WEB_FOLDER WORK_FOLDER

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    catchDownloads,
    checkZip,
    freshFolder,
    launchBrowser,
    listing,
    nativeTool,
    pageUrlOf,
    recordRequests,
    run,
    serveFolder,
    testArguments,
    waitUntilReady,
    writeSampleInputs,
} from "./browser.mjs";

const [via, webFolder, workFolder] = testArguments(
    "page_test.mjs file|server WEB_FOLDER WORK_FOLDER", 3, ([via]) => ["file", "server"].includes(via));
const tally = new Tally();
const work = freshFolder(workFolder);
const inputs = freshFolder(join(work, "inputs"));

// The inputs, and what qvxconvert makes of them in the order the page takes
// them: one choice of files, sorted by name, then the first bank again.
writeSampleInputs(inputs, join(work, "corpus"));
const firstChoice = ["demo.fxb", "notes.txt", "Bässe.fxb", "tag-FBCh.fxb", "variant-1.fxp", "wild.fxb"];
const runOrder = ["Bässe.fxb", "demo.fxb", "tag-FBCh.fxb", "variant-1.fxp", "wild.fxb", "demo.fxb"];

function nativeRun(folder, options) {
    const result = run("sh", ["-c", `"$0" "$@" 2>&1 || true`, nativeTool("qvxconvert"), ...options, "-o", folder,
        ...runOrder], { cwd: inputs });
    return result;
}
const nativeMessages = nativeRun(join(work, "native-flat"), []);
nativeRun(join(work, "native-per-bank"), ["--per-bank"]);
const refusal = /tag-FBCh\.fxb: (.*)/.exec(nativeMessages)[1];
// A folder to drop, with a subfolder and a file that is no bank, and a
// bank beside it.
const dropped = freshFolder(join(work, "dropped"));
mkdirSync(join(dropped, "Banks/Sub"), { recursive: true });
copyFileSync(join(inputs, "demo.fxb"), join(dropped, "Banks/demo.fxb"));
copyFileSync(join(inputs, "variant-1.fxp"), join(dropped, "Banks/Sub/variant-1.fxp"));
writeFileSync(join(dropped, "Banks/readme.txt"), "not a bank\n");
copyFileSync(join(inputs, "wild.fxb"), join(dropped, "wild.fxb"));
run(nativeTool("qvxconvert"), ["-q", "-r", "-o", join(work, "native-dropped"), "Banks", "wild.fxb"], { cwd: dropped });

const listings = {
    flat: listing(runOrder, [], inputs),
    perBank: listing(runOrder, ["--per-bank"], inputs),
};

const browser = await launchBrowser();
const server = via === "server" ? await serveFolder(webFolder) : null;
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    const requests = recordRequests(page);
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    if (via === "server") {
        // Where the browser would ask the user for a folder, the origin's own
        // private folder stands in.
        await page.evaluateOnNewDocument(() => {
            window.showDirectoryPicker = async () => {
                const root = await navigator.storage.getDirectory();
                return root.getDirectoryHandle("chosen", { create: true });
            };
        });
    }
    const pageUrl = via === "server" ? server.url : pageUrlOf(webFolder);
    await page.goto(pageUrl);
    await waitUntilReady(page);
    const defaultProductId = await page.$eval("#product-id", (input) => input.value);

    const fileInput = await page.$("#file-input");
    await fileInput.uploadFile(...firstChoice.map((name) => join(inputs, name)));
    await page.waitForFunction(() => document.querySelectorAll("#input-rows tr.input").length === 6);
    await fileInput.uploadFile(join(inputs, "demo.fxb"));
    await page.waitForFunction(() => !document.querySelector("tr.reading") &&
        document.querySelectorAll("#input-rows tr.input").length === 7);

    const tableRows = () => page.$$eval("#input-rows tr.input", (trs) => trs.map((tr) => ({
        number: tr.querySelector(".number").textContent,
        file: tr.querySelector(".file").textContent,
        kind: tr.querySelector(".kind").textContent,
        count: tr.querySelector(".count").textContent,
        status: tr.querySelector(".status").textContent,
    })));
    tally.equal(await tableRows(), [
        { number: "1", file: "Bässe.fxb", kind: "bank", count: "128", status: "ready" },
        { number: "2", file: "demo.fxb", kind: "bank", count: "128", status: "ready" },
        { number: "3", file: "tag-FBCh.fxb", kind: "—", count: "—", status: `refused: ${refusal}` },
        { number: "4", file: "variant-1.fxp", kind: "program", count: "1", status: "ready" },
        { number: "5", file: "wild.fxb", kind: "bank", count: "128", status: "ready" },
        { number: "6", file: "notes.txt", kind: "—", count: "—", status: "skipped: not a .fxb or .fxp file" },
        { number: "7", file: "demo.fxb", kind: "—", count: "—", status: "duplicate of row 2: converted once" },
    ], "the table lists each file with its kind, programs and status, the refusal with qvxconvert's reason");

    // By keyboard alone: Tab reaches every control in reading order, Enter
    // opens a bank, Space sets an option; and every control has a name.
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    const reached = [];
    for (let i = 0; i < 24; ++i) {
        await page.keyboard.press("Tab");
        reached.push(await page.evaluate(() => {
            const element = document.activeElement;
            return element.id || element.textContent.trim().slice(0, 20);
        }));
    }
    const order = ["choose-files", "choose-folder", "per-bank", "Advanced", "convert", "Bässe.fxb", "Remove",
        "demo.fxb", "variant-1.fxp", "wild.fxb", "clear"];
    tally.check(order.every((name, i) => reached.indexOf(name) > (i ? reached.indexOf(order[i - 1]) : -1)),
        "Tab reaches the file choosers, the options, Convert, each bank and its Remove button in reading order",
        reached.join(", "));
    await page.focus("button.disclosure");
    await page.keyboard.press("Enter");
    const opened = await page.$eval("button.disclosure", (button) => button.getAttribute("aria-expanded"));
    await page.keyboard.press("Enter");
    await page.focus("#per-bank");
    await page.keyboard.press("Space");
    const checked = await page.$eval("#per-bank", (box) => box.checked);
    await page.keyboard.press("Space");
    tally.equal([opened, checked], ["true", true], "Enter opens a bank, Space sets an option");
    const unnamed = [];
    const visit = (node) => {
        if (["button", "checkbox", "textbox", "table", "link"].includes(node.role) && !node.name) unnamed.push(node.role);
        for (const child of node.children || []) visit(child);
    };
    visit(await page.accessibility.snapshot());
    tally.equal(unnamed, [], "every control and table has a name for screen readers");

    // Every bank opened: its programs as qvxconvert lists them.
    for (const button of await page.$$("button.disclosure")) await button.click();
    const programTables = () => page.$$eval("tr.programs", (trs) => trs.map((tr) =>
        Array.from(tr.querySelectorAll(":scope table > tbody > tr"), (line) => ({
            program: line.children[0].textContent,
            name: line.children[1].textContent,
            version: line.children[2].textContent,
            patch: line.children[3].textContent,
        }))));
    const expectedPrograms = (layout) => ["Bässe.fxb", "demo.fxb", "variant-1.fxp", "wild.fxb"].map((file) =>
        listings[layout].get(file));
    tally.equal(await programTables(), expectedPrograms("flat"),
        "each program's number, stored name, version and patch file are those qvxconvert -l gives");

    async function convertAndCompare(layout, nativeFolder) {
        await page.click("#convert");
        const download = await downloads.next();
        tally.equal([download.state, download.name], ["completed", "patches.zip"], `${layout}: patches.zip downloaded`);
        const check = checkZip(download.path, "--same-as", nativeFolder);
        tally.check(check.ok, `${layout}: every file of the zip is the file qvxconvert writes, and no other`,
            check.output);
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    }
    await convertAndCompare("flat", join(work, "native-flat"));
    tally.equal((await tableRows()).map((row) => row.status.split(/[: ]/)[0]),
        ["converted", "converted", "refused", "converted", "converted", "skipped", "duplicate"],
        "after the conversion each input is converted, refused, skipped or a duplicate");

    await page.click("#per-bank");
    tally.equal(await programTables(), expectedPrograms("perBank"),
        "with one folder per bank the table shows the patch files in their bank folders");
    await convertAndCompare("per bank", join(work, "native-per-bank"));

    // The product id is checked as the command line checks it.
    await page.click("details summary");
    await page.click("#product-id", { clickCount: 3 });
    await page.keyboard.type('com.example"Device');
    await page.waitForFunction(() => document.querySelector("#convert").disabled);
    tally.check(/letters, digits/.test(await page.$eval("#product-id-error", (e) => e.textContent)),
        "a product id that qvxconvert refuses is refused, and Convert waits for a valid one");
    await page.click("#product-id", { clickCount: 3 });
    await page.keyboard.type("org.example.Device");
    await page.waitForFunction(() => !document.querySelector("#convert").disabled);

    if (via === "server") {
        // Save into a folder: the files written directly, here with the
        // other product id, as qvxconvert writes them.
        const nativeFolder = join(work, "native-product-id");
        nativeRun(nativeFolder, ["--per-bank", "--product-id", "org.example.Device"]);
        await page.click("#save-folder");
        await page.waitForFunction(() => /written into the folder/.test(document.querySelector("#status").textContent),
            { timeout: 120000 });
        const saved = await page.evaluate(async () => {
            const files = {};
            async function walk(folder, prefix) {
                for await (const [name, handle] of folder.entries()) {
                    const path = prefix ? `${prefix}/${name}` : name;
                    if (handle.kind === "directory") await walk(handle, path);
                    else files[path] = await (await handle.getFile()).text();
                }
            }
            const root = await navigator.storage.getDirectory();
            await walk(await root.getDirectoryHandle("chosen"), "");
            return files;
        });
        const expected = Object.fromEntries(
            run("sh", ["-c", "cd \"$0\" && find . -type f | sed 's|^./||' | sort", nativeFolder]).trim().split("\n")
                .map((path) => [path, readFileSync(join(nativeFolder, path), "latin1")]));
        const savedPaths = Object.keys(saved).sort();
        tally.equal(savedPaths, Object.keys(expected).sort(), "Save into a folder writes qvxconvert's files");
        tally.check(savedPaths.every((path) => saved[path] === expected[path]),
            "and each saved file has qvxconvert's bytes");

        // One bank alone gives a zip named after it.
        await page.click("#clear");
        await fileInput.uploadFile(join(inputs, "demo.fxb"));
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
        await page.click("#convert");
        const single = await downloads.next();
        tally.equal(single.name, "demo.zip", "the zip of a single bank is named after it");
        const check = checkZip(single.path, "--entries", "128");
        tally.check(check.ok, "and holds its 128 patches", check.output);
    }

    // Dropped: a folder and a file, as the browser hands them to the page.
    await page.click("#clear");
    await page.$eval("#drop-zone", (zone) => zone.scrollIntoView());
    const zone = await (await page.$("#drop-zone")).boundingBox();
    const at = { x: zone.x + 10, y: zone.y + 10 };
    const data = { items: [], files: [join(dropped, "Banks"), join(dropped, "wild.fxb")], dragOperationsMask: 1 };
    const input = await page.createCDPSession();
    for (const type of ["dragEnter", "dragOver", "drop"]) {
        await input.send("Input.dispatchDragEvent", { type, ...at, data });
    }
    await page.waitForFunction(() => document.querySelectorAll("#input-rows tr.input").length === 4 &&
        !document.querySelector("tr.reading"));
    tally.equal((await tableRows()).map((row) => [row.file, row.status]), [
        ["Banks/demo.fxb", "ready"],  // letters ignoring case: "demo.fxb" before "Sub"
        ["Banks/Sub/variant-1.fxp", "ready"],
        ["wild.fxb", "ready"],
        ["Banks/readme.txt", "skipped: not a .fxb or .fxp file"],
    ], "a dropped folder is read with its subfolders, in the order qvxconvert -r takes it");
    await page.click("#per-bank");  // back to flat
    await page.click("#product-id", { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await page.keyboard.type(defaultProductId);
    await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    await page.click("#convert");
    const fromDrop = await downloads.next();
    const dropCheck = checkZip(fromDrop.path, "--same-as", join(work, "native-dropped"));
    tally.check(dropCheck.ok, "and converted into the files qvxconvert -r writes", dropCheck.output);

    tally.equal(errors, [], "the page reports no script errors");
    const own = via === "server"
        ? (url) => url.startsWith(server.url)
        : (url) => url.startsWith(pageUrl.replace(/index\.html$/, ""));
    const foreign = requests.filter((url) => !own(url) && !url.startsWith("blob:") && !url.startsWith("data:"));
    tally.equal(foreign, [], `the page asked for nothing but its own files (${requests.length} requests)`);
    if (server) {
        // The service worker keeps the page's own files, the app's manifest
        // and icons.
        tally.equal([...new Set(server.requests)].sort(), ["/", "/icon-192.png", "/icon-512.png", "/index.html",
            "/manifest.webmanifest", "/page.js", "/style.css", "/sw.js"],
        "the server was asked for the page's own files only");
    }
} finally {
    if (server) server.close();
    await browser.close();
}
tally.finish();
