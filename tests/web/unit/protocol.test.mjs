// The protocol's channel over a real MessageChannel: requests and their
// replies, what a handler hands over, failures on either side, and notes.

import assert from "node:assert/strict";
import { test } from "node:test";

import { Channel, Transfer } from "../../../web/src/protocol.js";

function pair() {
    const { port1, port2 } = new MessageChannel();
    const a = new Channel(port1);
    const b = new Channel(port2);
    return { a, b, close: () => { port1.close(); port2.close(); } };
}

test("a request gets its own reply, whichever order the answers come in", async () => {
    const { a, b, close } = pair();
    b.on("echo", async ({ text, delay }) => {
        await new Promise((done) => setTimeout(done, delay));
        return { text };
    });
    const [slow, fast] = await Promise.all([
        a.request("echo", { text: "slow", delay: 30 }),
        a.request("echo", { text: "fast", delay: 0 }),
    ]);
    assert.deepEqual([slow.text, fast.text], ["slow", "fast"]);
    close();
});

test("buffers go with the request and come back with the reply, moved, not copied", async () => {
    const { a, b, close } = pair();
    b.on("double", ({ bytes }) => {
        for (let i = 0; i < bytes.length; ++i) bytes[i] *= 2;
        return new Transfer({ bytes }, [bytes.buffer]);
    });
    const sent = new Uint8Array([1, 2, 3]);
    const reply = a.request("double", { bytes: sent }, [sent.buffer]);
    assert.equal(sent.buffer.byteLength, 0, "the sender no longer holds the buffer");
    assert.deepEqual(Array.from((await reply).bytes), [2, 4, 6]);
    close();
});

test("a handler that throws fails that request only; a type nobody answers fails too", async () => {
    const { a, b, close } = pair();
    b.on("check", ({ value }) => {
        if (value < 0) throw new Error("below zero");
        return { value };
    });
    await assert.rejects(a.request("check", { value: -1 }), /below zero/);
    assert.equal((await a.request("check", { value: 1 })).value, 1);
    await assert.rejects(a.request("unknown"), /nothing here answers "unknown"/);
    close();
});

test("an end that is gone fails every waiting request and every later one, and its messages are dropped", async () => {
    const { a, b, close } = pair();
    b.on("never", () => new Promise(() => {}));
    const notes = [];
    a.on("note", ({ n }) => notes.push(n));
    const waiting = a.request("never");
    a.fail("the worker stopped");
    await assert.rejects(waiting, /the worker stopped/);
    await assert.rejects(a.request("never"), /the worker stopped/);
    b.notify("note", { n: 1 });
    await new Promise((done) => setTimeout(done, 20));
    assert.deepEqual(notes, []);
    close();
});

test("notes arrive in order, and a request's reply comes after the notes sent before it", async () => {
    const { a, b, close } = pair();
    const seen = [];
    a.on("progress", ({ n }) => seen.push(n));
    b.on("work", () => {
        for (let n = 1; n <= 3; ++n) b.notify("progress", { n });
        return { done: true };
    });
    await a.request("work");
    assert.deepEqual(seen, [1, 2, 3]);
    close();
});
