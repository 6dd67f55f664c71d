// The converter's page: the chosen files and what the core makes of them,
// the options, and the conversion into a zip or a folder. The work happens in
// a worker made from kWorkerSource, which the build puts before this script.
"use strict";

const kZipName = "patches.zip";
const kProgressInterval = 100;  // ms between updates of the progress text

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
let lastDownload = null;

const worker = new Worker(URL.createObjectURL(new Blob([kWorkerSource], { type: "text/javascript" })));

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

// The same file chosen twice is known by its place, size and time.
function identityOf(path, file) {
    return `${path}\u0000${file.size}\u0000${file.lastModified}`;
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
    const found = await openArchives(chosen);
    const isInput = (item) => !item.skipped && (item.refusal || item.entry || isSourceFile(item.file.name));
    const taken = found.filter(isInput);
    // As the command line takes a folder's files: "bank 2" before "bank 10".
    taken.sort((a, b) => comparePathsNaturally(a.path, b.path));
    const toName = [];
    for (const { file, path, entry, archiveId, refusal } of taken) {
        const name = baseNameOf(path);
        if (refusal) {
            addRow({ file, path, name, status: "refused", refusal });
            continue;
        }
        const identity = identityOf(path, file);
        const first = rowsByIdentity.get(identity);
        const row = addRow({ file, path, name, entry, archiveId, identity, status: first ? "duplicate" : "reading",
            duplicateOf: first });
        if (first) continue;
        rowsByIdentity.set(identity, row);
        toName.push({ id: row.id, file, name, entry, archiveId });
    }
    for (const item of found) {
        if (!isInput(item)) addRow({ file: item.file, path: item.path, status: "skipped", skipReason: item.skipped });
    }
    if (toName.length) worker.postMessage({ type: "name", items: toName });
    refresh();
}

// ---- The table of inputs

function addRow(fields) {
    const row = { id: nextId++, number: rows.length + 1, kind: null, programs: null, ...fields };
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

function renderRow(row) {
    const tr = row.element;
    const hadFocus = tr.contains(document.activeElement);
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
    tr.append(cell("td", statusText(row), { class: "status" }));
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
    const td = cell("td", undefined, { colspan: "5" });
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
    else row.element.after(tr);
    row.programsElement = tr;
}

function inputsToConvert() {
    return rows.filter((row) => row.status === "ready" || row.status === "converted");
}

function summary() {
    const count = (status) => rows.filter((row) => row.status === status).length;
    const inputs = inputsToConvert();
    const patches = inputs.reduce((sum, row) => sum + row.programs.length, 0);
    const parts = [`${inputs.length} ${inputs.length === 1 ? "file" : "files"} to convert, ${patches} patches`];
    if (count("duplicate")) parts.push(`${count("duplicate")} duplicate`);
    if (count("refused")) parts.push(`${count("refused")} refused`);
    if (count("skipped")) parts.push(`${count("skipped")} skipped`);
    if (count("reading")) parts.push(`${count("reading")} being read`);
    return parts.join(", ");
}

function refresh() {
    const reading = rows.some((row) => row.status === "reading");
    const ready = inputsToConvert().length > 0;
    elements.convert.disabled = busy || reading || !ready || !productIdValid;
    elements.saveFolder.disabled = elements.convert.disabled;
    elements.clear.disabled = busy || rows.length === 0;
    elements.chooseFiles.disabled = busy;
    elements.chooseFolder.disabled = busy;
    elements.perBank.disabled = busy;
    elements.productId.disabled = busy;
    elements.cancel.hidden = !busy;
    elements.summary.textContent = rows.length ? summary() : "No files chosen yet.";
    elements.table.hidden = rows.length === 0;
}

function clearRows() {
    if (busy) return;
    rows.length = 0;
    rowsById.clear();
    rowsByIdentity.clear();
    elements.inputRows.replaceChildren();
    worker.postMessage({ type: "forget" });
    setStatus("");
    refresh();
}

// ---- Converting

function setStatus(text) {
    elements.status.textContent = text;
}

function zipName(converted) {
    return converted.length === 1 ? `${stemOf(converted[0].name)}.zip` : kZipName;
}

function megabytes(bytes) {
    return `${(bytes / 1e6).toFixed(1)} MB`;
}

let conversion = null;

function startConversion(directory) {
    const inputs = inputsToConvert();
    const patches = inputs.reduce((sum, row) => sum + row.programs.length, 0);
    busy = true;
    conversion = { inputs, patches, directory, written: 0, lastText: 0 };
    elements.progress.max = inputs.length;
    elements.progress.value = 0;
    elements.progress.hidden = false;
    elements.progress.setAttribute("aria-valuetext", `0 of ${inputs.length} files`);
    setStatus(`Converting ${inputs.length} ${inputs.length === 1 ? "file" : "files"}…`);
    refresh();
    worker.postMessage({
        type: "convert",
        items: inputs.map((row) => ({
            id: row.id, file: row.file, name: row.name, entry: row.entry, archiveId: row.archiveId,
        })),
        perBank: elements.perBank.checked,
        productId: elements.productId.value,
        directory,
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
        renderRow(row);
    }
    const total = conversion.inputs.length;
    conversion.written = message.patches;
    elements.progress.value = message.done;
    const progressText = `${message.done} of ${total} files, ${message.patches} of ${conversion.patches} patches`;
    elements.progress.setAttribute("aria-valuetext", progressText);
    const now = performance.now();
    if (message.done === total || now - conversion.lastText >= kProgressInterval) {
        conversion.lastText = now;
        setStatus(`Converting: ${progressText}`);
    }
}

function finishConversion(text) {
    busy = false;
    conversion = null;
    setStatus(text);
    refresh();
}

function onDone(message) {
    const { inputs, directory } = conversion;
    const converted = inputs.filter((row) => row.status === "converted");
    const timings = message.timings;
    for (const [name, value] of Object.entries(timings)) elements.status.dataset[name] = String(Math.round(value));
    elements.status.dataset.patches = String(message.patches);
    if (directory) {
        finishConversion(`${message.patches} patches written into the folder ${directory.name}.`);
        return;
    }
    const name = zipName(converted);
    if (lastDownload) URL.revokeObjectURL(lastDownload);
    lastDownload = URL.createObjectURL(message.blob);
    elements.download.href = lastDownload;
    elements.download.download = name;
    elements.download.textContent = `Download ${name} again`;
    elements.download.hidden = false;
    elements.status.dataset.zipBytes = String(message.blob.size);
    finishConversion(`${message.patches} patches converted into ${name} (${megabytes(message.blob.size)}).`);
    elements.download.click();
}

// A conversion that did not end: its inputs are ready again. Files already
// written into a folder stay there; a zip is not made.
function onStopped(why) {
    const { inputs, directory, written } = conversion;
    for (const row of inputs) {
        if (row.status !== "converted") continue;
        row.status = "ready";
        renderRow(row);
    }
    const left = directory
        ? `${written} patches were written into the folder ${directory.name}`
        : "no zip was made";
    finishConversion(`${why}: ${left}.`);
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
    startConversion(directory);
}

// ---- Options

function checkProductId() {
    worker.postMessage({ type: "check-product-id", id: elements.productId.value });
}

function onProductId(message) {
    if (message.id !== elements.productId.value) return;  // an answer for an older text
    productIdValid = message.valid;
    elements.productId.setAttribute("aria-invalid", message.valid ? "false" : "true");
    elements.productIdError.textContent = message.valid ? "" : `The device product id may hold ${productIdRule}.`;
    refresh();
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
        case "ready":
            productIdRule = message.productIdRule.replace(/ are allowed$/, "");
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
            renderRow(row);
            refresh();
            if (!rows.some((other) => other.status === "reading")) setStatus(`Read: ${summary()}.`);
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
        case "done":
            onDone(message);
            break;
        case "cancelled":
            onStopped("Cancelled");
            break;
        case "failed":
            onStopped(`The conversion failed (${message.reason})`);
            break;
    }
};

// What this browser lacks, and what the page does instead.
function missingFeatures() {
    const notes = [];
    if (typeof window.showDirectoryPicker !== "function") {
        notes.push("This browser cannot write into a folder (Save into a folder): the patches come as a zip download.");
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
        if (hadController && !busy) setStatus("A new version of the page is ready: reload it to use it.");
    });
    navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn(`The page will not work offline: ${error.message}`);
    });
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
        "summary", "clear", "per-bank", "product-id", "product-id-error", "convert", "save-folder", "cancel",
        "progress", "status", "download",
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
    const zone = elements.dropZone;
    zone.addEventListener("dragover", (event) => {
        event.preventDefault();
        zone.classList.add("dragging");
    });
    zone.addEventListener("dragleave", () => zone.classList.remove("dragging"));
    zone.addEventListener("drop", async (event) => {
        event.preventDefault();
        zone.classList.remove("dragging");
        addFiles(await filesOfDrop(event.dataTransfer));
    });
    // A drop beside the zone must not open the file in the tab.
    window.addEventListener("dragover", (event) => event.preventDefault());
    window.addEventListener("drop", (event) => event.preventDefault());

    elements.clear.addEventListener("click", clearRows);
    elements.perBank.addEventListener("change", () => {
        for (const row of rows) renderPrograms(row);
    });
    elements.productId.addEventListener("input", checkProductId);
    elements.convert.addEventListener("click", () => startConversion(null));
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
