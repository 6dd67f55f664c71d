// A conversion: every input read, converted and named in order, its patches
// into zips or a folder. An input that fails is refused with its reason and
// the rest go on; what fails the whole conversion (a zip or the folder that
// cannot be written, a deflater gone) ends it with what the user has.

import { Channel, Message, errorText } from "../protocol.js";
import { deflatedPatches, entriesIn } from "../core.js";
import { FolderWriter } from "./folder_output.js";
import { ZipParts, emptyFolder } from "./zip_output.js";
import { privateFolder } from "../engine.js";
import { plantedFault } from "../test_hooks.js";

// At most this many inputs a deflater are under way, which bounds the bytes
// held at once.
const kInputsPerDeflater = 2;
// How long a deflater may take to start (to make its core) before it is
// given up and the others, or this worker, do its share.
const kDeflaterStartMs = 20000;

// The workers that convert and deflate the zip's entries, each with a core
// of its own: the worker that names the patches and writes the zip only
// stores what they give. The page starts them for each conversion and hands
// over a port to each: a worker that starts workers of its own hangs now and
// then in Firefox, and WebKit refuses it for a page opened from disk.
// Without deflaters the entries are made here.
class DeflatePool {
    // Set once deflaters were tried and none started: later conversions
    // make their entries here at once, without waiting for them again.
    static noneStart = false;

    static async fromPage(core, page, count) {
        if (DeflatePool.noneStart || count < 1) return new DeflatePool(core, page, []);
        const { ports } = await page.request(Message.startDeflaters, { count });
        return new DeflatePool(core, page, ports);
    }

    constructor(core, page, ports) {
        this.core = core;
        this.page = page;
        this.channels = [];
        this.failure = null;
        // Where no deflater started: the buffers the entries made here were
        // copied into, free again once they are stored.
        this.spareHere = [];
        // The buffers that inputs went to the deflaters in, back from them.
        // Each read makes a new buffer, garbage once the input is named; as
        // garbage here, in the one worker that reads them all, it is soon
        // collected, where a deflater would collect it only after tens of MB.
        this.spareInputs = [];
        this.turn = 0;
        // Only the deflaters that say they are ready are used: a browser may
        // make a worker that never runs.
        this.started = Promise.all(ports.map((port) => this.start(new Channel(port)))).then((ready) => {
            this.channels = ready.filter(Boolean);
            if (ports.length > 0 && this.channels.length === 0) DeflatePool.noneStart = true;
        });
    }
    start(channel) {
        const late = new Promise((resolve) => setTimeout(() => resolve(false), kDeflaterStartMs));
        return Promise.race([channel.request(Message.deflaterReady).then(() => true, () => false), late])
            .then((ready) => {
                if (ready) return channel;
                channel.close();
                return null;
            });
    }
    get size() {
        return Math.max(1, this.channels.length);
    }
    // bytes: the input's Uint8Array, copied into a buffer that goes to the
    // deflater and back. Resolves with {entries: [{data, crc, size}] in
    // program order, done}: done() once the entries are stored, so that
    // their buffer is used again. Rejects with the input's own failure.
    async deflate(productId, name, bytes) {
        await this.started;
        if (this.channels.length === 0) {
            const made = deflatedPatches(this.core, productId, name, bytes, this.spareHere.pop());
            return { entries: entriesIn(made), done: () => this.spareHere.push(made.data.buffer) };
        }
        const channel = this.channels[this.turn++ % this.channels.length];
        const spare = this.spareInputs.findIndex((buffer) => buffer.byteLength >= bytes.length);
        const buffer = spare >= 0 ? this.spareInputs.splice(spare, 1)[0] :
            new ArrayBuffer(Math.max(bytes.length, this.core.inputBytesRead()));
        const input = new Uint8Array(buffer, 0, bytes.length);
        input.set(bytes);
        const answer = await channel.request(Message.deflate, { productId, name, bytes: input }, [buffer]);
        if (answer.input) this.spareInputs.push(answer.input.buffer);
        if (answer.error) throw new Error(answer.error);
        const done = () => channel.notify(Message.spare, { buffer: answer.data.buffer }, [answer.data.buffer]);
        return { entries: entriesIn(answer), done };
    }
    // A deflater stopped (the page saw its error): what it had is lost, and
    // the conversion with it.
    onFailed(reason) {
        this.failure = new Error(reason);
        for (const channel of this.channels) channel.fail(this.failure);
    }
    close() {
        for (const channel of this.channels) channel.close();
        this.channels = [];
        this.page.notify(Message.stopDeflaters);
    }
}

// One conversion at a time; the page's cancel and a deflater's failure reach
// the one under way.
export class Converter {
    constructor(core, page, reading) {
        this.core = core;
        this.page = page;
        this.reading = reading;
        this.cancelled = false;
        this.pool = null;
        this.parts = null;
    }

    cancel() {
        this.cancelled = true;
        // A conversion waiting for the page to take a zip goes on, to stop.
        if (this.parts) this.parts.taken();
    }

    // The page has taken the last zip offered.
    partTaken() {
        if (this.parts) this.parts.taken();
    }

    deflaterFailed(reason) {
        if (this.pool) this.pool.onFailed(reason);
    }

    // Resolves with {outcome: "done", patches, timings, parts (their count),
    // zipBytes, heldPeak},
    // {outcome: "cancelled", stored} or {outcome: "failed", reason, stored,
    // fileClosed}; each input's end is told along the way ("converted"), and
    // each zip made ("part").
    async convert({ items, perBank, productId, directory, file, engine }) {
        const { core } = this;
        if (!core.isValidProductId(productId)) {
            return { outcome: "failed", reason: `device product id: ${core.productIdRule()}`, stored: 0 };
        }
        this.cancelled = false;
        const started = performance.now();
        const timings = { readMs: 0, convertMs: 0, zipMs: 0 };
        const folder = directory ? new FolderWriter(directory) : null;
        let conversion = null;
        let parts = null;
        // Inputs named whose entries are still being made, in order.
        const pending = [];
        let patches = 0;
        const report = (done, id, refusal) => this.page.notify(Message.converted, { id, refusal, done, patches });
        const store = async () => {
            const { item, index, result, deflating } = pending.shift();
            const zipFrom = performance.now();
            const programs = result.programs || [];
            let deflated = { entries: [], done: () => {} };
            let refusal = result.refusal;
            if (deflating) {
                try {
                    deflated = await deflating;
                    if (deflated.entries.length !== programs.length) throw new Error("its patches were not all made");
                } catch (error) {
                    if (this.pool.failure) throw this.pool.failure;
                    refusal = `the converter failed on it (${errorText(error)})`;
                    patches -= programs.length;
                    deflated = { entries: [], done: () => {} };
                }
            }
            const entries = deflated.entries.map((entry, g) => ({ ...entry, path: programs[g].patchFile }));
            await parts.add(entries, perBank);
            deflated.done();
            timings.zipMs += performance.now() - zipFrom;
            report(index + 1, item.id, refusal);
        };
        try {
            // Into a zip, the pool makes the texts; here they are only named.
            conversion = new core.PageConversion(productId, perBank, !directory);
            if (!folder) {
                const writable = file ? await file.createWritable() : null;
                // A download's parts wait in this tab's private folder,
                // emptied of the last conversion's.
                const waitingRoom = file ? null : await privateFolder();
                if (waitingRoom) await emptyFolder(waitingRoom);
                parts = new ZipParts(core, this.reading.reads, {
                    limit: engine.partLimit,
                    blobBudget: engine.blobBudget,
                    file,
                    writable,
                    folder: waitingRoom,
                    offer: (part) => this.page.notify(Message.part, part),
                });
                this.parts = parts;
                this.pool = await DeflatePool.fromPage(core, this.page, engine.deflateWorkers);
            }
            // The next file is read while this one is converted.
            let next = items.length ? this.reading.start(items[0]) : null;
            for (let i = 0; i < items.length; ++i) {
                const readFrom = performance.now();
                const read = await next.catch((error) => ({ refusal: `cannot read: ${errorText(error)}` }));
                next = i + 1 < items.length ? this.reading.start(items[i + 1]) : null;
                timings.readMs += performance.now() - readFrom;
                if (this.cancelled) break;
                let result = { refusal: read.refusal };
                if (!read.refusal) {
                    const convertFrom = performance.now();
                    try {
                        if (QVX_TEST_HOOKS) plantedFault(engine, "convert", items[i].name);
                        result = conversion.convert(items[i].name, read.bytes);
                    } catch (error) {
                        result = { refusal: `the converter failed on it (${errorText(error)})` };
                    }
                    timings.convertMs += performance.now() - convertFrom;
                }
                const programs = result.programs || [];
                patches += programs.length;
                if (folder) {
                    for (const program of programs) await folder.write(program.patchFile, program.text);
                    report(i + 1, items[i].id, result.refusal);
                    continue;
                }
                const deflating = programs.length ? this.pool.deflate(productId, items[i].name, read.bytes) : null;
                // A failure is taken up when the input's turn comes.
                if (deflating) deflating.catch(() => {});
                pending.push({ item: items[i], index: i, result, deflating });
                while (pending.length > kInputsPerDeflater * this.pool.size) await store();
            }
            if (next) next.catch(() => {});
            while (!this.cancelled && pending.length) await store();
            if (folder) await folder.finish();
            if (this.cancelled) return { outcome: "cancelled", stored: folder ? folder.written : 0 };
            const done = { outcome: "done", patches, timings };
            if (parts) {
                const finishFrom = performance.now();
                await parts.finish();
                done.parts = parts.parts.length;
                done.zipBytes = parts.madeBytes;
                done.heldPeak = parts.heldPeak;
                timings.zipMs += performance.now() - finishFrom;
            }
            timings.totalMs = performance.now() - started;
            timings.wasmMemory = core.HEAPU8.length;
            return done;
        } catch (error) {
            if (folder) await folder.settle();
            return {
                outcome: "failed",
                reason: errorText(error),
                stored: folder ? folder.written : 0,
                fileClosed: Boolean(parts && parts.fileClosed),
            };
        } finally {
            if (conversion) conversion.delete();
            if (parts) parts.discard();
            if (this.pool) this.pool.close();
            this.pool = null;
            this.parts = null;
        }
    }
}
