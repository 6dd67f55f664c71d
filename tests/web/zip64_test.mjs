// The page's zip of more than 65,535 patches (513 banks, one folder per
// bank), made by the core's module under node as the page's worker makes it,
// and read by an independent reader: every patch file that qvxconvert lists
// is an entry, the archive ends with ZIP64 records, and the first and the
// last bank hold qvxconvert's bytes.
//
// node tests/web/zip64_test.mjs CORE_TEST_JS WORK_FOLDER   (the test build of the core's module)

import { closeSync, openSync, readFileSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";

import { Tally, checkZip, freshFolder, loadCore, nativeTool, run, testArguments } from "./browser.mjs";

const [coreScript, workFolder] = testArguments("zip64_test.mjs CORE_TEST_JS WORK_FOLDER", 2);
const kBanks = 513;  // 65,664 patches
const tally = new Tally();
const work = freshFolder(workFolder);
run(nativeTool("make_demo_bank"), ["--library", String(kBanks), join(work, "library")]);
const names = Array.from({ length: kBanks }, (_, b) => `bank ${b + 1}.fxb`);
const listingFile = join(work, "listing.tsv");
writeFileSync(listingFile, run(nativeTool("qvxconvert"), ["-l", "--per-bank", ...names.map((n) => `library/${n}`)],
    { cwd: work }));
const samples = [names[0], names[kBanks - 1]];
run(nativeTool("qvxconvert"), ["-q", "--per-bank", "-o", "native", ...samples.map((n) => `library/${n}`)],
    { cwd: work });

const core = await loadCore(coreScript);
const conversion = new core.PageConversion(core.defaultProductId(), true, false);
const archive = new core.PatchArchive({ year: 2024, month: 5, day: 17, hour: 12, minute: 30, second: 0 });
const zipPath = join(work, "patches.zip");
const zip = openSync(zipPath, "w");
const started = performance.now();
for (const name of names) {
    const bytes = new Uint8Array(readFileSync(join(work, "library", name)).subarray(0, core.inputBytesRead()));
    const result = conversion.convertInto(name, bytes, archive);
    if (result.error || result.refusal) throw new Error(`${name}: ${result.error || result.refusal}`);
    writeSync(zip, archive.outputView());
    archive.dropOutput();
}
tally.equal(archive.finish(), "", "the archive is finished");
writeSync(zip, archive.outputView());
archive.dropOutput();
closeSync(zip);
console.log(`# ${archive.entryCount()} patches zipped in ${((performance.now() - started) / 1000).toFixed(1)} s`);
conversion.delete();
archive.delete();

const check = checkZip(zipPath, "--names", listingFile, "--zip64", "--contains", join(work, "native"));
tally.check(check.ok, "Python's zipfile finds every one of the 65,664 patch files in ZIP64 records", check.output);
tally.finish();
