// Bundles the page into one static folder: index.html, style.css and
// page.js (and, for a served page, the app's manifest, icons and sw.js).
// page.js carries the worker's code (the core's module, the bytes of its
// wasm in base64, and the worker script) as text, to start it from a Blob
// URL. A page opened from disk may load neither a worker script nor a
// module by URL, and the page's policy forbids every fetch, so the worker
// instantiates the wasm from the bytes it carries.
//
// node web/build.mjs CORE_JS OUTPUT_FOLDER VERSION   (CORE_WASM beside CORE_JS)

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { writeAppFiles } from "./app/installed_app.mjs";

const [coreScript, output, version] = process.argv.slice(2);
if (!coreScript || !output || !version) {
    console.error("usage: node web/build.mjs CORE_JS OUTPUT_FOLDER VERSION");
    process.exit(2);
}
const source = dirname(fileURLToPath(import.meta.url));
const read = (path) => readFileSync(path, "utf8");

const coreWasm = readFileSync(coreScript.replace(/\.js$/, ".wasm")).toString("base64");
const workerSource = `const kCoreWasm = "${coreWasm}";\n${read(coreScript)}\n` +
    read(join(source, "src/conversion_worker.js"));
// The page's modules of words, as part of its one script (their exports
// are its names).
const pageModule = (name) => read(join(source, name)).replace(/^export /gm, "");
const page = `"use strict";\nconst kWorkerSource = ${JSON.stringify(workerSource)};\n` +
    `${read(join(source, "src/natural_order.js"))}\n${pageModule("src/advice.js")}\n${pageModule("src/wording.js")}\n` +
    read(join(source, "src/page.js"));

mkdirSync(output, { recursive: true });
writeFileSync(join(output, "page.js"), page);
writeFileSync(join(output, "index.html"), read(join(source, "index.html")).replaceAll("@VERSION@", version));
copyFileSync(join(source, "style.css"), join(output, "style.css"));
// Served, the page also installs as an app and works offline.
writeAppFiles(output, version);
