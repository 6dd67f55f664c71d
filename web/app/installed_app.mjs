// The files that make the served page an installable app that works
// offline: the manifest, the icons, and the service worker, whose cache is
// named after the version and a hash of every file it keeps, so that each
// new build of the page is a new worker that replaces the old one's cache.
// Called by build.mjs after it has written the page's own files.

import { createHash } from "node:crypto";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { appIcon, kIconSizes } from "./app_icons.mjs";

const source = dirname(fileURLToPath(import.meta.url));
const kPageFiles = ["index.html", "page.js", "style.css"];

export function writeAppFiles(output, version) {
    copyFileSync(join(source, "manifest.webmanifest"), join(output, "manifest.webmanifest"));
    const icons = kIconSizes.map((size) => `icon-${size}.png`);
    kIconSizes.forEach((size, i) => writeFileSync(join(output, icons[i]), appIcon(size)));

    const cached = [...kPageFiles, "manifest.webmanifest", ...icons];
    const hash = createHash("sha256");
    for (const file of cached) hash.update(file).update(readFileSync(join(output, file)));
    const cacheName = `qvx-page-${version}-${hash.digest("hex").slice(0, 16)}`;
    const worker = readFileSync(join(source, "service_worker.js"), "utf8")
        .replace("@CACHE_NAME@", cacheName)
        .replace("@PAGE_FILES@", JSON.stringify(["./", ...cached]));
    writeFileSync(join(output, "sw.js"), worker);
}
