// Converting, as the page shows it: Convert (the zips downloaded, the first
// at once and each other one with a click of its own), Save as one zip… and
// Save into a folder…, the progress as each input ends, and in the end what
// the user has, where it is and what comes next: the zips, the zip or the
// folder written, or, when the conversion did not end, what is there and
// what is missing. What an earlier conversion left goes when the list
// changes.

import { Message, errorText } from "../protocol.js";
import { Status } from "./rows.js";
import { cell } from "./table.js";
import { afterFolderText, afterZipsText, filesText, kProductName, patchesText, sizeText, titleText }
    from "../wording.js";

const kZipName = "patches.zip";

function stemOf(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}

function zipName(converted) {
    return converted.length === 1 ? `${stemOf(converted[0].name)}.zip` : kZipName;
}

// One zip of a library in parts: "patches (part 2).zip".
function partName(name, index) {
    return `${stemOf(name)} (part ${index + 1}).zip`;
}

// Closing the tab would lose the conversion under way: only then the
// browser asks first.
function warnBeforeLeaving(event) {
    event.preventDefault();
    event.returnValue = "";
}

export class ConversionView {
    // page: {elements, engine, worker, rows, table, state, setStatus, refresh}.
    constructor(page) {
        this.page = page;
        this.conversion = null;
        this.lastDownloads = [];
        // The words of the last conversion's end, said again as the zips it
        // offered are taken.
        this.lastSays = null;
    }

    // What the last conversion left goes: its zips, its progress, its words,
    // and the rows' "converted" (the list has changed).
    forgetLastRun() {
        const { page } = this;
        const { elements } = page;
        if (page.state.busy) return;
        this.lastSays = null;
        for (const url of this.lastDownloads) URL.revokeObjectURL(url);
        this.lastDownloads = [];
        elements.downloads.replaceChildren();
        elements.downloads.hidden = true;
        elements.nextSteps.hidden = true;
        elements.progress.hidden = true;
        document.title = kProductName;
        if (/ converted into | written into |^Cancelled|^The conversion failed/.test(elements.status.textContent)) {
            page.setStatus("");
        }
        page.rows.stopped(page.rows.list);
    }

    // target: {directory} for a folder, {file} for one zip, or {} for downloads.
    async start(target) {
        const { page } = this;
        const { elements, rows } = page;
        const { directory = null, file = null } = target;
        const inputs = rows.inputsToConvert();
        const patches = inputs.reduce((sum, row) => sum + row.programs.length, 0);
        this.forgetLastRun();
        for (const name of Object.keys(elements.status.dataset)) delete elements.status.dataset[name];
        page.state.busy = true;
        window.addEventListener("beforeunload", warnBeforeLeaving);
        const conversion = { inputs, patches, directory, file, parts: [], waiting: null };
        this.conversion = conversion;
        elements.progress.max = inputs.length;
        elements.progress.value = 0;
        elements.progress.hidden = false;
        elements.progress.setAttribute("aria-valuetext", `0 of ${inputs.length} files`);
        page.setStatus(`Converting ${filesText(inputs.length)}…`);
        document.title = titleText({ done: 0, total: inputs.length });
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

    // One input ended: converted, or refused with its reason. The bar moves
    // input by input (it is laid out alone); its words and the status's are
    // the rows' counts, written when the table draws the rows (progress()).
    converted(message) {
        const { conversion, page } = this;
        if (!conversion) return;
        const row = page.rows.get(message.id);
        if (row) page.rows.converted(row, message.refusal);
        page.elements.progress.value = message.done;
    }

    // The progress in words, from the rows as the table shows them.
    progress() {
        const { conversion, page } = this;
        if (!conversion) return;
        const { inputs, patches } = conversion;
        const ended = inputs.filter((row) => row.status === Status.converted || row.status === Status.refused);
        const converted = ended.reduce((sum, row) => sum + (row.status === Status.converted ? row.programs.length : 0), 0);
        const text = `${ended.length} of ${inputs.length} files, ${converted} of ${patches} patches`;
        page.elements.progress.setAttribute("aria-valuetext", text);
        if (!conversion.waiting) page.setStatus(`Converting: ${text}`);
        document.title = titleText({ done: ended.length, total: inputs.length });
    }

    finish(text, { next = "", stopped = false } = {}) {
        const { elements } = this.page;
        this.page.state.busy = false;
        this.conversion = null;
        window.removeEventListener("beforeunload", warnBeforeLeaving);
        this.page.setStatus(text);
        elements.nextSteps.textContent = next;
        elements.nextSteps.hidden = next === "";
        if (stopped) {
            elements.progress.hidden = true;
            document.title = kProductName;
        }
        this.page.refresh();
        // Focus on the result: the first zip still to download, else the words.
        (elements.downloads.querySelector("button") || elements.status).focus();
    }

    // A zip made: the first is downloaded at once, as a single zip is; each
    // other one waits for a click of its own, which browsers let through
    // without asking (several downloads at once that a page starts by itself
    // they may stop). Opened from disk the page makes the next part only
    // once this one is taken, and lets go of the one before it then.
    part({ index, blob, size, entries, last, inMemory }) {
        const { conversion, page } = this;
        if (!conversion) return;
        const { elements } = page;
        // One zip is named after what it holds; parts after the whole run.
        const converted = conversion.inputs.filter((row) => row.status === Status.converted);
        const name = index === 0 && last ? zipName(converted) : partName(zipName(conversion.inputs), index);
        const url = URL.createObjectURL(blob);
        this.lastDownloads.push(url);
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
            page.worker.notify(Message.partTaken);
            const button = item.querySelector("button");
            if (button) button.remove();
            item.append(cell("span", " – downloaded", { class: "taken" }));
            const before = inMemory && conversion.parts[index - 1];
            if (before) {
                URL.revokeObjectURL(before.link.href);
                before.link.replaceWith(before.name);
            }
        };
        if (index === 0) {
            take();
            return;
        }
        const button = cell("button", `Download zip ${index + 1}`, { type: "button", class: "primary" });
        button.addEventListener("click", () => {
            take();
            (elements.downloads.querySelector("button") || elements.status).focus();
            if (this.conversion === conversion) {
                conversion.waiting = null;
                this.progress();
            }
            if (!page.state.busy && this.lastSays) page.setStatus(this.lastSays());
        });
        item.append(button);
        if (inMemory && !last) {
            conversion.waiting = part;
            page.setStatus(`Zip ${index + 1} is ready (${sizeText(size)}, ${patchesText(entries)}): download it with ` +
                "its button, and the page goes on with the next zip.");
            button.focus();
        }
    }

    done(message) {
        const { page } = this;
        const { elements } = page;
        const { inputs, directory, file, parts } = this.conversion;
        const converted = inputs.filter((row) => row.status === Status.converted);
        for (const [name, value] of Object.entries(message.timings)) elements.status.dataset[name] = String(Math.round(value));
        elements.status.dataset.patches = String(message.patches);
        document.title = titleText({ finished: patchesText(message.patches) });
        const refused = inputs.length - converted.length;
        const alsoRefused = refused ? ` ${refused} ${refused === 1 ? "file was" : "files were"} refused: see the list.` : "";
        const perBank = elements.perBank.checked;
        if (directory) {
            this.finish(`${message.patches} patches written into the folder ${directory.name}.${alsoRefused}`,
                { next: afterFolderText() });
            return;
        }
        elements.status.dataset.zipBytes = String(message.zipBytes);
        elements.status.dataset.heldPeak = String(message.heldPeak || 0);
        if (file) {
            this.finish(`${message.patches} patches converted into ${file.name} (${sizeText(message.zipBytes)}).${alsoRefused}`,
                { next: afterZipsText({ perBank, where: "where you saved it" }) });
            return;
        }
        elements.status.dataset.parts = String(message.parts);
        const next = afterZipsText({ perBank, zips: parts.length });
        if (parts.length === 1) {
            this.finish(`${message.patches} patches converted into ${parts[0].name} (${sizeText(message.zipBytes)}).` +
                alsoRefused, { next });
            return;
        }
        const says = () => {
            const toTake = parts.filter((part) => !part.taken).length;
            return `${message.patches} patches converted into ${parts.length} zips (${sizeText(message.zipBytes)} ` +
                `in all), each complete by itself${toTake ? `: download ${toTake === 1 ? "the last one"
                    : `the other ${toTake}`} with the buttons below` : ", all downloaded"}.${alsoRefused}`;
        };
        this.lastSays = says;
        this.finish(says(), { next });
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
        } else if (this.conversion.parts.some((part) => part.taken)) {
            const taken = this.conversion.parts.filter((part) => part.taken);
            const held = taken.reduce((sum, part) => sum + part.entries, 0);
            has = `${held} of ${patches} patches are in the ${taken.length === 1 ? "zip" : "zips"} downloaded, ` +
                `${taken.map((part) => part.name).join(", ")}; the others are missing (convert again to have them all)`;
        } else {
            has = "no zip was offered; nothing was downloaded";
        }
        // Zips not taken are not offered after a stop.
        for (const part of this.conversion.parts) if (!part.taken) part.item.remove();
        this.finish(`${why}: ${has}.${message.workerGone ? " Reload the page to convert again." : ""}`, { stopped: true });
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
