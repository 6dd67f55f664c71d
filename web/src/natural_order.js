// The order in which the command line takes a folder's files, as the core's
// naturalLess and naturalPathLess (support/natural_order) decide it: numbers
// by their value ("bank 2" before "bank 10"), ASCII letters ignoring case, a
// dot before everything else, other bytes of the UTF-8 form by value, and
// names equal under these rules by their bytes; paths one folder level after
// the other. tests/web/natural_order_test.mjs holds it to the core's.
"use strict";

const kUtf8 = new TextEncoder();

function isDigitByte(b) {
    return b >= 0x30 && b <= 0x39;
}

function naturalRank(b) {
    if (b === 0x2e) return 0;  // "."
    return (b >= 0x41 && b <= 0x5a ? b + 0x20 : b) + 1;
}

function compareBytes(x, y) {
    for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
    return x.length - y.length;
}

// Negative, zero or positive as the UTF-8 bytes x sort before, with or after y.
function compareNaturalBytes(x, y) {
    let i = 0;
    let j = 0;
    while (i < x.length && j < y.length) {
        if (isDigitByte(x[i]) && isDigitByte(y[j])) {
            let xEnd = i;
            let yEnd = j;
            while (xEnd < x.length && isDigitByte(x[xEnd])) ++xEnd;
            while (yEnd < y.length && isDigitByte(y[yEnd])) ++yEnd;
            while (i + 1 < xEnd && x[i] === 0x30) ++i;
            while (j + 1 < yEnd && y[j] === 0x30) ++j;
            if (xEnd - i !== yEnd - j) return xEnd - i - (yEnd - j);
            for (; i < xEnd; ++i, ++j) if (x[i] !== y[j]) return x[i] - y[j];
            continue;
        }
        const order = naturalRank(x[i]) - naturalRank(y[j]);
        if (order !== 0) return order;
        ++i;
        ++j;
    }
    if (i < x.length) return 1;
    if (j < y.length) return -1;
    return 0;
}

function compareNaturally(a, b) {
    const x = kUtf8.encode(a);
    const y = kUtf8.encode(b);
    return compareNaturalBytes(x, y) || compareBytes(x, y);
}

// Paths with "/" between their folders, as the page names its files.
function comparePathsNaturally(a, b) {
    const x = a.split("/");
    const y = b.split("/");
    for (let i = 0; i < Math.min(x.length, y.length); ++i) {
        if (x[i] !== y[i]) return compareNaturally(x[i], y[i]);
    }
    return x.length - y.length;
}
