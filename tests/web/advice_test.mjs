// The page's words for the reasons and warnings: every reason and warning
// that qvxconvert gives for the fuzz corpus, the test pack's zips (the
// hostile ones too) and a bank whose header claims another count has words
// of its own, not the general ones; and README.md's table says what the
// page's table of words says.
//
// node tests/web/advice_test.mjs WORK_FOLDER

import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";

import { freshFolder, nativeTool, run, sourceRoot, testArguments } from "./browser.mjs";
import { adviceFor, isGeneralAdvice, kAdvice } from "../../web/src/advice.js";

const [workFolder] = testArguments("advice_test.mjs WORK_FOLDER", 1);
const work = freshFolder(workFolder);

// What qvxconvert says of `inputs`, from its report: each reason and warning
// with the input it was said of.
function messagesOf(inputs) {
    const report = join(work, "report.json");
    run("sh", ["-c", `"$0" "$@" || true`, nativeTool("qvxconvert"), "-l", "-q", "--report", report, ...inputs],
        { cwd: work });
    const { inputs: read, archives } = JSON.parse(readFileSync(report, "utf8"));
    const said = [];
    for (const input of read) {
        if (input.reason) said.push([input.path, input.reason]);
        for (const warning of input.warnings) said.push([input.path, warning]);
    }
    for (const archive of archives) {
        if (archive.reason) said.push([archive.path, archive.reason]);
        for (const entry of archive.left_out) said.push([`${archive.path}/${entry.name}`, entry.reason]);
    }
    return said;
}

test("every reason and warning that the core gives has words of its own", () => {
    const corpus = freshFolder(join(work, "corpus"));
    run(nativeTool("make_fuzz_corpus"), [corpus]);
    run(nativeTool("make_test_pack"), [work]);
    // A bank whose header claims more programs than a bank holds.
    const claims = readFileSync(join(corpus, "demo.fxb"));
    claims.writeInt32BE(-1730136235, 24);
    writeFileSync(join(work, "claims.fxb"), claims);
    const inputs = [
        ...readdirSync(corpus).map((name) => join("corpus", name)),
        ...readdirSync(join(work, "hostile")).map((name) => join("hostile", name)),
        "pack.zip",
        "claims.fxb",
    ];
    const said = messagesOf(inputs);
    const general = said.filter(([, message]) => isGeneralAdvice(message));
    assert.deepEqual(general, [], "reasons with only the general words");
    // The corpus holds each kind of fault: every one of them is met.
    for (const kind of [/^bank is too short/, /^program file is too short/, /^opaque chunk file/,
        /^unknown VST file kind/, /^not a VST bank/, /^the bank says -1730136235 programs/,
        /^the program says/, /^a damaged archive/, /^an encrypted entry/, /^an archive inside an archive/,
        /^not a zip archive/]) {
        assert.ok(said.some(([, message]) => kind.test(message)), `qvxconvert says something like ${kind}`);
    }
    assert.equal(adviceFor("bank is too short (416923 bytes, needs 416924)").words, "This bank is cut short.");
    assert.match(adviceFor("the bank says -1730136235 programs of -3533859 parameters; read as 128 of 800").words,
        /bank of another instrument/);
});

test("README.md's table says what the page says", () => {
    const readme = readFileSync(join(sourceRoot, "README.md"), "utf8");
    const section = readme.slice(readme.indexOf("### What the page says"));
    const rows = section.split("\n").filter((line) => line.startsWith("| ")).slice(1)
        .filter((line) => !/^\|[-| ]+\|$/.test(line));
    const expected = kAdvice.map((entry) => `| ${entry.reason.replace(/\|/g, "\\|")} | ${entry.words} | ${entry.todo} |`);
    assert.deepEqual(rows.slice(0, expected.length), expected,
        `README.md's table, as the page has it:\n${expected.join("\n")}\n`);
});
