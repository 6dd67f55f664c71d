// The table of chosen files: a line for each row, drawn in batches as rows
// are read or converted; the files an archive or a choice leaves out, past a
// few, as one folded line with their count that opens on demand, a page of
// them at a time, so that a pack of any size is never laid out whole.

import { Status } from "./rows.js";
import { adviceFor } from "../advice.js";

// ms between redrawings of the table, and more for each of its lines: each
// lays the whole table out again.
const kDrawInterval = 100;
const kDrawIntervalPerLine = 1;
// Left-out files shown one by one up to this many per archive or choice;
// more are folded into one line.
export const kLeftOutShown = 20;
// Shown at a time when a folded line is opened, and for each "more".
const kFoldPage = 200;

function cell(tag, text, attributes = {}) {
    const element = document.createElement(tag);
    if (text !== undefined) element.textContent = text;
    for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
    return element;
}
export { cell };

function statusText(row) {
    switch (row.status) {
        case Status.reading: return "reading…";
        case Status.duplicate: return `duplicate of row ${row.duplicateOf.number}: converted once`;
        case Status.refused: return `refused: ${row.refusal}`;
        case Status.skipped: return `skipped: ${row.skipReason || "not a .fxb or .fxp file"}`;
        default: return row.status;
    }
}

function kindText(row) {
    return row.kind === "bank" || row.kind === "program" ? row.kind : "—";
}

// The musician's words and what to do, for a refused file, a warning, or a
// file skipped for a reason that asks for something.
function adviceOf(row) {
    const reasons = [];
    if (row.status === Status.refused) reasons.push(row.refusal);
    if (row.status === Status.skipped && row.skipReason) reasons.push(row.skipReason);
    reasons.push(...row.warnings);
    return reasons.map(adviceFor).filter(({ todo }) => todo !== "Nothing to do.");
}

// The left-out files of one archive or choice, past kLeftOutShown: one line.
export class Fold {
    constructor(source) {
        this.source = source;  // the archive's path, or "" for a choice's files
        this.rows = [];
        this.open = false;
        this.shown = 0;
        this.element = null;
    }
}

export class Table {
    // elements: {table, inputRows, perBank}; remove(row) removes a row.
    constructor(elements, remove) {
        this.elements = elements;
        this.remove = remove;
        this.busy = false;
        this.lines = 0;
        this.changedRows = new Set();
        this.drawTimer = 0;
        this.lastDrawn = 0;
        this.afterDraw = () => {};
    }

    // New rows, drawn at once: each in its fold when it has one.
    add(rows) {
        const folds = new Set();
        for (const row of rows) {
            if (row.fold) {
                const { fold } = row;
                fold.rows.push(row);
                if (!fold.element) {
                    fold.element = cell("tr", undefined, { class: "folded" });
                    this.elements.inputRows.append(fold.element);
                    ++this.lines;
                }
                folds.add(fold);
                continue;
            }
            row.element = cell("tr");
            this.elements.inputRows.append(row.element);
            ++this.lines;
            this.draw(row);
        }
        for (const fold of folds) this.drawFold(fold);
    }

    // A row read or converted: drawn with the others at most every
    // kDrawInterval, and less often in a long table.
    changed(row) {
        this.changedRows.add(row);
        const interval = Math.max(kDrawInterval, kDrawIntervalPerLine * this.lines);
        if (!this.drawTimer) this.drawTimer = setTimeout(() => this.drawChanged(), this.lastDrawn + interval - performance.now());
    }

    drawChanged() {
        clearTimeout(this.drawTimer);
        this.drawTimer = 0;
        this.lastDrawn = performance.now();
        for (const row of this.changedRows) if (row.element) this.draw(row);
        this.changedRows.clear();
        this.afterDraw();
    }

    clear() {
        clearTimeout(this.drawTimer);
        this.drawTimer = 0;
        this.changedRows.clear();
        this.lines = 0;
        this.elements.inputRows.replaceChildren();
    }

    setBusy(busy) {
        if (busy === this.busy) return;
        this.busy = busy;
        for (const button of this.elements.inputRows.querySelectorAll("button.remove")) button.disabled = busy;
    }

    draw(row) {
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
            button.addEventListener("click", () => this.toggle(row, button));
            fileCell.append(button);
            if (hadFocus) button.focus();
        } else {
            fileCell.textContent = row.path;
        }
        tr.append(fileCell);
        tr.append(cell("td", kindText(row), { class: row.kind ? "kind" : "kind none" }));
        tr.append(cell("td", row.programs ? String(row.programs.length) : "—", { class: row.programs ? "count" : "count none" }));
        const status = cell("td", undefined, { class: "status" });
        status.append(cell("span", statusText(row), { class: "status-word" }));
        for (const warning of row.warnings) status.append(cell("span", `warning: ${warning}`, { class: "warning" }));
        tr.append(status);
        const removeCell = cell("td", undefined, { class: "remove" });
        const remove = cell("button", "Remove",
            { type: "button", class: "quiet remove", "aria-label": `Remove ${row.path}` });
        remove.disabled = this.busy;
        remove.addEventListener("click", () => this.remove(row));
        removeCell.append(remove);
        tr.append(removeCell);
        if (removeHadFocus) remove.focus();
        this.drawAdvice(row);
        this.drawPrograms(row);
    }

    // The page's words for the row's reasons, on a line under it.
    drawAdvice(row) {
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

    // The folded line: the count and the common reason, a button that opens
    // it, and when open the rows shown so far with a button for more.
    drawFold(fold) {
        const tr = fold.element;
        const count = fold.rows.length;
        const reasons = new Set(fold.rows.map((row) => row.skipReason));
        const reason = reasons.size === 1 ? `: ${[...reasons][0]}` : "";
        const what = fold.source ? `${count} entries of ${fold.source} skipped` : `${count} files skipped`;
        tr.replaceChildren();
        tr.append(cell("td", "", { class: "number" }));
        const th = cell("th", undefined, { scope: "row", class: "file", colspan: "5" });
        const button = cell("button", `${what}${reason}`, {
            type: "button",
            class: "disclosure",
            "aria-expanded": fold.open ? "true" : "false",
        });
        button.addEventListener("click", () => {
            fold.open = !fold.open;
            fold.shown = fold.open ? Math.min(count, kFoldPage) : 0;
            this.drawFold(fold);
            button.focus();
        });
        th.append(button);
        tr.append(th);
        for (const row of fold.rows) {
            if (row.element) row.element.remove();
            if (row.adviceElement) row.adviceElement.remove();
            row.element = null;
            row.adviceElement = null;
        }
        if (fold.more) fold.more.remove();
        fold.more = null;
        if (!fold.open) return;
        let after = tr;
        for (const row of fold.rows.slice(0, fold.shown)) {
            row.element = cell("tr");
            after.after(row.element);
            this.draw(row);
            after = row.programsElement || row.adviceElement || row.element;
        }
        if (fold.shown < count) {
            fold.more = cell("tr", undefined, { class: "folded-more" });
            const td = cell("td", undefined, { colspan: "6" });
            const more = cell("button", `Show ${Math.min(kFoldPage, count - fold.shown)} more of ${count - fold.shown}`,
                { type: "button", class: "quiet" });
            more.addEventListener("click", () => {
                fold.shown = Math.min(count, fold.shown + kFoldPage);
                this.drawFold(fold);
            });
            td.append(more);
            fold.more.append(td);
            after.after(fold.more);
        }
    }

    toggle(row, button) {
        row.expanded = !row.expanded;
        button.setAttribute("aria-expanded", row.expanded ? "true" : "false");
        this.drawPrograms(row);
    }

    // Every open bank again, in the layout now chosen.
    redrawPrograms(rows) {
        for (const row of rows) if (row.element) this.drawPrograms(row);
    }

    drawPrograms(row) {
        if (!row.expanded || !row.programs) {
            if (row.programsElement) row.programsElement.remove();
            row.programsElement = null;
            return;
        }
        const perBank = this.elements.perBank.checked;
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
}
