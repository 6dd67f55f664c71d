// How the page delivers what it converts, in headless Chromium from a local
// server (the origin's private file system stands in for the files and
// folders a user would pick):
// - a library larger than a zip may be, lowered here by the page's
//   part-limit setting, comes as three zips, the first downloaded at once and
//   each other with a click of its own, each complete by itself and below
//   the limit; unpacked together they are qvxconvert's files, flat and per
//   bank, and a bank's folder is never split between two of them;
// - "Save as one zip…" streams one zip of any size into the chosen file;
// - a save into a folder, cancelled, says how many patches the folder holds;
// - two banks of one name, size and time from two folders are both
//   converted; the same file again is a duplicate;
// - a bank of another layout shows qvxconvert's warning in its row and in
//   the summary;
// - the visible sentences, whole, and no sideways scroll at 1280 and 390 px
//   with a 200-character file name;
// - opened from disk, where the zips wait in memory, a library whose zips
//   pass what the browser holds (lowered by the blob-budget setting) arrives
//   whole through Convert, a zip a click, the next one made once the last is
//   taken, and the page never holds more than the budget.
//
// node tests/web/delivery_test.mjs WEB_FOLDER WORK_FOLDER

import { copyFileSync, mkdirSync, readFileSync, statSync, utimesSync, writeFileSync } from "node:fs";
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
    serveFolder,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, workFolder] = testArguments("delivery_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const kBanks = 20;
const tally = new Tally();
const work = freshFolder(workFolder);
const qvxconvert = nativeTool("qvxconvert");

// qvxconvert's messages and exit status, whatever the status.
function nativeRun(args, cwd = work) {
    return run("sh", ["-c", `"$0" "$@" 2>&1; echo "exit $?"`, qvxconvert, ...args], { cwd });
}

run(nativeTool("make_demo_bank"), ["--library", String(kBanks), join(work, "library")]);
nativeRun(["-q", "-o", "native-flat", "library"]);
nativeRun(["-q", "--per-bank", "-o", "native-per-bank", "library"]);

// Two banks named alike in two folders, of one size and one time, and
// different bytes.
const lookAlikes = freshFolder(join(work, "look-alikes"));
const corpus = freshFolder(join(work, "corpus"));
run(nativeTool("make_fuzz_corpus"), [corpus]);
for (const [folder, source] of [["A", join(work, "library/bank 1.fxb")], ["B", join(corpus, "wild.fxb")]]) {
    mkdirSync(join(lookAlikes, folder));
    copyFileSync(source, join(lookAlikes, folder, "My Bank.fxb"));
    utimesSync(join(lookAlikes, folder, "My Bank.fxb"), 1700000000, 1700000000);
}
tally.equal(statSync(join(lookAlikes, "A/My Bank.fxb")).size, statSync(join(lookAlikes, "B/My Bank.fxb")).size,
    "the look-alike banks have one size");
nativeRun(["-q", "-r", "-o", join(work, "native-look-alikes"), "A", "B"], lookAlikes);

// A bank whose header says 64 programs of 100 parameters.
const odd = join(work, "odd layout.fxb");
const oddBytes = readFileSync(join(work, "library/bank 2.fxb"));
oddBytes.writeInt32BE(64, 24);
oddBytes.writeInt32BE(100, 156 + 24);
writeFileSync(odd, oddBytes);
const warning = /odd layout\.fxb: (.*)/.exec(nativeRun(["-l", odd]))[1];

// A bank with a 200-character name.
const longName = `${"Long".repeat(49)}.fxb`;
copyFileSync(join(work, "library/bank 3.fxb"), join(work, longName));

const browser = await launchBrowser();
const server = await serveFolder(webFolder);
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    // The pickers hand out files and folders of the origin's private file
    // system.
    await page.evaluateOnNewDocument(() => {
        window.showSaveFilePicker = async ({ suggestedName }) => {
            const root = await navigator.storage.getDirectory();
            return root.getFileHandle(suggestedName, { create: true });
        };
        window.showDirectoryPicker = async () => {
            const root = await navigator.storage.getDirectory();
            return root.getDirectoryHandle("chosen", { create: true });
        };
    });
    const text = (selector) => page.$eval(selector, (element) => element.innerText.replace(/\s+/g, " ").trim());
    const idle = () => page.waitForFunction(() => !document.querySelector("#convert").disabled, { timeout: 120000 });
    const chooseFolder = async (folder, rows) => {
        await (await page.$("#folder-input")).uploadFile(folder);
        await page.waitForFunction((count) => document.querySelectorAll("#input-rows tr.input").length === count &&
            !document.querySelector("tr.reading"), { timeout: 60000 }, rows);
    };
    const chooseFiles = async (files, rows) => {
        await (await page.$("#file-input")).uploadFile(...files);
        await page.waitForFunction((count) => document.querySelectorAll("#input-rows tr.input").length === count &&
            !document.querySelector("tr.reading"), { timeout: 60000 }, rows);
    };
    const open = async (query = "", from = server.url) => {
        await page.goto(`${from}${query}`);
        await waitUntilReady(page);
    };
    // Convert, and a click on each zip offered until the run has ended: the
    // zips downloaded, in order.
    const partNumber = (name) => Number(/\(part (\d+)\)/.exec(name)?.[1] || 0);
    const convertInParts = async () => {
        await page.click("#convert");
        let clicks = 0;
        for (;;) {
            const state = await (await page.waitForFunction(() => {
                if (document.querySelector("#downloads button")) return "offered";
                const ended = !document.querySelector("#convert").disabled;
                return ended && document.querySelector("#status").dataset.parts ? "ended" : false;
            }, { timeout: 120000 })).jsonValue();
            if (state === "ended") break;
            await page.click("#downloads button");
            ++clicks;
        }
        const count = Number(await page.$eval("#status", (status) => status.dataset.parts));
        const parts = [];
        for (let i = 0; i < count; ++i) parts.push(await downloads.next());
        return { clicks, parts: parts.sort((a, b) => partNumber(a.name) - partNumber(b.name)) };
    };
    const sizeText = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

    // The library as one zip first: its size decides a limit that makes
    // three parts.
    await open();
    tally.equal(await text("#choose-heading"), "Choose your banks and programs",
        "the first step is named in plain words");
    await chooseFolder(join(work, "library"), kBanks);
    await page.click("#convert");
    const whole = await downloads.next();
    await idle();
    tally.equal([whole.state, whole.name], ["completed", "patches.zip"], "a small library comes as one patches.zip");
    const zipBytes = Number(await page.$eval("#status", (status) => status.dataset.zipBytes));
    tally.check(new RegExp(`^${kBanks * 128} patches converted into patches\\.zip \\(\\d+\\.\\d MB\\)\\.$`)
        .test(await text("#status")), "and the page says so", await text("#status"));
    tally.equal(await text("#summary"), `${kBanks} files converted, ${kBanks * 128} patches`,
        "the summary counts the files converted");

    const limit = Math.floor(zipBytes * 0.4);
    await open(`?part-limit=${limit}`);
    for (const [layout, nativeFolder, perBank] of [["flat", "native-flat", false],
        ["per bank", "native-per-bank", true]]) {
        if (perBank) await page.click("#per-bank");
        else await chooseFolder(join(work, "library"), kBanks);
        const { clicks, parts } = await convertInParts();
        tally.equal([clicks, ...parts.map((part) => [part.state, part.name])],
            [2, ...[1, 2, 3].map((n) => ["completed", `patches (part ${n}).zip`])],
            `${layout}: three zips downloaded, the first at once and the others with a click each`);
        const sizes = parts.map((part) => statSync(part.path).size);
        tally.check(sizes.every((size) => size <= limit), `${layout}: each below the limit of ${limit} bytes`,
            sizes.join(", "));
        const each = parts.map((part) => checkZip(part.path));
        tally.check(each.every((check) => check.ok), `${layout}: each read by Python's zipfile by itself`,
            each.map((check) => check.output).join("\n"));
        const together = checkZip(...parts.map((part) => part.path), "--same-as", join(work, nativeFolder),
            ...(perBank ? ["--whole-folders"] : []));
        tally.check(together.ok, `${layout}: together they are qvxconvert's files` +
            (perBank ? ", each bank's folder in one zip" : ""), together.output);
        const listed = await page.$$eval("#downloads li", (items) => items.map((item) => ({
            name: item.querySelector("a").getAttribute("download"),
            text: item.textContent,
        })));
        tally.check(listed.length === 3 && listed.every((item, i) => item.name === parts[i].name &&
            item.text === `${parts[i].name} (${sizeText(sizes[i])}, ` +
                `${checkZip(parts[i].path).output.split(" ")[0]} patches) – downloaded`),
            `${layout}: the page lists every zip with its size as the browser shows it, and a link`,
            JSON.stringify(listed));
        const total = sizes.reduce((sum, size) => sum + size, 0);
        tally.equal(await text("#status"), `${kBanks * 128} patches converted into 3 zips (${sizeText(total)} ` +
            "in all), each complete by itself, all downloaded.", `${layout}: the page says what the zips hold`);
        tally.check(/^The 3 zips are in your browser’s downloads\. Unpack them all into one folder/
            .test(await text("#next-steps")), `${layout}: and where they are, and what comes next`,
        await text("#next-steps"));
    }

    // Save as one zip: one file, whatever the limit, streamed into it.
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#save-zip");
    await page.waitForFunction(() =>
        /converted into|failed|Cancelled/.test(document.querySelector("#status").textContent),
        { timeout: 120000 });
    const saved = join(work, "saved.zip");
    const base64 = await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const file = await (await root.getFileHandle("patches.zip")).getFile();
        const bytes = new Uint8Array(await file.arrayBuffer());
        let binary = "";
        for (let at = 0; at < bytes.length; at += 0x8000) {
            binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        return btoa(binary);
    });
    writeFileSync(saved, Buffer.from(base64, "base64"));
    tally.check(new RegExp(`^${kBanks * 128} patches converted into patches\\.zip \\(\\d+\\.\\d MB\\)\\.$`)
        .test(await text("#status")), "Save as one zip says what it saved", await text("#status"));
    tally.check(statSync(saved).size > limit, "the saved zip is one, larger than the part limit");
    const one = checkZip(saved, "--same-as", join(work, "native-per-bank"));
    tally.check(one.ok, "and holds qvxconvert's files", one.output);

    // Save into a folder, cancelled: the page says how many patches the
    // folder holds, and calls nothing converted.
    await page.click("#save-folder");
    await page.waitForFunction(() => / [1-9]\d* of \d+ patches/.test(document.querySelector("#status").textContent),
        { timeout: 60000 });
    await page.click("#cancel");
    await idle();
    const cancelled = await text("#status");
    const inFolder = await page.evaluate(async () => {
        let count = 0;
        const walk = async (folder) => {
            for await (const handle of folder.values()) {
                if (handle.kind === "directory") await walk(handle);
                else ++count;
            }
        };
        await walk(await (await navigator.storage.getDirectory()).getDirectoryHandle("chosen"));
        return count;
    });
    tally.equal(cancelled, `Cancelled: ${inFolder} of ${kBanks * 128} patches are in the folder chosen; the other ` +
        `${kBanks * 128 - inFolder} are missing (convert again into the folder to write them all).`,
        "a cancelled save into a folder says how many patches the folder holds");
    tally.check(inFolder > 0 && inFolder < kBanks * 128, `and it holds some, not all (${inFolder})`);
    tally.equal(await text("#summary"), `${kBanks} files to convert, ${kBanks * 128} patches`,
        "no file is called converted");

    // Look-alikes, and one of them again on its own.
    await open();
    await chooseFolder(lookAlikes, 2);
    await chooseFiles([join(lookAlikes, "A/My Bank.fxb")], 3);
    const statuses = await page.$$eval("#input-rows tr.input", (trs) => trs.map((tr) => [
        tr.querySelector(".file").textContent, tr.querySelector(".status").textContent]));
    tally.equal(statuses, [
        ["look-alikes/A/My Bank.fxb", "ready"],
        ["look-alikes/B/My Bank.fxb", "ready"],
        ["My Bank.fxb", "duplicate of row 1: converted once"],
    ], "two banks of one name, size and time are two banks; the same file again is a duplicate");
    await page.click("#convert");
    const lookAlikeZip = await downloads.next();
    await idle();
    const lookAlikeCheck = checkZip(lookAlikeZip.path, "--same-as", join(work, "native-look-alikes"));
    tally.check(lookAlikeCheck.ok, "both are converted, as qvxconvert converts them", lookAlikeCheck.output);

    // Removing one row: the others stay, in their order.
    await page.click("#input-rows tr.input:nth-child(2) button.remove");
    await page.waitForFunction(() => document.querySelectorAll("#input-rows tr.input").length === 2 &&
        !document.querySelector("tr.reading"));
    tally.equal(await page.$$eval("#input-rows tr.input .file", (cells) => cells.map((c) => c.textContent)),
        ["look-alikes/A/My Bank.fxb", "My Bank.fxb"], "Remove takes one row away");
    tally.equal(await text("#status"), "Removed look-alikes/B/My Bank.fxb.", "and says which");

    // The warning, in the row and in the summary.
    await page.click("#clear");
    await chooseFiles([odd], 1);
    tally.equal(await text("#input-rows tr.input .status"), `ready warning: ${warning}`,
        "a bank of another layout shows qvxconvert's warning in its row");
    tally.equal(await text("#summary"), "1 file to convert, 128 patches, 1 with a warning",
        "the summary counts it");
    tally.equal(await text("#warnings"), `odd layout.fxb: ${warning}`, "and lists the warning");

    // The product id's rule, whole.
    await page.click("details summary");
    await page.click("#product-id", { clickCount: 3 });
    await page.keyboard.type("device");
    await page.waitForFunction(() => document.querySelector("#convert").disabled);
    tally.equal(await text("#product-id-error"),
        "The device product id must be a reverse-domain name such as com.example.Device (two or more parts " +
        "joined by dots, made of letters, digits, '-' and '_').", "the product id's rule is one whole sentence");

    // A 200-character name in an opened bank, with its folder in the patch
    // files, at a desktop's and a phone's width.
    await open();
    await chooseFiles([join(work, longName)], 1);
    await page.click("#per-bank");
    await page.click("button.disclosure");
    await page.click("#convert");
    await downloads.next();
    await idle();
    for (const width of [1280, 390]) {
        await page.setViewport({ width, height: 900 });
        const fits = await page.evaluate(() => {
            const frame = document.querySelector(".table-frame");
            const broken = Array.from(document.querySelectorAll(".status-word"), (element) => {
                // Each word of a status on one line.
                const range = document.createRange();
                const node = element.firstChild;
                const words = [];
                for (const match of node.textContent.matchAll(/\S+/g)) {
                    range.setStart(node, match.index);
                    range.setEnd(node, match.index + match[0].length);
                    if (range.getClientRects().length !== 1) words.push(match[0]);
                }
                return words;
            }).flat();
            return {
                page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
                table: frame.scrollWidth - frame.clientWidth,
                programs: Array.from(document.querySelectorAll(".program-frame"),
                    (element) => element.scrollWidth - element.clientWidth),
                broken,
            };
        });
        tally.equal(fits, { page: 0, table: 0, programs: [0], broken: [] },
            `${width} px wide: nothing scrolls sideways, and no status word breaks`);
    }

    // Opened from disk, past the memory the zips may take there: the parts
    // come one at a time, each made once the last one is taken.
    const budget = Math.floor(zipBytes / 2);
    await open(`?blob-budget=${budget}`, pageUrlOf(webFolder));
    await chooseFolder(join(work, "library"), kBanks);
    const fromDisk = await convertInParts();
    const held = Number(await page.$eval("#status", (status) => status.dataset.heldPeak));
    tally.check(fromDisk.parts.length >= 4 && fromDisk.clicks === fromDisk.parts.length - 1 &&
        fromDisk.parts.every((part) => part.state === "completed"),
    "opened from disk, a library past what the browser holds there arrives through Convert, a zip a click",
    fromDisk.parts.map((part) => part.name).join(", "));
    const wholeFromDisk = checkZip(...fromDisk.parts.map((part) => part.path), "--same-as", join(work, "native-flat"));
    tally.check(wholeFromDisk.ok, "every patch arrived, and they are qvxconvert's files", wholeFromDisk.output);
    tally.check(held > 0 && held <= budget, `and the page never held more than the budget (${held} of ${budget} bytes)`);
    tally.equal(await text("#summary"), `${kBanks} files converted, ${kBanks * 128} patches`,
        "and every file is called converted");

    tally.equal(errors, [], "the page reports no script errors");
} finally {
    server.close();
    await browser.close();
}
tally.finish();
