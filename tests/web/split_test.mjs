// A library split into zips, through Convert, in one browser engine
// (Chromium, Firefox or WebKit) with the page opened from disk, where the
// zips wait in memory: with the part size lowered by the page's part-limit
// setting, the first zip is downloaded at once and each other one with a
// click of its own on the button the page offers for it (no download that
// the page starts unasked, which a browser may stop), and every zip arrives
// where the engine saves downloads; together they are qvxconvert's files.
//
// node tests/web/split_test.mjs chromium|firefox|webkit WEB_FOLDER WORK_FOLDER

import { renameSync } from "node:fs";
import { join } from "node:path";

import {
    Tally,
    checkZip,
    freshFolder,
    kEngines,
    launchEngine,
    nativeTool,
    pageUrlOf,
    run,
    testArguments,
} from "./browser.mjs";

const [engineName, webFolder, workFolder] = testArguments(
    `split_test.mjs ${kEngines.join("|")} WEB_FOLDER WORK_FOLDER`, 3, ([engine]) => kEngines.includes(engine));
const kBanks = 6;
const tally = new Tally();
const work = freshFolder(workFolder);
const library = join(work, "library");
run(nativeTool("make_demo_bank"), ["--library", String(kBanks), library]);
run(nativeTool("qvxconvert"), ["-q", "-o", join(work, "native"), library]);
const banks = Array.from({ length: kBanks }, (_, i) => join(library, `bank ${i + 1}.fxb`));

const engine = await launchEngine(engineName, join(work, "downloads"));
try {
    // A bank's patches deflate to about 620 KB: parts of at most 1 MB hold
    // one or two banks each.
    await engine.open(`${pageUrlOf(webFolder)}?part-limit=1000000`);
    await engine.waitFor(() => document.body.dataset.ready === "true");
    await engine.chooseFiles("#file-input", banks);
    await engine.waitFor((n) => document.querySelectorAll("#input-rows tr.input").length === n &&
        !document.querySelector("tr.reading") && !document.querySelector("#convert").disabled, 60000, kBanks);
    await engine.click("#convert");

    // Each zip arrives before the next is offered: the page makes it only
    // once the last one is taken. Each is moved aside as it arrives.
    const arrivedFolder = freshFolder(join(work, "arrived"));
    const nextArrival = async () => {
        const download = await engine.nextDownload();
        const path = join(arrivedFolder, download.name);
        renameSync(download.path, path);
        return { name: download.name, path };
    };
    // A click that the page took marks its zip downloaded at once. One that
    // the driver's input did not deliver to the button (seen once in Firefox
    // on a loaded machine) is given again and said; a page that takes none
    // of three fails the test.
    const clickToTake = async () => {
        const taken = await engine.evaluate(() => document.querySelectorAll("#downloads .taken").length);
        for (let attempt = 1; ; ++attempt) {
            await engine.click("#downloads button");
            try {
                await engine.waitFor((n) => document.querySelectorAll("#downloads .taken").length > n, 15000, taken);
                return;
            } catch {
                if (attempt === 3) throw new Error(`${engineName}: the page took none of 3 clicks on a zip's button`);
                console.log(`# ${engineName}: a click on the zip's button was not taken; clicking again`);
            }
        }
    };
    const arrived = [await nextArrival()];
    let clicks = 0;
    for (;;) {
        await engine.waitFor(() => Boolean(document.querySelector("#downloads button") ||
            (!document.querySelector("#convert").disabled && document.querySelector("#status").dataset.parts)), 120000);
        const offered = await engine.evaluate(() => Boolean(document.querySelector("#downloads button")));
        if (!offered) break;
        await clickToTake();
        ++clicks;
        arrived.push(await nextArrival());
    }
    const parts = Number(await engine.evaluate(() => document.querySelector("#status").dataset.parts));
    const names = arrived.map((download) => download.name);
    tally.check(parts >= 3 && arrived.length === parts && clicks === parts - 1,
        `${engineName}, from disk: ${parts} zips through Convert, ${clicks} of them with a click each, all arrived`,
        names.join(", "));
    tally.equal(names, Array.from({ length: parts }, (_, i) => `patches (part ${i + 1}).zip`),
        `${engineName}: each under its part's name`);
    const together = checkZip(...arrived.map((download) => download.path), "--same-as", join(work, "native"));
    tally.check(together.ok, `${engineName}: together they are qvxconvert's files`, together.output);
    const status = await engine.evaluate(() => document.querySelector("#status").textContent);
    tally.check(new RegExp(`^${kBanks * 128} patches converted into ${parts} zips .*, all downloaded\\.$`).test(status),
        `${engineName}: the page says that every zip was downloaded`, status);
    tally.equal(await engine.errors(), [], `${engineName}: no console error, script error or policy violation`);
} finally {
    await engine.close();
}
tally.finish();
