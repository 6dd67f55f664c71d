// The page's workers: the conversion worker, and the deflaters it asks for,
// each joined to it by a port of its own. Made from the scripts the build
// carries (the core's module and wasm first, then the worker's own), as
// Blob URLs: a page opened from disk may load no worker script by URL.

import { coreScript, conversionWorkerScript, deflaterScript } from "qvx:worker-scripts";
import { Channel, Message, Transfer } from "../protocol.js";

const scriptUrl = (script) =>
    URL.createObjectURL(new Blob([coreScript, "\n", script], { type: "text/javascript" }));

// gone(reason) is told once if the conversion worker stops.
export function startWorkers(engine, gone) {
    const worker = new Worker(scriptUrl(conversionWorkerScript));
    const channel = new Channel(worker);
    let deflaterUrl = null;
    let deflaters = [];
    const stopDeflaters = () => {
        for (const deflater of deflaters) deflater.terminate();
        deflaters = [];
    };
    worker.onerror = (event) => {
        event.preventDefault();
        const reason = `the page's converter stopped (${event.message || "an error in its worker"})`;
        worker.terminate();
        stopDeflaters();
        channel.fail(reason);
        gone(reason);
    };
    // The worker's reads, done here and their bytes handed over, where the
    // worker may read no Blob itself (see WorkerReads).
    channel.on(Message.read, async ({ blob, from, to }) => {
        const bytes = await blob.slice(from, to).arrayBuffer();
        return new Transfer({ bytes }, [bytes]);
    });
    channel.on(Message.startDeflaters, ({ count }) => {
        deflaterUrl ||= scriptUrl(deflaterScript);
        const ports = [];
        for (let i = 0; i < count; ++i) {
            let deflater;
            try {
                deflater = new Worker(deflaterUrl);
            } catch {
                break;
            }
            const { port1, port2 } = new MessageChannel();
            deflater.onerror = (event) => {
                event.preventDefault();
                channel.notify(Message.deflaterFailed, { reason: event.message || "a deflater stopped" });
            };
            new Channel(deflater).notify(Message.serve, { port: port2, engine }, [port2]);
            deflaters.push(deflater);
            ports.push(port1);
        }
        return new Transfer({ ports }, ports);
    });
    channel.on(Message.stopDeflaters, stopDeflaters);
    return channel;
}
