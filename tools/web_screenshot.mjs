// Takes the README's pictures of the web page, at a desktop's and a phone's
// width: a bank converted with its programs open, and a bank cut short,
// refused with the page's words for it. Needs build/web (./scripts/web.sh)
// and the native build's make_demo_bank and make_fuzz_corpus.
//
// node tools/web_screenshot.mjs [OUTPUT.png WIDTH]
//   (default web/screenshot.png at 1280 px and web/screenshot-phone.png at 390 px)

import { copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
    catchDownloads,
    freshFolder,
    launchBrowser,
    nativeTool,
    pageUrlOf,
    run,
    sourceRoot,
    waitUntilReady,
} from "../tests/web/browser.mjs";

const shots = process.argv[2]
    ? [[process.argv[2], Number(process.argv[3] || 1280)]]
    : [[join(sourceRoot, "web/screenshot.png"), 1280], [join(sourceRoot, "web/screenshot-phone.png"), 390]];
const work = freshFolder(join(tmpdir(), "qvx-web-screenshot"));
const bank = join(work, "Deep Bass Collection.fxb");
run(nativeTool("make_demo_bank"), [bank]);
const corpus = freshFolder(join(work, "corpus"));
run(nativeTool("make_fuzz_corpus"), [corpus]);
const broken = join(work, "Broken Download.fxb");
copyFileSync(join(corpus, "bank-cut-416923.fxb"), broken);

const browser = await launchBrowser();
try {
    for (const [output, width] of shots) {
        const downloads = await catchDownloads(browser, freshFolder(join(work, "downloads")));
        const page = await browser.newPage();
        await page.setViewport({ width, height: width < 600 ? 844 : 800, deviceScaleFactor: 1 });
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
        await page.goto(pageUrlOf(join(sourceRoot, "build/web")));
        await waitUntilReady(page);
        await (await page.$("#file-input")).uploadFile(bank, broken);
        await page.waitForFunction(() => !document.querySelector("#convert").disabled);
        await page.click("#convert");
        await downloads.next();
        await page.waitForFunction(() => / converted into /.test(document.querySelector("#status").textContent));
        await page.click("button.disclosure");
        await page.evaluate(() => {
            document.activeElement.blur();
            window.scrollTo(0, 0);
        });
        await page.screenshot({ path: output, fullPage: true });
        await page.close();
        console.log(`wrote ${output}`);
    }
} finally {
    await browser.close();
}
