// The page step by step as a musician meets it, measured in headless
// Chromium from disk:
// - a refused bank and a bank with a warning show the page's words and what
//   to do beside the exact reason;
// - Convert that cannot run says why beside it (an invalid product id with
//   Advanced folded), and the product id can be set back to its default;
// - while converting, every count that the status says is the table's at
//   that moment, and the tab's title shows the progress, then that it is
//   done; focus is then on the result, not on the page itself;
// - after Remove no zip, progress or "converted" of the earlier run is
//   left, and focus is on the row that took its place;
// - closing or reloading the tab asks first during a conversion only;
// - axe-core finds nothing, the stricter contrast level included, in the
//   dark and the light theme, at 1280 and at 390 px.
//
// node tests/web/musician_test.mjs WEB_FOLDER WORK_FOLDER

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

import {
    Tally,
    catchDownloads,
    freshFolder,
    launchBrowser,
    nativeTool,
    pageUrlOf,
    run,
    sourceRoot,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";
import { adviceFor } from "../../web/src/advice.js";

const [webFolder, workFolder] = testArguments("musician_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const kBanks = 40;
const tally = new Tally();
const work = freshFolder(workFolder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(kBanks), library]);
const corpus = freshFolder(join(work, "corpus"));
run(nativeTool("make_fuzz_corpus"), [corpus]);
const banks = Array.from({ length: kBanks }, (_, i) => join(library, `bank ${i + 1}.fxb`));
const cut = join(corpus, "bank-cut-416923.fxb");
const odd = join(corpus, "tag-FxCk.fxb");
const reasonOf = (file) => {
    const said = run("sh", ["-c", `"$0" -l "$1" 2>&1 >/dev/null || true`, nativeTool("qvxconvert"), file]);
    return /\.fxb: (.*)/.exec(said)[1];
};
const axeSource = readFileSync(createRequire(join(sourceRoot, "web/package.json")).resolve("axe-core/axe.min.js"), "utf8");

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const dialogs = [];
    page.on("dialog", async (dialog) => {
        dialogs.push(dialog.type());
        await dialog.dismiss();
    });
    const text = (selector) => page.$eval(selector, (element) => element.innerText.replace(/\s+/g, " ").trim());
    const open = async (query = "") => {
        await page.goto(`${pageUrlOf(webFolder)}${query}`);
        await waitUntilReady(page);
    };
    const chooseFiles = async (files) => {
        await (await page.$("#file-input")).uploadFile(...files);
        await page.waitForFunction((n) => document.querySelectorAll("#input-rows tr.input").length === n &&
            !document.querySelector("tr.reading"), { timeout: 60000 }, files.length);
    };
    // Asks the tab to reload, as closing it would: whether the browser asked
    // first (and was told to stay), or the page reloaded.
    const askToLeave = async () => {
        const before = dialogs.length;
        await page.click("h1");  // a page may ask only once it had a gesture
        const reloaded = page.waitForNavigation({ timeout: 5000 }).then(() => true, () => false);
        await page.evaluate(() => setTimeout(() => location.reload(), 0));
        const left = await reloaded;
        if (left) await waitUntilReady(page);
        return { asked: dialogs.length > before, left };
    };
    const axe = async (what) => {
        await page.evaluate(axeSource);
        const found = await page.evaluate(async () => {
            const result = await window.axe.run(document, {
                runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag2aaa", "wcag21a", "wcag21aa", "best-practice"] },
            });
            return result.violations.map((violation) =>
                `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).slice(0, 5).join(", ")}`);
        });
        tally.equal(found, [], `axe-core finds nothing, the stricter contrast level included: ${what}`);
    };

    await open();
    tally.equal(await askToLeave(), { asked: false, left: true }, "before a conversion, the tab closes without asking");

    // Reasons and warnings, in the musician's words beside the exact ones.
    await chooseFiles([...banks, cut, odd]);
    const adviceRows = await page.$$eval("#input-rows tr.input", (trs) => trs
        .filter((tr) => tr.nextElementSibling && tr.nextElementSibling.classList.contains("advice"))
        .map((tr) => [tr.querySelector(".file").textContent, tr.querySelector(".status").textContent,
            tr.nextElementSibling.textContent]));
    const cutAdvice = adviceFor(reasonOf(cut));
    const oddWarning = reasonOf(odd);
    const oddAdvice = adviceFor(oddWarning);
    tally.equal(adviceRows, [
        ["bank-cut-416923.fxb", `refused: ${reasonOf(cut)}`, `${cutAdvice.words} ${cutAdvice.todo}`],
        ["tag-FxCk.fxb", `readywarning: ${oddWarning}`, `${oddAdvice.words} ${oddAdvice.todo}`],
    ], "a refused bank and a warning show the page's words and what to do, beside the exact reason");
    tally.check(/cut short/.test(cutAdvice.words) && /may sound wrong/.test(oddAdvice.words),
        "in a musician's words", `${cutAdvice.words} / ${oddAdvice.words}`);
    await axe("dark theme, 1280 px, with a refused bank and a warning");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    await axe("light theme, 1280 px");
    await page.setViewport({ width: 390, height: 844 });
    await axe("light theme, 390 px, the rows as cards");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await axe("dark theme, 390 px");
    await page.setViewport({ width: 1280, height: 800 });

    // An invalid product id with Advanced folded: Convert says why it is off.
    const defaultId = await page.$eval("#product-id", (input) => input.value);
    await page.click("details summary");
    await page.click("#product-id", { clickCount: 3 });
    await page.keyboard.type("device");
    await page.waitForFunction(() => document.querySelector("#convert").disabled);
    await page.click("details summary");
    const why = await page.evaluate(() => {
        const element = document.querySelector("#convert-why");
        const box = element.getBoundingClientRect();
        return { text: element.textContent, shown: box.height > 0, open: document.querySelector("details").open };
    });
    tally.equal(why, {
        text: "The device product id under Advanced is not valid: correct it, or use the default.",
        shown: true,
        open: false,
    }, "with an invalid product id and Advanced folded, the page says beside Convert why it is off");
    await page.click("details summary");
    await page.click("#product-id-reset");
    await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    tally.equal([await page.$eval("#product-id", (input) => input.value), await text("#convert-why")], [defaultId, ""],
        "Use the default sets the product id back, and Convert runs");

    // The counts while converting, each time the status changes: the status
    // says what the table shows (the files converted, and refused while
    // converting).
    await page.evaluate(() => {
        window.qvxSamples = [];
        const refusedBefore = document.querySelectorAll("#input-rows tr.refused").length;
        const table = () => {
            const rows = Array.from(document.querySelectorAll("#input-rows tr.input"));
            const converted = rows.filter((tr) => tr.classList.contains("converted"));
            return {
                done: converted.length + rows.filter((tr) => tr.classList.contains("refused")).length - refusedBefore,
                patches: converted.reduce((sum, tr) => sum + Number(tr.querySelector(".count").textContent), 0),
            };
        };
        new MutationObserver(() => window.qvxSamples.push({
            status: document.querySelector("#status").textContent,
            title: document.title,
            ...table(),
        })).observe(document.querySelector("#status"), { childList: true, characterData: true, subtree: true });
    });
    await page.click("#convert");
    await downloads.next();
    await page.waitForFunction(() => / converted into /.test(document.querySelector("#status").textContent));
    const samples = await page.evaluate(() => window.qvxSamples);
    const progress = samples.map((sample) => ({ ...sample, said: /^Converting: (\d+) of \d+ files, (\d+) of/.exec(sample.status) }))
        .filter((sample) => sample.said);
    const disagree = progress.filter(({ said, done, patches }) => Number(said[1]) !== done || Number(said[2]) !== patches);
    tally.check(progress.length >= 2 && disagree.length === 0,
        `the counters agree with the table at every one of ${progress.length} samples`,
        JSON.stringify(disagree.slice(0, 3)));
    tally.check(progress.every((sample) => /^\d+% converting – QVX Repatch Converter$/.test(sample.title)),
        "the tab's title shows the progress", progress.map((sample) => sample.title).slice(0, 3).join(" | "));
    // The banks and the program with a warning.
    tally.equal(await page.title(), `Done: ${kBanks * 128 + 1} patches – QVX Repatch Converter`, "and then that it is done");
    const focused = await page.evaluate(() => ({ id: document.activeElement.id, body: document.activeElement === document.body }));
    tally.equal(focused, { id: "status", body: false }, "after a conversion, focus is on its result");
    tally.check(/^The zip is in your browser’s downloads\. Unpack it/.test(await text("#next-steps")),
        "the page says where the zip is and what comes next", await text("#next-steps"));

    // Remove: nothing of the earlier run is left, and focus goes on.
    await page.click("#input-rows tr.input:nth-child(1) ~ tr.input button.remove");
    await page.waitForFunction(() => !document.querySelector("tr.reading"));
    const after = await page.evaluate(() => ({
        links: document.querySelectorAll("#downloads a").length,
        downloadsShown: !document.querySelector("#downloads").hidden,
        nextShown: !document.querySelector("#next-steps").hidden,
        progressShown: !document.querySelector("#progress").hidden,
        converted: document.querySelectorAll("tr.converted").length,
        status: document.querySelector("#status").textContent,
        title: document.title,
        focus: document.activeElement.getAttribute("aria-label"),
    }));
    tally.equal(after, {
        links: 0,
        downloadsShown: false,
        nextShown: false,
        progressShown: false,
        converted: 0,
        status: "Removed bank 2.fxb.",
        title: "QVX Repatch Converter",
        focus: "Remove bank 3.fxb",
    }, "after Remove no zip, progress or result of the earlier run is left, and focus is on the next row");
    tally.equal(await text("#summary"), `${kBanks} files to convert, ${(kBanks - 1) * 128 + 1} patches, 1 with a warning, ` +
        "1 refused", "and the summary counts the list as it is");

    // Leaving during a conversion asks first; after it, not. A zip waiting
    // for its click keeps the conversion going (from disk, in parts).
    await open("?part-limit=1000000");
    await chooseFiles(banks.slice(0, 6));
    await page.click("#convert");
    await page.waitForSelector("#downloads button");
    tally.equal(await askToLeave(), { asked: true, left: false }, "during a conversion, the browser asks before the tab goes");
    while (await page.$("#downloads button")) {
        await page.click("#downloads button");
        await page.waitForFunction(() => document.querySelector("#downloads button") ||
            !document.querySelector("#convert").disabled, { timeout: 60000 });
    }
    await page.waitForFunction(() => / converted into /.test(document.querySelector("#status").textContent));
    tally.equal(await askToLeave(), { asked: false, left: true }, "and once it has ended, not");

    tally.equal(errors, [], "the page reports no script errors");
} finally {
    await browser.close();
}
tally.finish();
