// Only in the test build of the page: the core, but one that throws on the
// input of the chosen name, as a fault in the core would: while naming it
// (failWhen "name"), or while converting it (failWhen "convert": its
// deflating for a zip, its conversion for a folder).

export function failingCore(core, failOn, failWhen) {
    const fault = () => new Error(`planted fault on ${failOn}`);
    function PageConversion(productId, perBank, listOnly) {
        const conversion = new core.PageConversion(productId, perBank, listOnly);
        const fails = failWhen === "name" || !listOnly;
        return {
            convert: (name, bytes) => {
                if (fails && name === failOn) throw fault();
                return conversion.convert(name, bytes);
            },
            delete: () => conversion.delete(),
        };
    }
    const deflatedPatches = (productId, name, size) => {
        if (failWhen === "convert" && name === failOn) throw fault();
        return core.deflatedPatches(productId, name, size);
    };
    return new Proxy(core, {
        get(target, key) {
            if (key === "PageConversion") return PageConversion;
            if (key === "deflatedPatches") return deflatedPatches;
            return Reflect.get(target, key);
        },
    });
}
