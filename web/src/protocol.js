// Every message between the page, the conversion worker and the deflaters,
// named once, and the one way they are sent: a note, or a request whose
// reply (or failure) comes back to the promise that asked.
//
//   page  --start, check-product-id, classify, order, list-archive,
//           name, convert (requests); forget, cancel, part-taken,
//           deflater-failed-->                                           conversion worker
//   page <--named, converted, part (notes); read, start-deflaters
//           (requests); stop-deflaters--                                 conversion worker
//   page  --serve (a port and the engine's answers)-->                   deflater
//   conversion worker --deflater-ready, deflate (requests); spare-->     deflater (over the port)

export const Message = Object.freeze({
    // The page asks the conversion worker.
    start: "start",
    checkProductId: "check-product-id",
    classify: "classify",
    order: "order",
    listArchive: "list-archive",
    name: "name",
    convert: "convert",
    // The page tells the conversion worker.
    forget: "forget",
    cancel: "cancel",
    partTaken: "part-taken",
    deflaterFailed: "deflater-failed",
    // The conversion worker tells the page, while a request runs.
    named: "named",
    converted: "converted",
    part: "part",
    stopDeflaters: "stop-deflaters",
    // The conversion worker asks the page.
    read: "read",
    startDeflaters: "start-deflaters",
    // The page hands a deflater its port.
    serve: "serve",
    // The conversion worker and a deflater, over that port.
    deflaterReady: "deflater-ready",
    deflate: "deflate",
    spare: "spare",
    // The answer to any request.
    reply: "reply",
});

export function errorText(error) {
    return error && error.message ? error.message : String(error);
}

// A handler's answer together with the buffers or ports it hands over.
export class Transfer {
    constructor(value, list) {
        this.value = value;
        this.list = list;
    }
}

// One end of a worker, the worker's own global scope, or a MessagePort.
export class Channel {
    constructor(port) {
        this.port = port;
        this.handlers = new Map();
        this.waiting = new Map();
        this.nextId = 1;
        this.failure = null;
        port.onmessage = (event) => this.receive(event.data);
    }

    // handler(message) answers a request with a value, a Transfer or a
    // promise of one; a throw is the request's failure. For a note its
    // answer is not used.
    on(type, handler) {
        this.handlers.set(type, handler);
        return this;
    }

    notify(type, fields = {}, transfer = []) {
        this.port.postMessage({ ...fields, type }, transfer);
    }

    request(type, fields = {}, transfer = []) {
        if (this.failure) return Promise.reject(this.failure);
        const requestId = this.nextId++;
        return new Promise((resolve, reject) => {
            this.waiting.set(requestId, { resolve, reject });
            this.port.postMessage({ ...fields, type, requestId }, transfer);
        });
    }

    // The other end is gone: every request waiting and every later one
    // fails with why.
    fail(reason) {
        this.failure = reason instanceof Error ? reason : new Error(reason);
        for (const { reject } of this.waiting.values()) reject(this.failure);
        this.waiting.clear();
    }

    close() {
        if (typeof this.port.close === "function") this.port.close();
        this.fail("the channel was closed");
    }

    async receive(message) {
        if (this.failure) return;  // from an end that is gone
        if (message.type === Message.reply) {
            const waiter = this.waiting.get(message.replyTo);
            if (!waiter) return;
            this.waiting.delete(message.replyTo);
            if (message.error !== undefined) waiter.reject(new Error(message.error));
            else waiter.resolve(message.value);
            return;
        }
        const handler = this.handlers.get(message.type);
        if (message.requestId === undefined) {
            if (handler) handler(message);
            return;
        }
        const reply = { type: Message.reply, replyTo: message.requestId };
        try {
            if (!handler) throw new Error(`nothing here answers "${message.type}"`);
            const answer = await handler(message);
            const [value, transfer] = answer instanceof Transfer ? [answer.value, answer.list] : [answer, []];
            this.port.postMessage({ ...reply, value }, transfer);
        } catch (error) {
            this.port.postMessage({ ...reply, error: errorText(error) });
        }
    }
}
