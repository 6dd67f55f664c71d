// The worker's queue of core jobs: one at a time, in order, and a job that
// fails fails alone.

import assert from "node:assert/strict";
import { test } from "node:test";

import { JobQueue } from "../../../web/src/worker/job_queue.js";

test("jobs run one at a time in the order they came", async () => {
    const queue = new JobQueue();
    const log = [];
    const job = (name, ms) => queue.run(async () => {
        log.push(`${name} starts`);
        await new Promise((done) => setTimeout(done, ms));
        log.push(`${name} ends`);
        return name;
    });
    assert.deepEqual(await Promise.all([job("a", 20), job("b", 0), job("c", 5)]), ["a", "b", "c"]);
    assert.deepEqual(log, ["a starts", "a ends", "b starts", "b ends", "c starts", "c ends"]);
});

test("a job that throws, or rejects, fails its own promise; the jobs after it still run", async () => {
    const queue = new JobQueue();
    const thrown = queue.run(() => {
        throw new Error("first");
    });
    const rejected = queue.run(async () => {
        throw new Error("second");
    });
    const after = queue.run(() => "third");
    await assert.rejects(thrown, /first/);
    await assert.rejects(rejected, /second/);
    assert.equal(await after, "third");
});
