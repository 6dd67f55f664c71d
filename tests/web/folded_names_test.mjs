// Banks whose names Windows and macOS take for one (É and é, é composed and
// decomposed, ß and SS, Cyrillic case), and banks named in other scripts,
// chosen on the page with one folder per bank: the zip holds a folder for
// each that no such file system merges with another, named by the bytes of
// the bank's name, and is the files qvxconvert writes for the same folder.
//
// node tests/web/folded_names_test.mjs WEB_FOLDER WORK_FOLDER

import { copyFileSync } from "node:fs";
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

const [webFolder, workFolder] = testArguments("folded_names_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const tally = new Tally();
const work = freshFolder(workFolder);
const banks = freshFolder(join(work, "banks"));

// Each bank's name, and its folder in the order qvxconvert takes the folder
// (by bytes where the names differ beyond ASCII case).
const composed = "Caf\u00e9";
const decomposed = "Cafe\u0301";
const names = {
    "\u00c9t\u00e9": "\u00c9t\u00e9",
    "\u00e9t\u00e9": "\u00e9t\u00e9 2",
    [decomposed]: decomposed,
    [composed]: `${composed} 2`,
    STRASSE: "STRASSE",
    "Stra\u00dfe": "Stra\u00dfe 2",
    "\u0411\u0410\u0421": "\u0411\u0410\u0421",
    "\u0411\u0430\u0441": "\u0411\u0430\u0441 2",
    Ete: "Ete",
    // Other scripts, and a character beyond the BMP, as they are.
    "\u039c\u03c0\u03ac\u03c3\u03bf": "\u039c\u03c0\u03ac\u03c3\u03bf",
    "\u4f4e\u97f3 \u30d9\u30fc\u30b9": "\u4f4e\u97f3 \u30d9\u30fc\u30b9",
    "\u0628\u0627\u0633": "\u0628\u0627\u0633",
    "\u{1f3b8} Bass": "\u{1f3b8} Bass",
};
run(nativeTool("make_demo_bank"), [join(work, "demo.fxb")]);
for (const name of Object.keys(names)) copyFileSync(join(work, "demo.fxb"), join(banks, `${name}.fxb`));
const native = join(work, "native");
run(nativeTool("qvxconvert"), ["-q", "--per-bank", "-o", native, "banks"], { cwd: work });

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    await page.goto(pageUrlOf(webFolder));
    await waitUntilReady(page);
    const fileInput = await page.$("#file-input");
    await fileInput.uploadFile(...Object.keys(names).map((name) => join(banks, `${name}.fxb`)));
    const count = Object.keys(names).length;
    await page.waitForFunction((count) => !document.querySelector("tr.reading") &&
        document.querySelectorAll("#input-rows tr.input").length === count, {}, count);
    await page.click("#per-bank");
    await page.click("#convert");
    const download = await downloads.next();
    tally.equal(download.state, "completed", "the zip is downloaded");

    const listed = run("python3", ["-c", "import sys, zipfile\n" +
        "print('\\n'.join(sorted({n.split('/')[0] for n in zipfile.ZipFile(sys.argv[1]).namelist()})))",
        download.path]).trim().split("\n");
    tally.equal(listed.sort(), Object.values(names).sort(),
        "each bank has a folder of its own, named by its bytes, the later of two alike with \" 2\"");
    const check = checkZip(download.path, "--same-as", native);
    tally.check(check.ok, "every file of the zip is the file qvxconvert --per-bank writes, and no other",
        check.output);
} finally {
    await browser.close();
}
tally.finish();
