// The conversion core in a worker: made from the bytes of its wasm, which
// the build puts before the worker's script with the core's module
// (createQvxCore, and kCoreWasm in base64): the module's own loader would
// fetch them, and a page opened from disk may fetch nothing.

export function loadCore() {
    return createQvxCore({ wasmBinary: Uint8Array.from(atob(kCoreWasm), (c) => c.charCodeAt(0)) });
}

// Copies bytes into the core's input buffer. The buffer is asked for first:
// making room may grow the core's memory, which gives HEAPU8 a new view.
export function putInput(core, bytes) {
    const address = core.inputAddress(bytes.length);
    core.HEAPU8.set(bytes, address);
}

// Converts and deflates an input's patches: {entries: [{length, crc,
// size}], data}, data the entries' bytes one after another, copied out of
// the core into `spare` when it is large enough.
export function deflatedPatches(core, productId, name, bytes, spare) {
    putInput(core, bytes);
    const result = core.deflatedPatches(productId, name, bytes.length);
    if (result.error || result.refusal) throw new Error(result.error || result.refusal);
    const size = result.bytes.length;
    // Room to spare, so that the next input's entries fit as well.
    const buffer = spare && spare.byteLength >= size ? spare : new ArrayBuffer(Math.ceil(size * 1.25));
    const data = new Uint8Array(buffer, 0, size);
    data.set(result.bytes);
    return { entries: result.entries, data };
}

// The entries of deflatedPatches, each with its bytes: [{data, crc, size}].
export function entriesIn({ entries, data }) {
    let at = 0;
    return entries.map(({ length, crc, size }) => {
        at += length;
        return { data: data.subarray(at - length, at), crc, size };
    });
}
