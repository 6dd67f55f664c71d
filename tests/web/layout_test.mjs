// The page's layout as a musician meets it, measured in headless Chromium
// from disk with a library of 200 banks and a few names that broke before,
// at a desktop's 1280 × 800 and a phone's 390 × 844:
// - Convert and the summary stay in view wherever the list is scrolled, and
//   Convert is at most 10 Tab presses from Choose files;
// - no word of a file's name or status breaks inside it unless it is longer
//   than its line, and nothing scrolls sideways;
// - the system's light and dark themes are followed;
// - Cancel stands as tall as Convert, on its line, and after a cancel no
//   progress is left;
// - one product name in the title, the heading, the footer and the manifest;
// - the subtitle, the table's caption and the footer pass the stricter
//   contrast level (7:1) in both themes.
//
// node tests/web/layout_test.mjs WEB_FOLDER WORK_FOLDER

import { copyFileSync, readFileSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    freshFolder,
    launchBrowser,
    nativeTool,
    pageUrlOf,
    run,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, workFolder] = testArguments("layout_test.mjs WEB_FOLDER WORK_FOLDER", 2);
const kBanks = 200;
const tally = new Tally();
const work = freshFolder(workFolder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(kBanks), library]);
// Names that broke on a phone, and a name longer than a phone's line.
for (const name of ["Basses.fxb", "Broken Download.fxb", `${"Long".repeat(30)}.fxb`]) {
    copyFileSync(join(library, "bank 1.fxb"), join(work, name));
}
const product = JSON.parse(readFileSync(join(webFolder, "manifest.webmanifest"), "utf8"));

const browser = await launchBrowser();
try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(pageUrlOf(webFolder));
    await waitUntilReady(page);

    const names = await page.evaluate(() => ({
        title: document.title,
        heading: document.querySelector("h1").textContent,
        footer: document.querySelector("footer").textContent,
    }));
    const name = names.title;
    tally.equal([names.heading, names.footer.startsWith(`${name} `), product.name, product.short_name],
        [name, true, name, name], "one product name in the title, the heading, the footer and the manifest");

    const files = [...Array.from({ length: kBanks }, (_, i) => join(library, `bank ${i + 1}.fxb`)),
        join(work, "Basses.fxb"), join(work, "Broken Download.fxb"), join(work, `${"Long".repeat(30)}.fxb`)];
    await (await page.$("#file-input")).uploadFile(...files);
    await page.waitForFunction((n) => !document.querySelector("tr.reading") &&
        document.querySelectorAll("#input-rows tr.input").length === n && !document.querySelector("#convert").disabled,
    { timeout: 120000 }, files.length);

    for (const [width, height] of [[1280, 800], [390, 844]]) {
        await page.setViewport({ width, height });
        // Convert and the summary in view at the top, the middle and the end
        // of the list.
        const inView = [];
        for (const at of [0, 0.5, 1]) {
            inView.push(await page.evaluate(async (at) => {
                window.scrollTo(0, at * (document.documentElement.scrollHeight - innerHeight));
                await new Promise(requestAnimationFrame);
                const seen = (selector) => {
                    const box = document.querySelector(selector).getBoundingClientRect();
                    return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;
                };
                return seen("#convert") && seen("#summary");
            }, at));
        }
        tally.equal(inView, [true, true, true],
            `${width} px wide, ${files.length} files: Convert and the summary in view wherever the list is scrolled`);

        await page.focus("#choose-files");
        let presses = 0;
        while (presses < 40 && await page.evaluate(() => document.activeElement.id !== "convert")) {
            await page.keyboard.press("Tab");
            ++presses;
        }
        tally.check(presses <= 10, `${width} px wide: Convert is ${presses} Tab presses from Choose files`);

        // Each word of a name or a status on one line, unless the word alone is
        // wider than its cell.
        const broken = await page.evaluate(() => {
            const found = [];
            const range = document.createRange();
            for (const element of document.querySelectorAll("#input-rows th.file, #input-rows .status-word")) {
                const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
                const width = element.getBoundingClientRect().width;
                for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                    for (const match of node.textContent.matchAll(/\S+/g)) {
                        range.setStart(node, match.index);
                        range.setEnd(node, match.index + match[0].length);
                        const lines = new Set(Array.from(range.getClientRects(), (rect) => Math.round(rect.top)));
                        if (lines.size === 1) continue;
                        // How wide the word is on one line.
                        const probe = document.createElement("span");
                        probe.style.cssText = "position: absolute; white-space: nowrap; visibility: hidden";
                        probe.textContent = match[0];
                        element.append(probe);
                        const alone = probe.getBoundingClientRect().width;
                        probe.remove();
                        if (alone <= width) found.push(match[0]);
                    }
                }
            }
            // The mark of a bank that opens keeps to its name.
            for (const button of document.querySelectorAll("#input-rows button.disclosure")) {
                const text = button.firstChild;
                range.setStart(text, 0);
                range.setEnd(text, Math.min(1, text.length));
                const name = range.getBoundingClientRect();
                const mark = button.getBoundingClientRect();
                if (name.top - mark.top >= name.height / 2) found.push(`▸ ${text.textContent}`);
            }
            return found;
        });
        tally.equal(broken, [], `${width} px wide: no word of a name or a status breaks inside it`);
        tally.equal(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth),
            0, `${width} px wide: nothing scrolls sideways`);
    }
    await page.setViewport({ width: 1280, height: 800 });

    // The themes, and the stricter contrast of the quieter texts in each.
    for (const theme of ["dark", "light"]) {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: theme }]);
        const measured = await page.evaluate(() => {
            const luminance = (color) => {
                const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((v) => {
                    const c = Number(v) / 255;
                    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
                });
                return 0.2126 * r + 0.7152 * g + 0.0722 * b;
            };
            const ground = luminance(getComputedStyle(document.body).backgroundColor);
            const contrast = (selector) => {
                const text = luminance(getComputedStyle(document.querySelector(selector)).color);
                const [high, low] = text > ground ? [text, ground] : [ground, text];
                return Math.round(((high + 0.05) / (low + 0.05)) * 100) / 100;
            };
            return {
                ground,
                contrasts: Object.fromEntries(["h1 .subtitle", "#inputs-caption", "footer", "#summary", "#drop-hint"]
                    .map((selector) => [selector, contrast(selector)])),
            };
        });
        tally.check(theme === "dark" ? measured.ground < 0.05 : measured.ground > 0.8,
            `the ${theme} system theme gives a ${theme} page`, `ground luminance ${measured.ground}`);
        const weak = Object.entries(measured.contrasts).filter(([, ratio]) => ratio < 7);
        tally.check(weak.length === 0, `${theme}: the subtitle, the caption, the footer and the texts pass 7:1`,
            JSON.stringify(measured.contrasts));
    }
    await page.emulateMediaFeatures([]);

    // Cancel beside Convert while converting: as tall, on the same line.
    await page.click("#convert");
    await page.waitForSelector("#cancel:not([hidden])");
    const boxes = await page.$$eval("#convert, #cancel", (buttons) => buttons.map((button) => {
        const box = button.getBoundingClientRect();
        return { top: Math.round(box.top), height: Math.round(box.height) };
    }));
    tally.equal(boxes[1], boxes[0], "Cancel is as tall as Convert and on its line");
    await page.click("#cancel");
    await page.waitForFunction(() => /Cancelled/.test(document.querySelector("#status").textContent), { timeout: 60000 });
    tally.equal(await page.evaluate(() => [document.querySelector("#progress").hidden, document.title]),
        [true, "QVX Repatch Converter"], "after a cancel, no progress bar or progress in the title stays");

    tally.equal(errors, [], "the page reports no script errors");
} finally {
    await browser.close();
}
tally.finish();
