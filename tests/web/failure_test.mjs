// A fault in the core fails its own input only: on the test build of the
// page (built with its test hooks), a fault planted on one chosen bank of
// three, while it is named or while it is converted, leaves that row
// refused with a reason, and the other two converted into a zip that holds
// what qvxconvert writes for them. A worker that stops, while naming or
// while converting, is reported: no row stays "reading", and the page says
// what the user has.
//
// node tests/web/failure_test.mjs TEST_PAGE_FOLDER WORK_FOLDER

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

const [testPage, workFolder] = testArguments("failure_test.mjs TEST_PAGE_FOLDER WORK_FOLDER", 2);
const tally = new Tally();
const work = freshFolder(workFolder);
run(nativeTool("make_demo_bank"), ["--library", "3", join(work, "library")]);
const banks = [1, 2, 3].map((b) => join(work, "library", `bank ${b}.fxb`));
run(nativeTool("qvxconvert"), ["-q", "-o", "native", "library/bank 1.fxb", "library/bank 3.fxb"], { cwd: work });

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const tableRows = () => page.$$eval("#input-rows tr.input", (trs) => trs.map((tr) =>
        [tr.querySelector(".file").textContent, tr.querySelector(".status").textContent]));
    const status = () => page.$eval("#status", (element) => element.textContent);
    const choose = async (failWhen) => {
        await page.goto(`${pageUrlOf(testPage)}?fail-on=${encodeURIComponent("bank 2.fxb")}&fail-when=${failWhen}`);
        await waitUntilReady(page);
        await (await page.$("#file-input")).uploadFile(...banks);
        await page.waitForFunction(() => document.querySelectorAll("#input-rows tr.input").length === 3 &&
            !document.querySelector("tr.reading"), { timeout: 30000 });
    };
    const planted = "the converter failed on it (planted fault on bank 2.fxb)";

    for (const [failWhen, when] of [["name", "while it is named"], ["convert", "while it is converted"]]) {
        await choose(failWhen);
        if (failWhen === "name") {
            tally.equal(await tableRows(), [
                ["bank 1.fxb", "ready"], ["bank 2.fxb", `refused: ${planted}`], ["bank 3.fxb", "ready"],
            ], `a fault ${when}: that row is refused with the reason, the others are read`);
        }
        await page.click("#convert");
        const download = await downloads.next();
        await page.waitForFunction(() => !document.querySelector("#convert").disabled, { timeout: 60000 });
        tally.equal(await tableRows(), [
            ["bank 1.fxb", "converted"], ["bank 2.fxb", `refused: ${planted}`], ["bank 3.fxb", "converted"],
        ], `a fault ${when}: that row is refused with the reason, the others are converted`);
        const check = checkZip(download.path, "--same-as", join(work, "native"));
        tally.check(check.ok, `a fault ${when}: the zip holds qvxconvert's files for the other two`, check.output);
        if (failWhen === "convert") {
            tally.check(/^256 patches converted into patches\.zip \(\d+\.\d MB\)\. 1 file was refused: see the list\.$/
                .test(await status()), "and the page says that one file was refused", await status());
        }
    }
    tally.equal(errors, [], "a planted fault is no script error of the page");

    await choose("stop-name");
    const stopped = await tableRows();
    tally.check(stopped.every(([, state]) => state !== "reading…") &&
        stopped.some(([, state]) => /^refused: not read: the page's converter stopped \(.*planted fault/.test(state)),
        "the worker stops while naming: no row stays reading, those not read say why", JSON.stringify(stopped));
    tally.check(/^The page's converter stopped .*: reload the page\.$/.test(await status()),
        "and the page says that it stopped and what to do", await status());
    tally.check(await page.$eval("#convert", (button) => button.disabled), "and Convert is off");

    await choose("stop-convert");
    await page.click("#convert");
    await page.waitForFunction(() => /failed/.test(document.querySelector("#status").textContent), { timeout: 30000 });
    tally.check(/^The conversion failed \(the page's converter stopped .*\): no zip was offered; nothing was downloaded\. Reload the page to convert again\.$/
        .test(await status()), "the worker stops while converting: the page says what the user has", await status());
    const after = await tableRows();
    tally.check(after.every(([, state]) => state === "ready"), "and no row says converted or reading",
        JSON.stringify(after));
} finally {
    await browser.close();
}
tally.finish();
