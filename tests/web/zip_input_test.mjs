// Zip archives on the page, read by the core's zip reader in the worker: a
// sound pack as a zip and as a ZIP64 zip gives the files that qvxconvert
// writes for the unpacked folder, flat and with one folder per bank; the
// table lists the entries in qvxconvert's order and names the entries left
// out; the same zip chosen twice is converted once. The hostile archives: a
// damaged one refused with qvxconvert's reason, an encrypted entry refused
// with its reason, a zip bomb converted with the page's memory bounded. A
// pack of one bank and hundreds of other files shows them as one line.
//
// node tests/web/zip_input_test.mjs WEB_FOLDER WORK_FOLDER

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

const [webFolder, workFolder] = testArguments("zip_input_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const tally = new Tally();
const work = freshFolder(workFolder);
run(nativeTool("make_test_pack"), [work]);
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

// One bank and 450 small files that are no banks.
run("python3", ["-c", `
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "Banks/Growl.fxb")
    for i in range(450):
        z.writestr(f"Samples/sample {i}.wav", b"RIFF")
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
    // folded line with their count, opened on demand a page at a time.
    await page.click("#clear");
    await fileInput.uploadFile(join(work, "many.zip"));
    await settled(1);
    const folded = () => page.$$eval("#input-rows tr.folded button", (buttons) => buttons.map((button) =>
        [button.textContent, button.getAttribute("aria-expanded")]));
    tally.equal(await folded(), [["450 entries of many.zip skipped: not a bank or program file", "false"]],
        "the entries a large pack leaves out are one line with their count");
    await page.click("#input-rows tr.folded button");
    tally.equal([await folded(), await page.$$eval("tr.input.skipped", (trs) => trs.length),
        await page.$eval("tr.folded-more button", (button) => button.textContent)],
    [[["450 entries of many.zip skipped: not a bank or program file", "true"]], 200, "Show 200 more of 250"],
    "opened, it shows the first 200 of them, and a button for more");
    tally.equal(await page.$eval("#summary", (summary) => summary.textContent),
        "1 file to convert, 128 patches, 450 skipped", "the summary counts every one of them");
    await page.click("#convert");
    const manyZip = await downloads.next();
    const many = checkZip(manyZip.path, "--entries", "128");
    tally.check(many.ok, "and the pack's bank is converted", many.output);

    tally.equal(errors, [], "the page reports no script errors");
} finally {
    await browser.close();
}
tally.finish();
