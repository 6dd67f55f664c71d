// Converting, as the page shows it: Convert (the zips downloaded), Save as
// one zip… and Save into a folder…, the progress as each input ends, and in
// the end what the user has: the zips to download, the zip or the folder
// written, or, when the conversion did not end, what is there and what is
// missing.

import { Message, errorText } from "../protocol.js";
import { Status } from "./rows.js";
import { cell } from "./table.js";

const kZipName = "patches.zip";
const kProgressInterval = 100;  // ms between updates of the progress text

function stemOf(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}

function zipName(converted) {
    return converted.length === 1 ? `${stemOf(converted[0].name)}.zip` : kZipName;
}

function partName(name, index, count) {
    return count === 1 ? name : `${stemOf(name)} (${index + 1} of ${count}).zip`;
}

function megabytes(bytes) {
    return `${(bytes / 1e6).toFixed(1)} MB`;
}

export class ConversionView {
    // page: {elements, engine, worker, rows, table, state, setStatus, refresh}.
    constructor(page) {
        this.page = page;
        this.conversion = null;
        this.lastDownloads = [];
    }

    // target: {directory} for a folder, {file} for one zip, or {} for downloads.
    async start(target) {
        const { page } = this;
        const { elements, rows } = page;
        const { directory = null, file = null } = target;
        const inputs = rows.inputsToConvert();
        const patches = inputs.reduce((sum, row) => sum + row.programs.length, 0);
        page.state.busy = true;
        for (const url of this.lastDownloads) URL.revokeObjectURL(url);
        this.lastDownloads = [];
        elements.downloads.replaceChildren();
        elements.downloads.hidden = true;
        const conversion = { inputs, patches, directory, file, lastText: 0 };
        this.conversion = conversion;
        elements.progress.max = inputs.length;
        elements.progress.value = 0;
        elements.progress.hidden = false;
        elements.progress.setAttribute("aria-valuetext", `0 of ${inputs.length} files`);
        page.setStatus(`Converting ${inputs.length} ${inputs.length === 1 ? "file" : "files"}…`);
        page.refresh();
        let outcome;
        try {
            outcome = await page.worker.request(Message.convert, {
                items: inputs.map((row) => ({
                    id: row.id, file: row.file, name: row.name, entry: row.entry, archiveId: row.archiveId,
                })),
                perBank: elements.perBank.checked,
                productId: elements.productId.value,
                directory,
                file,
            });
        } catch (error) {
            outcome = { outcome: "failed", reason: errorText(error), stored: 0, workerGone: true };
        }
        page.table.drawChanged();
        if (outcome.outcome === "done") this.done(outcome);
        else this.stopped(outcome.outcome === "cancelled" ? "Cancelled" : `The conversion failed (${outcome.reason})`,
            outcome);
    }

    cancel() {
        this.page.worker.notify(Message.cancel);
    }

    // One input ended: converted, or refused with its reason.
    converted(message) {
        const { conversion, page } = this;
        if (!conversion) return;
        const row = page.rows.get(message.id);
        if (row) page.rows.converted(row, message.refusal);
        const total = conversion.inputs.length;
        // The bar moves input by input: it is laid out alone.
        page.elements.progress.value = message.done;
        const progressText = `${message.done} of ${total} files, ${message.patches} of ${conversion.patches} patches`;
        page.elements.progress.setAttribute("aria-valuetext", progressText);
        const now = performance.now();
        if (message.done === total || now - conversion.lastText >= kProgressInterval) {
            conversion.lastText = now;
            page.setStatus(`Converting: ${progressText}`);
        }
    }

    finish(text) {
        this.page.state.busy = false;
        this.conversion = null;
        this.page.setStatus(text);
        this.page.refresh();
    }

    done(message) {
        const { page } = this;
        const { elements } = page;
        const { inputs, directory, file } = this.conversion;
        const converted = inputs.filter((row) => row.status === Status.converted);
        for (const [name, value] of Object.entries(message.timings)) elements.status.dataset[name] = String(Math.round(value));
        elements.status.dataset.patches = String(message.patches);
        const refused = inputs.length - converted.length;
        const alsoRefused = refused ? ` ${refused} ${refused === 1 ? "file was" : "files were"} refused: see the list.` : "";
        if (directory) {
            this.finish(`${message.patches} patches written into the folder ${directory.name}.${alsoRefused}`);
            return;
        }
        elements.status.dataset.zipBytes = String(message.zipBytes);
        if (file) {
            this.finish(`${message.patches} patches converted into ${file.name} (${megabytes(message.zipBytes)}).${alsoRefused}`);
            return;
        }
        const name = zipName(converted);
        const { parts } = message;
        elements.status.dataset.parts = String(parts.length);
        const links = parts.map((part, index) => {
            const url = URL.createObjectURL(part.blob);
            this.lastDownloads.push(url);
            const item = cell("li");
            const fileName = partName(name, index, parts.length);
            const link = cell("a", fileName, { href: url, download: fileName });
            item.append(link, ` (${megabytes(part.size)}, ${part.entries} patches)`);
            elements.downloads.append(item);
            return link;
        });
        elements.downloads.hidden = false;
        if (parts.length === 1) {
            this.finish(`${message.patches} patches converted into ${name} (${megabytes(message.zipBytes)}).${alsoRefused}`);
        } else {
            this.finish(`${message.patches} patches converted into ${parts.length} zips of ` +
                `${megabytes(message.zipBytes)} in all, each complete by itself; unpacked into one folder they give ` +
                `every patch. Each zip is downloaded; if your browser stopped one, use its link below.${alsoRefused}`);
        }
        for (const link of links) link.click();
    }

    // A conversion that did not end: what the user has, and what is missing.
    // Its inputs are ready again. Files already written into a folder stay
    // there; no zip is offered.
    stopped(why, message) {
        const { inputs, directory, file, patches } = this.conversion;
        this.page.rows.stopped(inputs);
        this.page.table.drawChanged();
        const stored = message.stored || 0;
        let has;
        if (directory) {
            has = message.workerGone
                ? `what was written before it stopped is in the folder ${directory.name}; the rest is missing ` +
                  "(reload the page and convert again into the folder to write them all)"
                : `${stored} of ${patches} patches are in the folder ${directory.name}; the other ${patches - stored} ` +
                  "are missing (convert again into the folder to write them all)";
        } else if (file) {
            has = message.fileClosed || message.workerGone ? `${file.name} does not hold the whole zip and should be deleted`
                : `nothing was saved in ${file.name}`;
        } else {
            has = "no zip was offered; nothing was downloaded";
        }
        this.finish(`${why}: ${has}.${message.workerGone ? " Reload the page to convert again." : ""}`);
    }

    async saveIntoFolder() {
        let directory;
        try {
            directory = await window.showDirectoryPicker({ mode: "readwrite", id: "qvx-patches" });
        } catch (error) {
            if (error && error.name === "AbortError") return;  // the user changed their mind
            this.page.setStatus(`Cannot open that folder: ${error.message}`);
            return;
        }
        await this.start({ directory });
    }

    async saveAsOneZip() {
        const converted = this.page.rows.inputsToConvert();
        let file;
        try {
            file = await window.showSaveFilePicker({
                suggestedName: zipName(converted),
                id: "qvx-zip",
                types: [{ description: "Zip archive", accept: { "application/zip": [".zip"] } }],
            });
        } catch (error) {
            if (error && error.name === "AbortError") return;
            this.page.setStatus(`Cannot save there: ${error.message}`);
            return;
        }
        await this.start({ file });
    }
}
