// Takes the README's picture of the web page: the demo bank converted, its
// programs open. Needs build/web (./scripts/web.sh) and the native build's
// make_demo_bank.
//
// node tools/web_screenshot.mjs [OUTPUT.png] [WIDTH]   (default web/screenshot.png, 960)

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

const output = process.argv[2] || join(sourceRoot, "web/screenshot.png");
const width = Number(process.argv[3] || 960);
const work = freshFolder(join(tmpdir(), "qvx-web-screenshot"));
const bank = join(work, "Deep Bass Collection.fxb");
run(nativeTool("make_demo_bank"), [bank]);

const browser = await launchBrowser();
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    await page.setViewport({ width, height: 1000, deviceScaleFactor: 1 });
    await page.goto(pageUrlOf(join(sourceRoot, "build/web")));
    await waitUntilReady(page);
    await (await page.$("#file-input")).uploadFile(bank);
    await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    await page.click("#convert");
    await downloads.next();
    await page.click("button.disclosure");
    await page.evaluate(() => document.activeElement.blur());
    await page.screenshot({ path: output, fullPage: true });
    console.log(`wrote ${output}`);
} finally {
    await browser.close();
}
