// The page orders the files it is given as the command line orders a
// folder's: its natural_order.js against the core's naturalPathLess, on
// names that try every rule and on many made at random.
//
// node tests/web/natural_order_test.mjs CORE_JS

import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { Tally, loadCore, testArguments } from "./browser.mjs";

const [coreScript] = testArguments("natural_order_test.mjs CORE_JS", 1);
const core = await loadCore(coreScript);
const source = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../web/src/natural_order.js"), "utf8");
const comparePathsNaturally = new Function(`${source}\nreturn comparePathsNaturally;`)();

const tally = new Tally();
const named = [
    "", "2 bank.fxb", "10 bank.fxb", "Bank.fxb", "bank.fxb", "Bank 1.fxb", "bank 01.fxb", "bank 2.fxb",
    "BANK 3.fxb", "bank 10.fxb", "bank 10a.fxb", "bank 99999999999999999999998.fxb",
    "bank 100000000000000000000000.fxb", "bank-1.fxb", "bank_1.fxb", "banks.fxb", "bé 1.fxb", "bé 2.fxb",
    "lib/bank 2/a 9.fxb", "lib/bank 2/a 10.fxb", "lib/bank 2.fxb", "lib/Bank 1/z.fxb", "lib", "Ünï/ß 0010.fxp",
    "日本/バンク 3.fxb", "emoji 😀 2.fxb", "emoji 😀 10.fxb", "a.b.c", "a..b", "A", "a", "0", "00", "000 1",
];
// Random names from an alphabet that meets every rule: digits and zeros,
// dots, blanks, case, separators, and letters beyond ASCII.
const alphabet = ["0", "0", "1", "2", "9", ".", " ", "a", "A", "b", "B", "z", "-", "_", "é", "É", "😀", "~"];
let seed = 12345;
const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
};
const part = () => Array.from({ length: 1 + random(8) }, () => alphabet[random(alphabet.length)]).join("");
const made = Array.from({ length: 300 }, () => Array.from({ length: 1 + random(3) }, part).join("/"));
const paths = [...named, ...made];

let differ = 0;
for (const a of paths) {
    for (const b of paths) {
        const page = Math.sign(comparePathsNaturally(a, b));
        const command = core.comparePathsNaturally(a, b);
        if (page !== command && differ++ < 10) console.log(`'${a}' against '${b}': page ${page}, command line ${command}`);
    }
}
tally.check(differ === 0, `the page and the command line order ${paths.length} paths alike (${differ} pairs differ)`);
const sorted = [...named].sort(comparePathsNaturally);
tally.check(sorted.indexOf("bank 2.fxb") < sorted.indexOf("bank 10.fxb"), "bank 2 before bank 10");
tally.finish();
