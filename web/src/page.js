// The converter's page: the chosen files and what the core makes of them,
// the options, and the conversion into a zip or a folder. The work happens in
// a worker made from kWorkerSource, which the build puts before this script.
"use strict";

const kZipName = "patches.zip";
const kProgressInterval = 100;  // ms between updates of the progress text
// ms between redrawings of the table, for each of its rows: each lays the
// whole table out again, so that one for every input read or converted
// would make the time and the memory of a large library grow with the
// square of its inputs.
const kTableIntervalPerRow = 1;
// The largest zip the page offers as one download; larger libraries come as
// several zips, each complete by itself. Chromium reads a Blob of any size
// but holds only about 500 MB of Blobs at once (measured), and a zip must
// be read whole to be saved; the limit stays well below that and below what
// Firefox and WebKit read.
const kPartLimit = 256 * 1024 * 1024;
// Opened from disk, the page has no private file system to keep the zips in
// until they are all made: they wait as Blobs, which Chromium holds in
// memory, so that there the zips together stay below this.
const kBlobBudget = 384 * 1024 * 1024;

// Settings for tests and the benchmark, from the page's address:
// ?part-limit=BYTES and ?blob-budget=BYTES (each only lower than its
// constant), and ?deflate-workers=N.
function pageSettings() {
    const query = new URLSearchParams(location.search);
    const number = (name) => {
        const value = Number(query.get(name));
        return query.has(name) && Number.isInteger(value) && value > 0 ? value : null;
    };
    const cores = navigator.hardwareConcurrency || 2;
    return {
        partLimit: Math.min(kPartLimit, number("part-limit") || kPartLimit),
        blobBudget: Math.min(kBlobBudget, number("blob-budget") || kBlobBudget),
        // One per core but one, which converts and writes the zip; at most
        // seven, so that with it the page runs at most eight, as many as the
        // command line's default jobs: each deflater holds a core of its
        // own, tens of MB, and beyond eight the zip comes little sooner.
        deflateWorkers: number("deflate-workers") || Math.min(7, Math.max(1, cores - 1)),
    };
}
const settings = pageSettings();

const elements = {};
const rows = [];  // in input order; skipped files too, which are no inputs
const rowsById = new Map();
const rowsByIdentity = new Map();
let nextId = 1;
let nextArchiveId = 1;
const archiveListings = new Map();  // id -> the promise's resolve, until the worker answers
let busy = false;
let productIdValid = true;
let productIdRule = "";
let defaultProductId = "";
// What the last conversion left: its zips' URLs, until the list changes.
let lastDownloads = [];
let addingFiles = Promise.resolve();
// Said when the rows being read are ready, in place of what was read.
let noticeAfterReading = null;

// The deflaters are started here from the same script, when the worker asks
// for them (see DeflatePool in the worker).
const workerUrl = URL.createObjectURL(new Blob([kWorkerSource], { type: "text/javascript" }));
const worker = new Worker(workerUrl);
let deflaters = [];

// count workers that convert and deflate for the conversion worker, each
// joined to it by a port of its own.
function startDeflaters(count) {
    const ports = [];
    for (let i = 0; i < count; ++i) {
        let deflater;
        try {
            deflater = new Worker(workerUrl);
        } catch {
            break;
        }
        const channel = new MessageChannel();
        deflater.onerror = (event) =>
            worker.postMessage({ type: "deflater-failed", reason: event.message || "a deflater stopped" });
        deflater.postMessage({ type: "deflater", port: channel.port2 }, [channel.port2]);
        deflaters.push(deflater);
        ports.push(channel.port1);
    }
    worker.postMessage({ type: "deflaters", ports }, ports);
}

function stopDeflaters() {
    for (const deflater of deflaters) deflater.terminate();
    deflaters = [];
}

// ---- Which files are inputs, and in which order

// The extension as the command line sees it: ".fxb" alone is a name
// without one.
function extensionOf(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(dot).toLowerCase() : "";
}

function stemOf(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}

function isSourceFile(name) {
    const extension = extensionOf(name);
    return extension === ".fxb" || extension === ".fxp";
}

function isArchiveFile(name) {
    return extensionOf(name) === ".zip";
}

function baseNameOf(path) {
    return path.slice(path.lastIndexOf("/") + 1);
}

// Files that may be one: the same name, size and time. They are one only
// when their bytes are equal too (two banks of one name from two folders,
// unpacked or copied with their times, often match in all three). An
// archive's entry is known by its place in the archive and the archive's
// place, size and time.
function lookAlikeKeyOf(row) {
    const { file } = row;
    return `${row.entry ? row.path : row.name}\u0000${file.size}\u0000${file.lastModified}`;
}

// Compared a slice at a time: a look-alike may be any size.
async function sameBytes(a, b) {
    const kSlice = 4 * 1024 * 1024;
    if (a.size !== b.size) return false;
    for (let at = 0; at < a.size; at += kSlice) {
        const [x, y] = await Promise.all([a, b].map(async (file) =>
            new Uint8Array(await file.slice(at, at + kSlice).arrayBuffer())));
        if (x.length !== y.length) return false;
        for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    }
    return true;
}

// ---- Reading what was chosen or dropped

function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

function fileOf(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
}

async function collectEntry(entry, found) {
    if (entry.isFile) {
        found.push({ file: await fileOf(entry), path: entry.fullPath.replace(/^\//, "") });
        return;
    }
    if (!entry.isDirectory) return;
    const reader = entry.createReader();
    // A folder's entries come in batches until an empty one.
    for (;;) {
        const batch = await readEntries(reader);
        if (batch.length === 0) break;
        for (const child of batch) await collectEntry(child, found);
    }
}

async function collectHandle(handle, path, found) {
    if (handle.kind === "file") {
        found.push({ file: await handle.getFile(), path });
        return;
    }
    for await (const child of handle.values()) await collectHandle(child, `${path}/${child.name}`, found);
}

// A drop's files and folders, folders with everything in them. The file
// system handles work on a page opened from disk, where the older entries
// cannot read folders; both must be asked for while the drop event lasts.
async function filesOfDrop(dataTransfer) {
    const items = Array.from(dataTransfer.items).filter((item) => item.kind === "file");
    const handles = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null));
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    const plainFiles = Array.from(dataTransfer.files, (file) => ({ file, path: file.name }));
    const ways = [
        [handles, async (found) => {
            for (const handle of await Promise.all(handles)) await collectHandle(handle, handle.name, found);
        }],
        [entries, async (found) => {
            for (const entry of entries) await collectEntry(entry, found);
        }],
    ];
    for (const [asked, collect] of ways) {
        if (!asked.every(Boolean)) continue;
        const found = [];
        try {
            await collect(found);
            return found;
        } catch {
            // the next way, or the files alone
        }
    }
    return plainFiles;
}

function filesOfInput(input) {
    return Array.from(input.files, (file) => ({ file, path: file.webkitRelativePath || file.name }));
}

// The worker's listing of a zip: {id, refusal} or {id, sources, leftOut}.
function listArchive(file) {
    const id = nextArchiveId++;
    return new Promise((resolve) => {
        archiveListings.set(id, resolve);
        worker.postMessage({ type: "list-archive", id, file });
    });
}

// A zip chosen or dropped (not one inside a dropped folder, which
// `qvxconvert -r` does not open either) stands for its banks and program
// files at every depth; its other entries are skipped, each with its reason.
async function openArchives(found) {
    const opened = [];
    for (const item of found) {
        if (!isArchiveFile(item.file.name) || item.path.includes("/")) {
            opened.push(item);
            continue;
        }
        const listing = await listArchive(item.file);
        if (listing.refusal) {
            opened.push({ ...item, refusal: listing.refusal });
            continue;
        }
        const inside = (name) => ({ file: item.file, path: `${item.path}/${name}`, entry: name });
        for (const name of listing.sources) opened.push({ ...inside(name), archiveId: listing.id });
        for (const { name, reason } of listing.leftOut) opened.push({ ...inside(name), skipped: reason });
    }
    return opened;
}

async function addFiles(chosen) {
    if (chosen.length === 0) return;
    if (busy) {
        setStatus("Files can be added when the conversion has ended.");
        return;
    }
    noticeAfterReading = null;
    const found = await openArchives(chosen);
    const taken = found.filter(isInput);
    // As the command line takes a folder's files: "bank 2" before "bank 10".
    taken.sort((a, b) => comparePathsNaturally(a.path, b.path));
    takeInOrder([...taken, ...found.filter((item) => !isInput(item))]);
}

// A bank, program or archive entry to read; else a file that is skipped.
function isInput(item) {
    return !item.skipped && Boolean(item.refusal || item.entry || isSourceFile(item.file.name));
}

function rowOf(item) {
    const { file, path, entry, archiveId, refusal } = item;
    if (!isInput(item)) return addRow({ file, path, status: "skipped", skipReason: item.skipped });
    const name = baseNameOf(path);
    if (refusal) return addRow({ file, path, name, status: "refused", refusal });
    return addRow({ file, path, name, entry, archiveId, status: "reading" });
}

// Adds rows in the order given; one choice after the other, as the files of
// a look-alike must be compared before the next are named.
function takeInOrder(items) {
    forgetLastRun();
    const added = items.map(rowOf);
    refresh();
    addingFiles = addingFiles.then(() => nameRows(added.filter((row) => row.status === "reading")));
}

async function nameRows(added) {
    const toName = [];
    for (const row of added) {
        if (!rowsById.has(row.id)) continue;  // removed meanwhile
        const key = lookAlikeKeyOf(row);
        const lookAlikes = rowsByIdentity.get(key) || [];
        let first = row.entry ? lookAlikes[0] : null;
        for (const other of row.entry ? [] : lookAlikes) {
            if (await sameBytes(other.file, row.file).catch(() => false)) {
                first = other;
                break;
            }
        }
        if (first) {
            row.status = "duplicate";
            row.duplicateOf = first;
            renderRow(row);
            continue;
        }
        rowsByIdentity.set(key, [...lookAlikes, row]);
        toName.push({ id: row.id, file: row.file, name: row.name, entry: row.entry, archiveId: row.archiveId });
    }
    if (toName.length) worker.postMessage({ type: "name", items: toName });
    refresh();
}

// ---- The table of inputs

// Rows read or converted since the table was last drawn: they are drawn
// together, with the summary, at most every kProgressInterval, and less
// often in a long table.
const changedRows = new Set();
let drawTimer = 0;
let lastDrawn = 0;

function rowChanged(row) {
    changedRows.add(row);
    const interval = Math.max(kProgressInterval, kTableIntervalPerRow * rows.length);
    if (!drawTimer) drawTimer = setTimeout(renderChangedRows, lastDrawn + interval - performance.now());
}

function renderChangedRows() {
    clearTimeout(drawTimer);
    drawTimer = 0;
    lastDrawn = performance.now();
    for (const row of changedRows) renderRow(row);
    changedRows.clear();
    showProgress();
    refresh();
}

function addRow(fields) {
    const row = { id: nextId++, number: rows.length + 1, kind: null, programs: null, warnings: [], ...fields };
    rows.push(row);
    rowsById.set(row.id, row);
    row.element = document.createElement("tr");
    elements.inputRows.append(row.element);
    renderRow(row);
    return row;
}

function cell(tag, text, attributes = {}) {
    const element = document.createElement(tag);
    if (text !== undefined) element.textContent = text;
    for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
    return element;
}

function statusText(row) {
    switch (row.status) {
        case "reading": return "reading…";
        case "ready": return "ready";
        case "converted": return "converted";
        case "duplicate": return `duplicate of row ${row.duplicateOf.number}: converted once`;
        case "refused": return `refused: ${row.refusal}`;
        case "skipped": return `skipped: ${row.skipReason || "not a .fxb or .fxp file"}`;
        default: return row.status;
    }
}

function kindText(row) {
    if (row.kind === "bank") return "bank";
    if (row.kind === "program") return "program";
    return "—";
}

// The musician's words and what to do, for a refused file, a warning, or an
// entry left out for a reason that asks for something.
function adviceOf(row) {
    const reasons = [];
    if (row.status === "refused") reasons.push(row.refusal);
    if (row.status === "skipped" && row.skipReason) reasons.push(row.skipReason);
    reasons.push(...row.warnings);
    return reasons.map(adviceFor).filter(({ todo }) => todo !== "Nothing to do.");
}

function renderAdvice(row) {
    const advice = adviceOf(row);
    if (advice.length === 0) {
        if (row.adviceElement) row.adviceElement.remove();
        row.adviceElement = null;
        return;
    }
    const tr = cell("tr", undefined, { class: "advice" });
    tr.append(cell("td", undefined, { class: "number" }));
    const td = cell("td", undefined, { colspan: "5" });
    for (const { words, todo } of advice) td.append(cell("p", `${words} ${todo}`));
    tr.append(td);
    if (row.adviceElement) row.adviceElement.replaceWith(tr);
    else row.element.after(tr);
    row.adviceElement = tr;
}

function renderRow(row) {
    const tr = row.element;
    const hadFocus = tr.contains(document.activeElement);
    const removeHadFocus = hadFocus && document.activeElement.classList.contains("remove");
    tr.replaceChildren();
    tr.className = `input ${row.status}`;
    tr.append(cell("td", String(row.number), { class: "number" }));
    const fileCell = cell("th", undefined, { scope: "row", class: "file" });
    if (row.programs && row.programs.length) {
        const button = cell("button", row.path, {
            type: "button",
            class: "disclosure",
            "aria-expanded": row.expanded ? "true" : "false",
            "aria-controls": `programs-${row.id}`,
        });
        button.addEventListener("click", () => toggleRow(row, button));
        fileCell.append(button);
        if (hadFocus) button.focus();
    } else {
        fileCell.textContent = row.path;
    }
    tr.append(fileCell);
    tr.append(cell("td", kindText(row), { class: "kind" }));
    tr.append(cell("td", row.programs ? String(row.programs.length) : "—", { class: "count" }));
    const status = cell("td", undefined, { class: "status" });
    status.append(cell("span", statusText(row), { class: "status-word" }));
    for (const warning of row.warnings) status.append(cell("span", `warning: ${warning}`, { class: "warning" }));
    tr.append(status);
    const removeCell = cell("td", undefined, { class: "remove" });
    const remove = cell("button", "Remove",
        { type: "button", class: "quiet remove", "aria-label": `Remove ${row.path}` });
    remove.disabled = busy;
    remove.addEventListener("click", () => removeRow(row));
    removeCell.append(remove);
    tr.append(removeCell);
    if (removeHadFocus) remove.focus();
    renderAdvice(row);
    renderPrograms(row);
}

function toggleRow(row, button) {
    row.expanded = !row.expanded;
    button.setAttribute("aria-expanded", row.expanded ? "true" : "false");
    renderPrograms(row);
}

function renderPrograms(row) {
    if (!row.expanded || !row.programs) {
        if (row.programsElement) row.programsElement.remove();
        row.programsElement = null;
        return;
    }
    const perBank = elements.perBank.checked;
    const tr = cell("tr", undefined, { class: "programs", id: `programs-${row.id}` });
    const td = cell("td", undefined, { colspan: "6" });
    const table = cell("table", undefined, { class: "program-table" });
    table.append(cell("caption", `Programs of ${row.path}`));
    const head = cell("tr");
    for (const title of ["Program", "Stored name", "Saved with version", "Patch file"]) {
        head.append(cell("th", title, { scope: "col" }));
    }
    const thead = cell("thead");
    thead.append(head);
    table.append(thead);
    const body = cell("tbody");
    for (const program of row.programs) {
        const line = cell("tr");
        line.append(cell("td", String(program.number), { class: "number" }));
        line.append(cell("td", program.storedName, { class: "name" }));
        line.append(cell("td", program.savedVersion, { class: "version" }));
        line.append(cell("td", perBank ? program.perBank : program.flat, { class: "patch" }));
        body.append(line);
    }
    table.append(body);
    // A bank's 128 programs scroll in their own frame, by keyboard too.
    const frame = cell("div", undefined, { class: "program-frame", tabindex: "0", role: "region",
        "aria-label": `Programs of ${row.path}` });
    frame.append(table);
    td.append(frame);
    tr.append(td);
    if (row.programsElement) row.programsElement.replaceWith(tr);
    else (row.adviceElement || row.element).after(tr);
    row.programsElement = tr;
}

function inputsToConvert() {
    return rows.filter((row) => row.status === "ready" || row.status === "converted");
}

// The summary, from the same counts as every other number on the page.
function summary() {
    const counts = countsOf(rows);
    const state = counts.converted === counts.toConvert && counts.converted ? "converted" : "to convert";
    const parts = [`${filesText(counts.toConvert)} ${state}, ${counts.patches} patches`];
    if (counts.warned) parts.push(`${counts.warned} with ${counts.warned === 1 ? "a warning" : "warnings"}`);
    if (counts.duplicate) parts.push(`${counts.duplicate} duplicate`);
    if (counts.refused) parts.push(`${counts.refused} refused`);
    if (counts.skipped) parts.push(`${counts.skipped} skipped`);
    if (counts.reading) parts.push(`${counts.reading} being read`);
    return parts.join(", ");
}

function refresh() {
    const counts = countsOf(rows);
    const why = whyConvertIsOff({ counts, busy, productIdValid });
    elements.convert.disabled = busy || why !== "";
    elements.convertWhy.textContent = why;
    elements.saveFolder.disabled = elements.convert.disabled;
    elements.clear.disabled = busy || rows.length === 0;
    elements.chooseFiles.disabled = busy;
    elements.chooseFolder.disabled = busy;
    elements.perBank.disabled = busy;
    elements.productId.disabled = busy;
    elements.productIdReset.disabled = busy || elements.productId.value === defaultProductId;
    elements.cancel.hidden = !busy;
    elements.saveZip.disabled = elements.convert.disabled;
    elements.summary.textContent = rows.length ? summary() : "No files chosen yet.";
    const warnings = rows.filter((row) => row.warnings.length).flatMap((row) =>
        row.warnings.map((warning) => cell("li", `${row.path}: ${warning}`)));
    elements.warnings.replaceChildren(...warnings);
    elements.warnings.hidden = warnings.length === 0;
    elements.table.hidden = rows.length === 0;
    for (const button of elements.inputRows.querySelectorAll("button.remove")) button.disabled = busy;
}

function clearRows() {
    if (busy) return;
    forgetLastRun();
    rows.length = 0;
    rowsById.clear();
    rowsByIdentity.clear();
    elements.inputRows.replaceChildren();
    worker.postMessage({ type: "forget" });
    setStatus("");
    refresh();
}

// The names of the rows after it may change (a name it held is free), so
// the others are taken again, in their order.
function removeRow(row) {
    if (busy) return;
    const kept = rows.filter((other) => other !== row).map((other) => ({
        file: other.file,
        path: other.path,
        entry: other.entry,
        archiveId: other.archiveId,
        refusal: other.status === "refused" ? other.refusal : undefined,
        skipped: other.skipReason,
    }));
    const at = rows.indexOf(row);
    clearRows();
    takeInOrder(kept);
    noticeAfterReading = `Removed ${row.path}.`;
    setStatus(noticeAfterReading);
    // Focus goes to the row that took its place, or the one before it, or
    // back to the choice of files.
    const next = rows[Math.min(at, rows.length - 1)];
    if (next) next.element.querySelector("button.remove").focus();
    else elements.chooseFiles.focus();
}

// What belongs to the last conversion goes when the list changes: its zips,
// its progress, its words, and the rows' "converted".
function forgetLastRun() {
    if (busy) return;
    lastRunSays = null;
    for (const url of lastDownloads) URL.revokeObjectURL(url);
    lastDownloads = [];
    elements.downloads.replaceChildren();
    elements.downloads.hidden = true;
    elements.nextSteps.hidden = true;
    elements.progress.hidden = true;
    document.title = kProductName;
    if (/ converted into | written into |^Cancelled|^The conversion failed/.test(elements.status.textContent)) setStatus("");
    for (const row of rows) {
        if (row.status !== "converted") continue;
        row.status = "ready";
        renderRow(row);
    }
}

// ---- Converting

function setStatus(text) {
    elements.status.textContent = text;
}

function zipName(converted) {
    return converted.length === 1 ? `${stemOf(converted[0].name)}.zip` : kZipName;
}

let conversion = null;
// The words of the last conversion's end, while zips it made are taken.
let lastRunSays = null;

// Closing the tab would lose the conversion under way; only then the
// browser asks first.
function warnBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = "";
}

// target: {directory} for a folder, {file} for one zip, or {} for downloads.
function startConversion(target) {
    const { directory = null, file = null } = target;
    const inputs = inputsToConvert();
    const patches = inputs.reduce((sum, row) => sum + row.programs.length, 0);
    forgetLastRun();
    for (const name of Object.keys(elements.status.dataset)) delete elements.status.dataset[name];
    busy = true;
    window.addEventListener("beforeunload", warnBeforeLeaving);
    conversion = { inputs, patches, directory, file, done: 0, parts: [] };
    elements.progress.max = inputs.length;
    elements.progress.value = 0;
    elements.progress.hidden = false;
    elements.progress.setAttribute("aria-valuetext", `0 of ${inputs.length} files`);
    setStatus(`Converting ${filesText(inputs.length)}…`);
    document.title = titleText({ done: 0, total: inputs.length });
    refresh();
    worker.postMessage({
        type: "convert",
        items: inputs.map((row) => ({
            id: row.id, file: row.file, name: row.name, entry: row.entry, archiveId: row.archiveId,
        })),
        perBank: elements.perBank.checked,
        productId: elements.productId.value,
        directory,
        file,
        settings,
    });
}

function onConverted(message) {
    const row = rowsById.get(message.id);
    if (row) {
        if (message.refusal) {
            row.status = "refused";
            row.refusal = message.refusal;
            row.programs = null;
        } else {
            row.status = "converted";
        }
        rowChanged(row);
    }
    // The bar moves input by input: it is laid out alone. Its words and the
    // status's are the rows' counts, written when the rows are drawn.
    conversion.done = message.done;
    elements.progress.value = message.done;
}

// The progress in words, from the rows as drawn.
function showProgress() {
    if (!conversion) return;
    const { inputs, patches } = conversion;
    const done = inputs.filter((row) => row.status === "converted" || row.status === "refused").length;
    const converted = inputs.reduce((sum, row) => sum + (row.status === "converted" ? row.programs.length : 0), 0);
    const text = `${done} of ${inputs.length} files, ${converted} of ${patches} patches`;
    elements.progress.setAttribute("aria-valuetext", text);
    if (!conversion.waiting) setStatus(`Converting: ${text}`);
    document.title = titleText({ done, total: inputs.length });
}

function finishConversion(text, { next = "", stopped = false } = {}) {
    busy = false;
    conversion = null;
    window.removeEventListener("beforeunload", warnBeforeLeaving);
    setStatus(text);
    elements.nextSteps.textContent = next;
    elements.nextSteps.hidden = next === "";
    if (stopped) {
        elements.progress.hidden = true;
        document.title = kProductName;
    }
    refresh();
    // Focus on the result: the first zip still to download, else the words.
    const waiting = elements.downloads.querySelector("button");
    (waiting || elements.status).focus();
}

// One zip of a library in parts: "patches (part 2).zip".
function partName(name, index) {
    return `${stemOf(name)} (part ${index + 1}).zip`;
}

// A zip made: the first is downloaded at once, as a single zip is; each of
// the others waits for a click of its own, which browsers let through
// without asking (several downloads at once, unasked, they may stop). Opened
// from disk, the page makes the next part only once this one is taken.
function onPart(message) {
    const { index, blob, size, entries, last, inMemory } = message;
    const waits = inMemory && !last;
    // One zip is named after what it holds; parts after the whole run.
    const converted = conversion.inputs.filter((row) => row.status === "converted");
    const name = index === 0 && last ? zipName(converted) : partName(zipName(conversion.inputs), index);
    const url = URL.createObjectURL(blob);
    lastDownloads.push(url);
    const item = cell("li");
    const link = cell("a", name, { href: url, download: name });
    item.append(link, ` (${sizeText(size)}, ${patchesText(entries)})`);
    elements.downloads.append(item);
    elements.downloads.hidden = false;
    const part = { index, name, size, entries, item, link, taken: false };
    conversion.parts.push(part);
    const take = () => {
        part.taken = true;
        link.click();
        worker.postMessage({ type: "part-taken", index });
        const state = item.querySelector("button, .taken");
        if (state) state.remove();
        item.append(cell("span", " – downloaded", { class: "taken" }));
        // Held in memory, the part before this one lets go: it has gone to
        // the downloads by now.
        const before = inMemory && conversion && conversion.parts[index - 1];
        if (before) {
            URL.revokeObjectURL(before.link.href);
            before.link.replaceWith(before.name);
        }
    };
    if (index === 0) {
        take();
    } else {
        const button = cell("button", `Download zip ${index + 1}`, { type: "button", class: "primary" });
        button.addEventListener("click", () => {
            take();
            const nextButton = elements.downloads.querySelector("button");
            (nextButton || elements.status).focus();
            if (conversion && !last) showWaiting(null);
            if (!busy && lastRunSays) lastRunSays();
        });
        item.append(button);
    }
    if (waits) showWaiting(part);
}

function button(item) {
    return item.querySelector("button");
}

// While a part waits for its click (opened from disk), the status says so.
function showWaiting(part) {
    conversion.waiting = part;
    if (!part) {
        showProgress();
        return;
    }
    if (part.index === 0) {
        conversion.waiting = null;
        return;
    }
    setStatus(`Zip ${part.index + 1} is ready (${sizeText(part.size)}, ${patchesText(part.entries)}): download it ` +
        "with its button, and the page goes on with the next zip.");
    button(part.item).focus();
}

function onDone(message) {
    renderChangedRows();
    const { inputs, directory, file, parts } = conversion;
    const timings = message.timings;
    for (const [name, value] of Object.entries(timings)) elements.status.dataset[name] = String(Math.round(value));
    elements.status.dataset.patches = String(message.patches);
    const converted = inputs.filter((row) => row.status === "converted").length;
    document.title = titleText({ finished: patchesText(message.patches) });
    if (directory) {
        finishConversion(`${message.patches} patches written into the folder ${directory.name}.`, { next: afterFolderText() });
        return;
    }
    elements.status.dataset.zipBytes = String(message.zipBytes);
    elements.status.dataset.heldPeak = String(message.heldPeak || 0);
    if (file) {
        finishConversion(`${message.patches} patches converted into ${file.name} (${sizeText(message.zipBytes)}).`,
            { next: afterDownloadText({ perBank: elements.perBank.checked }).replace("in your browser’s downloads",
                "where you saved it") });
        return;
    }
    elements.status.dataset.parts = String(message.parts);
    const next = afterDownloadText({ perBank: elements.perBank.checked });
    if (parts.length === 1) {
        finishConversion(`${message.patches} patches converted into ${parts[0].name} (${sizeText(message.zipBytes)}).`,
            { next });
        return;
    }
    // Said again as the zips still offered are taken.
    const say = () => {
        const toTake = parts.filter((part) => !part.taken).length;
        return `${message.patches} patches converted into ${parts.length} zips (${sizeText(message.zipBytes)} ` +
            `in all), each complete by itself${toTake ? `: download ${toTake === 1 ? "the last one" : `the other ${toTake}`} ` +
            "with the buttons below" : ", all downloaded"}.`;
    };
    lastRunSays = () => setStatus(say());
    finishConversion(say(), {
        next: `${next.replace("The zip is", `The ${parts.length} zips are`).replace("Unpack it", "Unpack them all into one folder")}` +
            ` (${converted} files in ${parts.length} zips).`,
    });
}

// A conversion that did not end: what the user has, and what is missing.
// Its inputs are ready again. Files already written into a folder stay
// there; no zip is offered.
function onStopped(why, message) {
    renderChangedRows();
    const { inputs, directory, file, patches } = conversion;
    for (const row of inputs) {
        if (row.status !== "converted") continue;
        row.status = "ready";
        renderRow(row);
    }
    const stored = message.stored || 0;
    let has;
    if (directory) {
        has = `${stored} of ${patches} patches are in the folder ${directory.name}; the other ${patches - stored} ` +
            "are missing (convert again into the folder to write them all)";
    } else if (file) {
        has = message.fileClosed ? `${file.name} does not hold the whole zip and should be deleted`
            : `nothing was saved in ${file.name}`;
    } else if (conversion.parts.some((part) => part.taken)) {
        const taken = conversion.parts.filter((part) => part.taken);
        const held = taken.reduce((sum, part) => sum + part.entries, 0);
        has = `${held} of ${patches} patches are in the ${taken.length === 1 ? "zip" : "zips"} downloaded, ` +
            `${taken.map((part) => part.name).join(", ")}; the others are missing (convert again to have them all)`;
    } else {
        has = "no zip was offered; nothing was downloaded";
    }
    // Parts not taken are not offered after a stop.
    for (const part of conversion.parts) if (!part.taken) part.item.remove();
    finishConversion(`${why}: ${has}.`, { stopped: true });
}

async function saveIntoFolder() {
    let directory;
    try {
        directory = await window.showDirectoryPicker({ mode: "readwrite", id: "qvx-patches" });
    } catch (error) {
        if (error && error.name === "AbortError") return;  // the user changed their mind
        setStatus(`Cannot open that folder: ${error.message}`);
        return;
    }
    startConversion({ directory });
}

async function saveAsOneZip() {
    const converted = inputsToConvert();
    let file;
    try {
        file = await window.showSaveFilePicker({
            suggestedName: zipName(converted),
            id: "qvx-zip",
            types: [{ description: "Zip archive", accept: { "application/zip": [".zip"] } }],
        });
    } catch (error) {
        if (error && error.name === "AbortError") return;
        setStatus(`Cannot save there: ${error.message}`);
        return;
    }
    startConversion({ file });
}

// ---- Options

function checkProductId() {
    worker.postMessage({ type: "check-product-id", id: elements.productId.value });
}

function onProductId(message) {
    if (message.id !== elements.productId.value) return;  // an answer for an older text
    productIdValid = message.valid;
    elements.productId.setAttribute("aria-invalid", message.valid ? "false" : "true");
    // The core's rule as it stands, after the subject it is said of.
    elements.productIdError.textContent = message.valid ? "" : `The device product id ${productIdRule}.`;
    refresh();
}

function resetProductId() {
    elements.productId.value = defaultProductId;
    checkProductId();
    elements.productId.focus();
}

// ---- Wiring

// The worker's reads, done here and their bytes handed over (see readBytes
// in the worker).
async function readForWorker({ readId, blob, from, to }) {
    try {
        const bytes = await blob.slice(from, to).arrayBuffer();
        worker.postMessage({ type: "bytes", readId, bytes }, [bytes]);
    } catch (error) {
        worker.postMessage({ type: "bytes", readId, error: error && error.message ? error.message : String(error) });
    }
}

worker.onmessage = (event) => {
    const message = event.data;
    switch (message.type) {
        case "read":
            readForWorker(message);
            break;
        case "start-deflaters":
            startDeflaters(message.count);
            break;
        case "stop-deflaters":
            stopDeflaters();
            break;
        case "ready":
            productIdRule = message.productIdRule;
            defaultProductId = message.defaultProductId;
            elements.productId.value = message.defaultProductId;
            elements.productId.placeholder = message.defaultProductId;
            document.body.dataset.ready = "true";
            break;
        case "named": {
            const row = rowsById.get(message.id);
            if (!row) break;  // the list was cleared
            row.status = message.refusal ? "refused" : "ready";
            row.refusal = message.refusal;
            row.kind = message.kind || null;
            row.programs = message.programs || null;
            row.warnings = message.warnings || [];
            rowChanged(row);
            if (!rows.some((other) => other.status === "reading")) {
                renderChangedRows();
                setStatus(noticeAfterReading || `Read: ${summary()}.`);
                noticeAfterReading = null;
            }
            break;
        }
        case "archive-listed": {
            const resolve = archiveListings.get(message.id);
            archiveListings.delete(message.id);
            if (resolve) resolve(message);
            break;
        }
        case "product-id":
            onProductId(message);
            break;
        case "converted":
            onConverted(message);
            break;
        case "part":
            onPart(message);
            break;
        case "done":
            onDone(message);
            break;
        case "cancelled":
            onStopped("Cancelled", message);
            break;
        case "failed":
            onStopped(`The conversion failed (${message.reason})`, message);
            break;
    }
};

// What this browser lacks, and what the page does instead.
function missingFeatures() {
    const notes = [];
    const folders = typeof window.showDirectoryPicker === "function";
    const files = typeof window.showSaveFilePicker === "function";
    if (!folders || !files) {
        notes.push(`This browser cannot save ${!folders && !files ? "into a folder or a file" : !folders ? "into a folder"
            : "into a file"} that you choose: Convert downloads the patches as zips into its downloads.`);
    }
    const item = window.DataTransferItem && DataTransferItem.prototype;
    if (!item || !("webkitGetAsEntry" in item || "getAsFileSystemHandle" in item)) {
        notes.push("This browser cannot read dropped folders: choose them with “Choose a folder…”.");
    }
    return notes;
}

// ---- The installed app

// Served (not opened from disk), the page keeps its files in a service
// worker's cache, so that it works offline after one visit; a new page on
// the server replaces them, and an open page says so.
function registerServiceWorker() {
    if (!/^https?:$/.test(location.protocol)) return;
    // Linked here, not in the page: opened from disk, a browser may not
    // fetch the manifest, and says so as a console error.
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    if (!("serviceWorker" in navigator)) return;
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
        if (!hadController) {
            showAppNote("The converter now works offline too: this address opens it without a network.");
            return;
        }
        elements.reload.hidden = false;
        showAppNote("A new version of the converter is ready: reload the page to use it" +
            `${busy ? ", once the conversion has ended" : ""}.`);
        if (!busy) setStatus("A new version of the page is ready: reload it to use it.");
    });
    navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn(`The page will not work offline: ${error.message}`);
    });
    // Where the browser offers installing it, a button does.
    let installing = null;
    window.addEventListener("beforeinstallprompt", (event) => {
        event.preventDefault();
        installing = event;
        elements.install.hidden = false;
        elements.appBar.hidden = false;
    });
    elements.install.addEventListener("click", async () => {
        if (!installing) return;
        installing.prompt();
        await installing.userChoice.catch(() => null);
        installing = null;
        elements.install.hidden = true;
    });
    window.addEventListener("appinstalled", () => {
        elements.install.hidden = true;
        showAppNote("The converter is installed: open it like any other program, even offline.");
    });
    elements.reload.addEventListener("click", () => location.reload());
}

function showAppNote(text) {
    elements.appNotes.textContent = text;
    elements.appBar.hidden = false;
}

// Installed, the page opens the banks, programs and zips that the system
// hands it, as if they were chosen.
function takeLaunchedFiles() {
    if (!("launchQueue" in window)) return;
    window.launchQueue.setConsumer(async (launch) => {
        const files = await Promise.all(launch.files.map((handle) => handle.getFile()));
        await addFiles(files.map((file) => ({ file, path: file.name })));
    });
}

function setUp() {
    for (const id of [
        "drop-zone", "choose-files", "choose-folder", "file-input", "folder-input", "inputs", "input-rows",
        "summary", "warnings", "clear", "per-bank", "product-id", "product-id-error", "convert", "save-zip",
        "save-folder", "cancel", "progress", "status", "downloads", "next-steps", "convert-why", "product-id-reset",
        "app-bar", "app-notes", "install", "reload",
    ]) {
        elements[id.replace(/-(\w)/g, (_, c) => c.toUpperCase())] = document.getElementById(id);
    }
    elements.table = elements.inputs;

    elements.chooseFiles.addEventListener("click", () => elements.fileInput.click());
    elements.chooseFolder.addEventListener("click", () => elements.folderInput.click());
    for (const input of [elements.fileInput, elements.folderInput]) {
        input.addEventListener("change", () => {
            addFiles(filesOfInput(input));
            input.value = "";
        });
    }
    // The whole page takes drops; the zone lights up while files are
    // dragged over any part of it (enter and leave come for every element).
    const zone = elements.dropZone;
    let dragDepth = 0;
    const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
    window.addEventListener("dragenter", (event) => {
        if (!carriesFiles(event)) return;
        ++dragDepth;
        zone.classList.add("dragging");
    });
    window.addEventListener("dragleave", (event) => {
        if (!carriesFiles(event)) return;
        dragDepth = Math.max(0, dragDepth - 1);
        if (dragDepth === 0) zone.classList.remove("dragging");
    });
    window.addEventListener("dragover", (event) => {
        // Also keeps a dropped file from being opened in the tab.
        event.preventDefault();
        if (carriesFiles(event)) zone.classList.add("dragging");
    });
    window.addEventListener("drop", async (event) => {
        event.preventDefault();
        dragDepth = 0;
        zone.classList.remove("dragging");
        addFiles(await filesOfDrop(event.dataTransfer));
    });

    elements.clear.addEventListener("click", clearRows);
    elements.perBank.addEventListener("change", () => {
        for (const row of rows) renderPrograms(row);
    });
    elements.productId.addEventListener("input", checkProductId);
    elements.productIdReset.addEventListener("click", resetProductId);
    elements.status.tabIndex = -1;
    elements.convert.addEventListener("click", () => startConversion({}));
    if (typeof window.showSaveFilePicker === "function") {
        elements.saveZip.hidden = false;
        elements.saveZip.addEventListener("click", saveAsOneZip);
    }
    if (typeof window.showDirectoryPicker === "function") {
        elements.saveFolder.hidden = false;
        elements.saveFolder.addEventListener("click", saveIntoFolder);
    }
    elements.cancel.addEventListener("click", () => worker.postMessage({ type: "cancel" }));
    const notes = missingFeatures();
    const engineNotes = document.getElementById("engine-notes");
    engineNotes.textContent = notes.join(" ");
    engineNotes.hidden = notes.length === 0;
    worker.postMessage({ type: "start" });
    refresh();
    registerServiceWorker();
    takeLaunchedFiles();
}

setUp();
