// Only in the test build of the page (build.mjs --test-hooks): a fault
// planted where the conversion worker calls the core for the input of the
// chosen name (?fail-on=NAME), as a fault in the core would show:
//   fail-when=name      the core throws while naming it;
//   fail-when=convert   the core throws while converting it;
//   fail-when=stop-name, stop-convert   the worker stops there, with an
//                       error nothing catches.

export function plantedFault(engine, phase, name) {
    if (!engine.failOn || name !== engine.failOn) return;
    const fault = new Error(`planted fault on ${name}`);
    if (engine.failWhen === phase) throw fault;
    if (engine.failWhen === `stop-${phase}`) {
        queueMicrotask(() => {
            throw fault;
        });
    }
}
