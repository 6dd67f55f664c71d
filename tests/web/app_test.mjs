// The served page as an installable app, in headless Chromium: the manifest
// passes Chromium's installability check and names its icons and the files
// it opens; after one visit the service worker has the page's files, so that
// switched offline (the browser's network emulation) the page reloads and
// converts a bank into qvxconvert's files without asking the server for
// anything; a new build served in its place takes over, says so, and leaves
// only its own cache. The page says once that it works offline, and offers
// a Reload button with the new version.
//
// node tests/web/app_test.mjs WEB_FOLDER CORE_JS WORK_FOLDER

import { cpSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    catchDownloads,
    checkZip,
    freshFolder,
    launchBrowser,
    nativeTool,
    run,
    serveFolder,
    sourceRoot,
    testArguments,
    waitUntilReady,
} from "./browser.mjs";

const [webFolder, coreScript, workFolder] = testArguments("app_test.mjs WEB_FOLDER CORE_JS WORK_FOLDER", 3);
const tally = new Tally();
const work = freshFolder(workFolder);
const site = join(work, "site");
cpSync(webFolder, site, { recursive: true });
run(nativeTool("make_demo_bank"), [join(work, "demo.fxb")]);
run(nativeTool("qvxconvert"), ["-q", "-o", join(work, "native"), join(work, "demo.fxb")]);

const browser = await launchBrowser();
const server = await serveFolder(site);
try {
    const downloads = await catchDownloads(browser, join(work, "downloads"));
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(server.url);
    await waitUntilReady(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    tally.check(true, "the service worker controls the page after its first visit");
    await page.waitForFunction(() => !document.querySelector("#app-bar").hidden, { timeout: 10000 }).catch(() => {});
    tally.equal(await page.$eval("#app-notes", (note) => note.textContent),
        "The converter now works offline too: this address opens it without a network.",
        "and the page says that it works offline now");

    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    tally.equal(installabilityErrors, [], "the manifest passes Chromium's installability check");
    const manifest = await session.send("Page.getAppManifest");
    const parsed = JSON.parse(manifest.data);
    tally.equal([manifest.errors, parsed.icons.map((icon) => `${icon.src} ${icon.purpose}`), parsed.file_handlers],
        [[], ["icon-192.png any", "icon-512.png any", "icon-512.png maskable"], [{
            action: "./",
            accept: {
                "application/x-vst-bank": [".fxb"],
                "application/x-vst-program": [".fxp"],
                "application/zip": [".zip"],
            },
        }]], "the manifest has its icons and opens banks, programs and zips");

    // Offline: the page comes from the worker's cache and converts.
    const asked = server.requests.length;
    await page.setOfflineMode(true);
    await page.reload();
    await waitUntilReady(page);
    await (await page.$("#file-input")).uploadFile(join(work, "demo.fxb"));
    await page.waitForFunction(() => !document.querySelector("#convert").disabled);
    await page.click("#convert");
    const download = await downloads.next();
    const check = checkZip(download.path, "--same-as", join(work, "native"));
    tally.check(check.ok, "offline, the reloaded page converts a bank into qvxconvert's files", check.output);
    tally.equal(server.requests.slice(asked), [], "and asks the server for nothing");
    await page.setOfflineMode(false);

    // A new build on the server: the new worker takes over and says so, and
    // its cache is the only one left.
    const cachesBefore = await page.evaluate(() => caches.keys());
    run(process.execPath, [join(sourceRoot, "web/build.mjs"), coreScript, site, "9.9.9"]);
    await page.reload();
    // The app's note says so and stays; the status line says so too, unless
    // the page's own start wrote it after the new worker took over.
    await page.waitForFunction(() => /A new version of the converter is ready/.test(
        document.querySelector("#app-notes").textContent), { timeout: 30000 });
    // The old cache goes while the new worker activates.
    await page.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 30000 }).catch(() => {});
    const cachesAfter = await page.evaluate(() => caches.keys());
    tally.check(cachesBefore.length === 1 && cachesAfter.length === 1 && cachesAfter[0] !== cachesBefore[0] &&
        cachesAfter[0].includes("9.9.9"), "a new page on the server replaces the worker and its cache",
        `${cachesBefore} -> ${cachesAfter}`);
    tally.equal(await page.$eval("#reload", (button) => !button.hidden), true, "with a Reload button");
    await Promise.all([page.waitForNavigation(), page.click("#reload")]);
    await waitUntilReady(page);
    tally.check((await page.$eval("footer", (footer) => footer.textContent)).includes("9.9.9"),
        "which shows the new page");
    tally.equal(errors, [], "the page reports no script errors");
} finally {
    server.close();
    await browser.close();
}
tally.finish();
