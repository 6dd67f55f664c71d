// The names of the inputs read so far, in both layouts (flat and one folder
// per bank), decided in input order as a run decides them.

export class Naming {
    constructor(core) {
        this.flat = new core.PageConversion(core.defaultProductId(), false, true);
        this.perBank = new core.PageConversion(core.defaultProductId(), true, true);
    }

    // What the page shows of an input whose bytes were read: {refusal} or
    // {kind, warnings, programs: [{number, storedName, savedVersion, flat,
    // perBank}]}.
    name(name, bytes) {
        const flat = this.flat.convert(name, bytes);
        if (flat.refusal) return { refusal: flat.refusal };
        const perBank = this.perBank.convert(name, bytes);
        const programs = flat.programs.map((program, g) => ({
            number: program.number,
            storedName: program.storedName,
            savedVersion: program.savedVersion,
            flat: program.patchFile,
            perBank: perBank.programs[g].patchFile,
        }));
        return { kind: flat.kind, warnings: flat.warnings, programs };
    }

    delete() {
        this.flat.delete();
        this.perBank.delete();
    }
}
