// Zip archives on the page, read by the core's zip reader in the worker: a
// sound pack as a zip and as a ZIP64 zip gives the files that qvxconvert
// writes for the unpacked folder, flat and with one folder per bank; the
// table lists the entries in qvxconvert's order and names the entries left
// out; the same zip chosen twice is converted once; a zip of 7-Zip's
// methods, one of Info-ZIP's names, and a Mac's zip and stick with its
// metadata left out, give the same files. The hostile archives: a
// damaged one refused with qvxconvert's reason, an encrypted entry refused
// with its reason, a zip bomb converted with the page's memory bounded. A
// pack of one bank and hundreds of other files shows them as one line.
//
// node tests/web/zip_input_test.mjs WEB_FOLDER WORK_FOLDER

import { copyFileSync, mkdirSync } from "node:fs";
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
    sourceRoot,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, workFolder] = testArguments("zip_input_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const tally = new Tally();
const work = freshFolder(workFolder);
run(nativeTool("make_test_pack"), [work]);
run("sh", [join(sourceRoot, "tests/lib/tool_packs.sh"), work]);
mkdirSync(join(work, "named-so"));
copyFileSync(join(work, "pack", "Basses", "Growl.fxb"), join(work, "named-so", "._Growl.fxb"));
run(nativeTool("qvxconvert"), ["-q", "-r", "-o", "native-flat", "pack"], { cwd: work });
run(nativeTool("qvxconvert"), ["-q", "-r", "--per-bank", "-o", "native-per-bank", "pack"], { cwd: work });
// What qvxconvert says of an archive or of one entry of it (named as in its
// messages: the archive's path and the entry's), listing the archive.
const reasonOf = (zip) => {
    const archive = zip.replace(/(\.zip)\/.*$/, "$1");
    const result = run("sh", ["-c", `"$0" -l "$1" 2>&1 >/dev/null || true`, nativeTool("qvxconvert"), archive],
        { cwd: work });
    return new RegExp(`${zip.replace(/[.]/g, "\\.")}: (.*)`).exec(result)[1];
};

// One bank, 450 small files that are no banks, and a bank whose name would
// leave the archive.
run("python3", ["-c", `
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "Banks/Growl.fxb")
    for i in range(450):
        z.writestr(f"Samples/sample {i}.wav", b"RIFF")
    z.writestr(zipfile.ZipInfo("../Escape.fxb"), b"not read")
`, join(work, "pack/Basses/Growl.fxb"), join(work, "many.zip")]);

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(pageUrlOf(webFolder));
    await waitUntilReady(page);
    const fileInput = await page.$("#file-input");
    const tableRows = () => page.$$eval("#input-rows tr.input", (trs) => trs.map((tr) =>
        [tr.querySelector(".file").textContent, tr.querySelector(".status").textContent]));
    const settled = (count) => page.waitForFunction((n) => !document.querySelector("tr.reading") &&
        document.querySelectorAll("#input-rows tr.input").length === n, { timeout: 60000 }, count);
    async function convertAndCompare(what, nativeFolder) {
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
        await page.click("#convert");
        const download = await downloads.next();
        const check = checkZip(download.path, "--same-as", join(work, nativeFolder));
        tally.check(check.ok, `${what}: every file of the zip is the file qvxconvert writes for the unpacked folder`,
            check.output);
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    }

    await fileInput.uploadFile(join(work, "pack.zip"));
    await settled(9);
    await fileInput.uploadFile(join(work, "pack.zip"));
    await settled(18);
    const rows = await tableRows();
    tally.equal(rows.slice(0, 9), [
        ["pack.zip/Basses/Growl.fxb", "ready"],  // a dot before anything else
        ["pack.zip/Basses/Growl (copy).fxb", "ready"],
        ["pack.zip/Café/Crème.fxb", "ready"],
        ["pack.zip/Leads/bank 2.fxb", "ready"],
        ["pack.zip/Leads/bank 10.fxb", "ready"],
        ["pack.zip/Single.fxp", "ready"],
        ["pack.zip/Ωmega.FXB", "ready"],
        ["pack.zip/READ ME.txt", "skipped: not a bank or program file"],
        ["pack.zip/Extras/more.zip", "skipped: an archive inside an archive, which is not opened"],
    ], "a zip stands for its banks and program files in qvxconvert's order, and names the entries left out");
    tally.check(rows.slice(9, 16).every(([, status]) => /^duplicate of row \d+: converted once$/.test(status)),
        "the same zip chosen again is converted once", JSON.stringify(rows.slice(9)));
    await convertAndCompare("flat", "native-flat");

    await page.click("#clear");
    await fileInput.uploadFile(join(work, "pack64.zip"));
    await settled(9);
    await page.click("#per-bank");
    await convertAndCompare("ZIP64, one folder per bank", "native-per-bank");
    await page.click("#per-bank");

    // Every folder of the pack in another method: Deflate64, BZip2, LZMA
    // and Zstandard. A method that is not read says what to do.
    await page.click("#clear");
    await fileInput.uploadFile(join(work, "methods", "mixed.zip"));
    await settled(9);
    await convertAndCompare("7-Zip's methods", "native-flat");
    // Names in UTF-8 without the flag, as Info-ZIP's zip stores them on
    // Linux and macOS: as the unpacked folder has them, in the table and in
    // the folders of the banks.
    await page.click("#clear");
    await fileInput.uploadFile(join(work, "names", "Info-ZIP.zip"));
    await settled(9);
    tally.equal((await tableRows()).slice(0, 7).map(([file]) => file), [
        "Info-ZIP.zip/Basses/Growl.fxb",
        "Info-ZIP.zip/Basses/Growl (copy).fxb",
        "Info-ZIP.zip/Café/Crème.fxb",
        "Info-ZIP.zip/Leads/bank 2.fxb",
        "Info-ZIP.zip/Leads/bank 10.fxb",
        "Info-ZIP.zip/Single.fxp",
        "Info-ZIP.zip/Ωmega.FXB",
    ], "names stored in UTF-8 without the flag read as UTF-8");
    await page.click("#per-bank");
    await convertAndCompare("Info-ZIP's names, one folder per bank", "native-per-bank");
    await page.click("#per-bank");

    // A Mac's Archive Utility puts an AppleDouble file of every file under
    // __MACOSX/: each is left out as a Mac's metadata, and the rest gives
    // the unpacked folder's files.
    await page.click("#clear");
    await fileInput.uploadFile(join(work, "mac", "Archive-Utility.zip"));
    await settled(18);
    const macRows = (await tableRows()).filter(([file]) => file.includes("/__MACOSX/"));
    tally.check(macRows.length === 9 && macRows.every(([, status]) => status === "skipped: a Mac's metadata"),
        "a Mac's metadata is left out", JSON.stringify(macRows));
    await convertAndCompare("a Mac's zip", "native-flat");

    // A stick that a Mac wrote to, chosen as a folder: an AppleDouble file
    // beside every file, each left out as a Mac's metadata; a bank that is
    // only named as one is converted.
    await page.click("#clear");
    await (await page.$("#folder-input")).uploadFile(join(work, "mac", "stick"));
    await settled(18);
    const stickRows = await tableRows();
    const appleDoubles = stickRows.filter(([file]) => /(^|\/)\._[^/]*\.(fxb|fxp|FXB)$/.test(file));
    tally.check(appleDoubles.length === 7 && appleDoubles.every(([, status]) => status === "skipped: a Mac's metadata"),
        "a stick's AppleDouble files are left out as a Mac's metadata", JSON.stringify(stickRows));
    await convertAndCompare("a Mac's stick", "native-flat");
    await page.click("#clear");
    await (await page.$("#folder-input")).uploadFile(join(work, "named-so"));
    await settled(1);
    tally.equal(await tableRows(), [["named-so/._Growl.fxb", "ready"]], "a bank named as an AppleDouble file is read");

    await page.click("#clear");
    await fileInput.uploadFile(join(work, "methods", "PPMd.zip"));
    await settled(9);
    tally.equal((await tableRows()).find(([file]) => file === "PPMd.zip/Basses/Growl.fxb"),
        ["PPMd.zip/Basses/Growl.fxb", `refused: ${reasonOf("methods/PPMd.zip/Basses/Growl.fxb")}`],
        "an entry of a method that is not read is refused with qvxconvert's reason");

    await page.click("#clear");
    await fileInput.uploadFile(...["cut.zip", "encrypted.zip", "checksum.zip", "bomb.zip"].map((name) =>
        join(work, "hostile", name)));
    await settled(6);
    tally.equal(await tableRows(), [
        ["bomb.zip/after.fxb", "ready"],
        ["bomb.zip/bomb.fxb", "ready"],
        ["checksum.zip", `refused: ${reasonOf("hostile/checksum.zip")}`],
        ["cut.zip", `refused: ${reasonOf("hostile/cut.zip")}`],
        ["encrypted.zip/locked.fxb", `refused: ${reasonOf("hostile/encrypted.zip/locked.fxb")}`],
        ["encrypted.zip/open.fxb", "ready"],
    ], "damaged archives and an encrypted entry are refused with qvxconvert's reasons; the bomb's bank is read");
    await page.click("#convert");
    const download = await downloads.next();
    const check = checkZip(download.path, "--entries", String(3 * 128));
    tally.check(check.ok, "the banks of the bomb and beside the encrypted entry are converted", check.output);
    const memory = Number(await page.$eval("#status", (status) => status.dataset.wasmMemory));
    tally.check(memory <= 64 * 1024 * 1024,
        "the core's memory stays far below the 128 MB the bomb would inflate to", `${(memory / 1e6).toFixed(1)} MB`);
    // A pack of one bank and many other files: the other files as one
    // folded line with their count, opened on demand a page at a time; an
    // entry that the archive names as left out keeps its own row.
    await page.click("#clear");
    await fileInput.uploadFile(join(work, "many.zip"));
    await settled(2);
    const own = (await tableRows())[1];
    tally.check(own[0] === "many.zip/../Escape.fxb" && own[1].startsWith("skipped"),
        "an entry whose name would leave the zip is not folded away", JSON.stringify(own));
    const folded = () => page.$$eval("#input-rows tr.folded button", (buttons) => buttons.map((button) =>
        [button.textContent, button.getAttribute("aria-expanded")]));
    tally.equal(await folded(), [["450 entries of many.zip skipped: not a bank or program file", "false"]],
        "the entries a large pack leaves out are one line with their count");
    await page.click("#input-rows tr.folded button");
    tally.equal([await folded(), await page.$$eval("tr.input.skipped", (trs) => trs.filter((tr) =>
        tr.querySelector(".file").textContent.startsWith("many.zip/Samples/")).length),
        await page.$eval("tr.folded-more button", (button) => button.textContent)],
    [[["450 entries of many.zip skipped: not a bank or program file", "true"]], 200, "Show 200 more of 250"],
    "opened, it shows the first 200 of them, and a button for more");
    tally.equal(await page.$eval("#summary", (summary) => summary.textContent),
        "1 file to convert, 128 patches, 451 skipped", "the summary counts every one of them");
    await page.click("#convert");
    const manyZip = await downloads.next();
    const many = checkZip(manyZip.path, "--entries", "128");
    tally.check(many.ok, "and the pack's bank is converted", many.output);

    tally.equal(errors, [], "the page reports no script errors");
} finally {
    await browser.close();
}
tally.finish();
