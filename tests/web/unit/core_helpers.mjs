// What the unit tests that run the core share: the page's core module under
// node (QVX_CORE_JS, else build/wasm/web/qvx_core.js), and demo banks made by
// the native tools.

import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { loadCore, nativeTool, run, sourceRoot } from "../browser.mjs";

// The worker's modules read the build's switch for its test hooks.
globalThis.QVX_TEST_HOOKS = false;

export function coreModule() {
    return loadCore(process.env.QVX_CORE_JS || join(sourceRoot, "build/wasm/web/qvx_core.js"));
}

// A library of `banks` demo banks in a new folder: {folder, bytes(b)}.
export function demoLibrary(banks) {
    const folder = mkdtempSync(join(tmpdir(), "qvx-unit-"));
    run(nativeTool("make_demo_bank"), ["--library", String(banks), join(folder, "library")]);
    return { folder, path: (b) => join(folder, "library", `bank ${b}.fxb`), bytes: (b) =>
        new Uint8Array(readFileSync(join(folder, "library", `bank ${b}.fxb`))) };
}
