// The page's sentences that are made of numbers and states: sizes as the
// browser's downloads show them, counts with their words, why Convert
// cannot run, where the patches went and what comes next, and the tab's
// title. One word for each thing: a bank or a program is a file, each of
// its programs becomes a patch; a file is refused (it cannot be
// converted) or skipped (it is no bank or program). The counts themselves
// come from the rows (Rows.counts()).

export const kProductName = "QVX Repatch Converter";

// As the browsers' download lists show a size: in steps of 1024, one
// decimal ("4.8 MB" for 5,000,000 bytes).
export function sizeText(bytes) {
    const units = ["bytes", "KB", "MB", "GB", "TB"];
    let value = bytes;
    let unit = 0;
    while (value >= 1024 && unit < units.length - 1) {
        value /= 1024;
        ++unit;
    }
    if (unit === 0) return `${bytes} ${bytes === 1 ? "byte" : "bytes"}`;
    return `${value.toFixed(1)} ${units[unit]}`;
}

export function countText(count, one, many = `${one}s`) {
    return `${count} ${count === 1 ? one : many}`;
}

export const filesText = (count) => countText(count, "file");
export const patchesText = (count) => countText(count, "patch", "patches");

// Why Convert is off, or "" when it can run. counts: the rows' counts
// (Rows.counts()); files: how many rows; productIdValid: whether the
// option under Advanced is valid; workerGone: why the converter stopped.
export function whyConvertIsOff({ counts, files, busy, productIdValid, workerGone }) {
    if (busy) return "";
    if (workerGone) return "The converter stopped: reload the page to convert.";
    if (files === 0) return "Choose banks or programs first.";
    if (counts.reading) return `Wait a moment: ${filesText(counts.reading)} still being read.`;
    if (counts.inputs === 0) return "Nothing to convert: no file in the list is a bank or program that can be converted.";
    if (!productIdValid) return "The device product id under Advanced is not valid: correct it, or use the default.";
    return "";
}

// Where the zips went, and what to do with them: `zips` of them, `where`
// (in the browser's downloads, or where the user saved the one zip).
export function afterZipsText({ perBank, zips = 1, where = "in your browser’s downloads" }) {
    const unpack = zips === 1 ? "The zip is" : `The ${zips} zips are`;
    return `${unpack} ${where}. ${zips === 1 ? "Unpack it" : "Unpack them all into one folder"} (open it, or use ` +
        `Extract), and you have one .repatch file for each program${perBank ? ", in a folder for each bank" : ""}. ` +
        "Then, in your rack software, open the device’s patch browser, go to the folder of the patches, " +
        "and load them as any patch.";
}

export function afterFolderText() {
    return "The patch files are in the folder you chose, nothing to unpack. In your rack software, open the " +
        "device’s patch browser, go to that folder, and load them as any patch.";
}

// The tab's title: the progress while converting, then that it is done.
export function titleText({ done, total, finished }) {
    if (finished) return `Done: ${finished} – ${kProductName}`;
    if (total) return `${Math.floor((100 * done) / total)}% converting – ${kProductName}`;
    return kProductName;
}
