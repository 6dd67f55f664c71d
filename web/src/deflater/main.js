// A deflater: converts and deflates inputs for the conversion worker, over
// the port the page gave it, and hands each input's buffer back. The
// buffers of the entries come back as spares once they are stored.

import { Channel, Message, Transfer, errorText } from "../protocol.js";
import { deflatedPatches, loadCore } from "../core.js";

// An input a deflater is given while the last is stored, and one more.
const kSpareOutputsKept = 3;

function serve({ port }) {
    const corePromise = loadCore();
    const spareOutputs = [];
    new Channel(port)
        .on(Message.deflaterReady, async () => {
            await corePromise;
            return {};
        })
        .on(Message.spare, ({ buffer }) => {
            if (spareOutputs.length < kSpareOutputsKept) spareOutputs.push(buffer);
        })
        .on(Message.deflate, async ({ productId, name, bytes }) => {
            const core = await corePromise;
            try {
                const { entries, data } = deflatedPatches(core, productId, name, bytes, spareOutputs.pop());
                return new Transfer({ entries, data, input: bytes }, [data.buffer, bytes.buffer]);
            } catch (error) {
                return new Transfer({ error: errorText(error), input: bytes }, [bytes.buffer]);
            }
        });
}

new Channel(self).on(Message.serve, serve);
