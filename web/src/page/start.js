// The converter's page: the chosen files and what the core makes of them,
// the options, and the conversion into a zip or a folder. The work happens
// in the workers; this wires the page's parts together once it loads.

import { Message } from "../protocol.js";
import { notesOf, probePage } from "../engine.js";
import { registerServiceWorker, takeLaunchedFiles } from "./app.js";
import { ConversionView } from "./conversion_view.js";
import { Inputs, filesOfDrop, filesOfInput } from "./inputs.js";
import { Rows } from "./rows.js";
import { Table, cell } from "./table.js";
import { startWorkers } from "./workers.js";
import { whyConvertIsOff } from "../wording.js";

// The elements the page's code uses, by their ids.
const kElementIds = [
    "drop-zone", "choose-files", "choose-folder", "file-input", "folder-input", "inputs", "input-rows",
    "summary", "warnings", "clear", "per-bank", "product-id", "product-id-error", "convert", "save-zip",
    "save-folder", "cancel", "progress", "status", "downloads", "engine-notes", "next-steps", "convert-why",
    "product-id-reset", "app-bar", "app-notes", "install", "reload",
];

function findElements() {
    const elements = {};
    for (const id of kElementIds) elements[id.replace(/-(\w)/g, (_, c) => c.toUpperCase())] = document.getElementById(id);
    elements.table = elements.inputs;
    return elements;
}

function setUp() {
    const engine = probePage();
    const elements = findElements();
    const state = { busy: false, productIdValid: true, productIdRule: "", defaultProductId: "", workerGone: null };
    const page = { engine, elements, state };
    page.setStatus = (text) => {
        elements.status.textContent = text;
    };
    page.rows = new Rows((row) => {
        if (row.element) page.table.changed(row);
    });
    page.table = new Table(elements, (row) => removeRow(row));
    page.worker = startWorkers(engine, (reason) => {
        state.workerGone = reason;
        page.rows.abandon(page.rows.list, `not read: ${reason}`);
        page.table.drawChanged();
        if (!view.conversion) page.readingEnded();
    });
    const inputs = new Inputs(page);
    const view = new ConversionView(page);
    page.listChanged = () => view.forgetLastRun();

    page.refresh = () => {
        const { rows } = page;
        // Whenever Convert cannot run, the page says why beside it.
        const why = whyConvertIsOff({
            counts: rows.counts(), files: rows.list.length, busy: state.busy, productIdValid: state.productIdValid,
            workerGone: state.workerGone,
        });
        const off = state.busy || why !== "";
        elements.convert.disabled = off;
        elements.convertWhy.textContent = why;
        elements.saveFolder.disabled = off;
        elements.saveZip.disabled = off;
        elements.clear.disabled = state.busy || rows.list.length === 0;
        elements.chooseFiles.disabled = state.busy;
        elements.chooseFolder.disabled = state.busy;
        elements.perBank.disabled = state.busy;
        elements.productId.disabled = state.busy;
        elements.productIdReset.disabled = state.busy || elements.productId.value === state.defaultProductId;
        elements.cancel.hidden = !state.busy;
        elements.summary.textContent = rows.summary();
        const warnings = rows.list.filter((row) => row.warnings.length).flatMap((row) =>
            row.warnings.map((warning) => cell("li", `${row.path}: ${warning}`)));
        elements.warnings.replaceChildren(...warnings);
        elements.warnings.hidden = warnings.length === 0;
        elements.table.hidden = rows.list.length === 0;
        page.table.setBusy(state.busy);
    };
    page.table.afterDraw = () => {
        view.progress();
        page.refresh();
    };
    page.readingEnded = () => {
        page.table.drawChanged();
        const gone = state.workerGone;
        page.setStatus(gone ? `${gone[0].toUpperCase()}${gone.slice(1)}: reload the page.`
            : inputs.noticeAfterReading || `Read: ${page.rows.summary()}.`);
        inputs.noticeAfterReading = null;
    };

    function clearRows() {
        if (state.busy) return;
        view.forgetLastRun();
        page.rows.clear();
        inputs.clear();
        page.table.clear();
        page.worker.notify(Message.forget);
        page.setStatus("");
        page.refresh();
    }

    // The names of the rows after it may change (a name it held is free), so
    // the others are taken again, in their order.
    function removeRow(row) {
        if (state.busy) return;
        const at = page.rows.list.indexOf(row);
        const kept = page.rows.list.filter((other) => other !== row).map(Inputs.itemOf);
        clearRows();
        inputs.take(kept);
        inputs.noticeAfterReading = `Removed ${row.path}.`;
        page.setStatus(inputs.noticeAfterReading);
        // Focus goes to the row that took its place, or the one before it
        // (a row drawn: not one folded away), or back to the choice of files.
        const { list } = page.rows;
        const next = list.slice(at).find((other) => other.element) || list.findLast((other) => other.element);
        (next ? next.element.querySelector("button.remove") : elements.chooseFiles).focus();
    }

    page.worker.on(Message.named, (message) => inputs.named(message));
    page.worker.on(Message.converted, (message) => view.converted(message));
    page.worker.on(Message.part, (message) => view.part(message));

    elements.chooseFiles.addEventListener("click", () => elements.fileInput.click());
    elements.chooseFolder.addEventListener("click", () => elements.folderInput.click());
    for (const input of [elements.fileInput, elements.folderInput]) {
        input.addEventListener("change", () => {
            inputs.add(filesOfInput(input));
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
        inputs.add(await filesOfDrop(event.dataTransfer, engine));
    });

    elements.clear.addEventListener("click", clearRows);
    elements.perBank.addEventListener("change", () => page.table.redrawPrograms(page.rows.list));
    elements.productId.addEventListener("input", async () => {
        const id = elements.productId.value;
        const { valid } = await page.worker.request(Message.checkProductId, { id }).catch(() => ({ valid: false }));
        if (id !== elements.productId.value) return;  // an answer for an older text
        state.productIdValid = valid;
        elements.productId.setAttribute("aria-invalid", valid ? "false" : "true");
        // The core's rule as it stands, after the subject it is said of.
        elements.productIdError.textContent = valid ? "" : `The device product id ${state.productIdRule}.`;
        page.refresh();
    });
    elements.productIdReset.addEventListener("click", () => {
        elements.productId.value = state.defaultProductId;
        elements.productId.dispatchEvent(new Event("input"));
        elements.productId.focus();
    });
    // Focus goes to the words of a conversion's end (see ConversionView).
    elements.status.tabIndex = -1;
    elements.convert.addEventListener("click", () => view.start({}));
    if (engine.canSaveFile) {
        elements.saveZip.hidden = false;
        elements.saveZip.addEventListener("click", () => view.saveAsOneZip());
    }
    if (engine.canWriteFolder) {
        elements.saveFolder.hidden = false;
        elements.saveFolder.addEventListener("click", () => view.saveIntoFolder());
    }
    elements.cancel.addEventListener("click", () => view.cancel());
    const notes = notesOf(engine);
    elements.engineNotes.textContent = notes.join(" ");
    elements.engineNotes.hidden = notes.length === 0;

    // A Blob of the page's own, for the worker to find out whether it may
    // read Blobs itself.
    page.worker.request(Message.start, { engine, probe: new Blob([new Uint8Array(1)]) }).then((ready) => {
        state.productIdRule = ready.productIdRule;
        state.defaultProductId = ready.defaultProductId;
        elements.productId.value = ready.defaultProductId;
        elements.productId.placeholder = ready.defaultProductId;
        // For the tests and the benchmark: the largest zip offered as one.
        document.body.dataset.partLimit = String(engine.partLimit);
        document.body.dataset.ready = "true";
    }, (error) => page.setStatus(`The page cannot convert here: ${error.message}. Reload the page.`));
    page.refresh();
    registerServiceWorker(engine, page);
    takeLaunchedFiles(engine, inputs);
}

setUp();
