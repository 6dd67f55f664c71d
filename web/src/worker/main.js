// The conversion worker: reads the chosen files, has the core name and
// convert them, and writes the patches into zips or a folder, so that the
// page stays responsive however large the library. Every job that touches
// the core waits its turn in one queue, and fails alone.

import { Channel, Message, errorText } from "../protocol.js";
import { WorkerReads, probeWorkerReads } from "../engine.js";
import { loadCore } from "../core.js";
import { Converter } from "./converting.js";
import { JobQueue } from "./job_queue.js";
import { Naming } from "./naming.js";
import { Reading } from "./reading.js";
import { plantedFault } from "../test_hooks.js";

const page = new Channel(self);
const queue = new JobQueue();
let started = null;  // resolves with {core, engine, reading, converter} once "start" came
let naming = null;

async function start({ engine, probe }) {
    const [core, canRead] = await Promise.all([loadCore(), probeWorkerReads(probe)]);
    const reads = new WorkerReads(canRead, async (blob, from, to) =>
        (await page.request(Message.read, { blob, from, to })).bytes);
    const reading = new Reading(core, reads);
    return { core, engine, reading, converter: new Converter(core, page, reading) };
}

// A job for the core, once it is there.
const job = (work) => (message) => queue.run(async () => work(await started, message));

async function nameInputs({ core, engine, reading }, { items }) {
    naming ||= new Naming(core);
    for (const item of items) {
        let named;
        try {
            const read = await reading.start(item);
            if (QVX_TEST_HOOKS) plantedFault(engine, "name", item.name);
            named = read.refusal ? { refusal: read.refusal } : naming.name(item.name, read.bytes);
        } catch (error) {
            named = { refusal: `the converter failed on it (${errorText(error)})` };
        }
        page.notify(Message.named, { id: item.id, ...named });
    }
    return {};
}

page.on(Message.start, (message) => {
    started ||= start(message);
    return job(({ core }) => ({ defaultProductId: core.defaultProductId(), productIdRule: core.productIdRule() }))();
})
    .on(Message.checkProductId, job(({ core }, { id }) => ({ valid: core.isValidProductId(id) })))
    .on(Message.classify, job(({ core }, { names }) => ({ kinds: names.map((name) => core.inputKindOf(name)) })))
    .on(Message.order, job(({ core }, { paths }) => ({ order: core.naturalOrder(paths) })))
    .on(Message.listArchive, job(({ reading }, { archiveId, file }) => reading.listing(archiveId, file)))
    .on(Message.name, job(nameInputs))
    .on(Message.forget, job(({ reading }) => {
        if (naming) naming.delete();
        naming = null;
        reading.forget();
    }))
    .on(Message.convert, job(({ converter, engine }, message) => converter.convert({ ...message, engine })))
    .on(Message.cancel, async () => {
        if (started) (await started).converter.cancel();
    })
    .on(Message.partTaken, async () => {
        if (started) (await started).converter.partTaken();
    })
    .on(Message.deflaterFailed, async ({ reason }) => {
        if (started) (await started).converter.deflaterFailed(reason);
    });
