// Bundles the page into one static folder: index.html, style.css and
// page.js (and, for a served page, the app's manifest, icons and sw.js).
// The modules under src/ are bundled by esbuild: the conversion worker
// (src/worker/main.js) and the deflater (src/deflater/main.js) each into one
// script, carried by page.js (src/page/start.js) as text, with the core's
// module and the bytes of its wasm in base64 before them, to start each
// from a Blob URL. A page opened from disk may load neither a worker script
// nor a module by URL, and the page's policy forbids every fetch, so the
// workers instantiate the wasm from the bytes they carry.
//
// node web/build.mjs [--test-hooks] CORE_JS OUTPUT_FOLDER VERSION   (CORE_WASM beside CORE_JS)
//
// --test-hooks builds the page for the tests that plant a fault in the core
// (src/test_double.js); the page itself never carries it.

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "esbuild";

import { writeAppFiles } from "./app/installed_app.mjs";

const args = process.argv.slice(2);
const testHooks = args[0] === "--test-hooks";
const [coreScript, output, version] = testHooks ? args.slice(1) : args;
if (!coreScript || !output || !version) {
    console.error("usage: node web/build.mjs [--test-hooks] CORE_JS OUTPUT_FOLDER VERSION");
    process.exit(2);
}
const source = dirname(fileURLToPath(import.meta.url));
const read = (path) => readFileSync(path, "utf8");

// The page itself carries none of the test hooks' code: their module is an
// empty one there (and its calls sit behind QVX_TEST_HOOKS, false).
const withoutTestHooks = {
    name: "without-test-hooks",
    setup(builder) {
        builder.onResolve({ filter: /\/test_hooks\.js$/ }, () => ({ path: "test_hooks", namespace: "no-test-hooks" }));
        builder.onLoad({ filter: /.*/, namespace: "no-test-hooks" }, () => ({
            contents: "export function plantedFault() {}",
            loader: "js",
        }));
    },
};

async function bundle(entry, plugins = []) {
    const result = await build({
        entryPoints: [join(source, entry)],
        bundle: true,
        format: "iife",
        target: "es2022",
        write: false,
        charset: "utf8",
        legalComments: "none",
        define: { QVX_TEST_HOOKS: testHooks ? "true" : "false" },
        plugins: testHooks ? plugins : [withoutTestHooks, ...plugins],
        logLevel: "warning",
    });
    return result.outputFiles[0].text;
}

// The core's module, defining createQvxCore, after the bytes of its wasm.
const coreWasm = readFileSync(coreScript.replace(/\.js$/, ".wasm")).toString("base64");
const workerScripts = {
    coreScript: `"use strict";\nconst kCoreWasm = "${coreWasm}";\n${read(coreScript)}`,
    conversionWorkerScript: await bundle("src/worker/main.js"),
    deflaterScript: await bundle("src/deflater/main.js"),
};
// The page imports them from "qvx:worker-scripts".
const workerScriptsModule = {
    name: "worker-scripts",
    setup(builder) {
        builder.onResolve({ filter: /^qvx:worker-scripts$/ }, (found) => ({ path: found.path, namespace: "qvx" }));
        builder.onLoad({ filter: /.*/, namespace: "qvx" }, () => ({
            contents: Object.entries(workerScripts).map(([name, text]) =>
                `export const ${name} = ${JSON.stringify(text)};`).join("\n"),
            loader: "js",
        }));
    },
};
const page = await bundle("src/page/start.js", [workerScriptsModule]);

mkdirSync(output, { recursive: true });
writeFileSync(join(output, "page.js"), page);
writeFileSync(join(output, "index.html"), read(join(source, "index.html")).replaceAll("@VERSION@", version));
copyFileSync(join(source, "style.css"), join(output, "style.css"));
// Served, the page also installs as an app and works offline.
writeAppFiles(output, version);
