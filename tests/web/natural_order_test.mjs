// The page orders the files it is given as the command line orders a
// folder's: the order that the page asks of the core (naturalOrder, one
// call for a whole choice) against the core's naturalPathLess compared pair
// by pair, on names that try every rule and on many made at random.
//
// node tests/web/natural_order_test.mjs CORE_TEST_JS   (the test build of the core's module)

import { Tally, loadCore, testArguments } from "./browser.mjs";

const [coreScript] = testArguments("natural_order_test.mjs CORE_TEST_JS", 1);
const core = await loadCore(coreScript);
// The page's order, as a comparison: the places of a and b in it.
const comparePathsNaturally = (a, b) => {
    if (a === b) return 0;
    const [first] = core.naturalOrder([a, b]);
    return first === 0 ? -1 : 1;
};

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
const sorted = core.naturalOrder(named).map((i) => named[i]);
const all = core.naturalOrder(paths).map((i) => paths[i]);
const unordered = all.findIndex((path, k) => k > 0 && core.comparePathsNaturally(all[k - 1], path) > 0);
tally.check(unordered < 0, `one call orders all ${paths.length} paths as the pairs do`, unordered < 0 ? "" : all[unordered]);
tally.check(sorted.indexOf("bank 2.fxb") < sorted.indexOf("bank 10.fxb"), "bank 2 before bank 10");
tally.finish();
