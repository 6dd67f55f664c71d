// What the browser tests and the benchmark share: headless Chromium driven
// by puppeteer-core (from web/node_modules), downloads into a folder, a
// static server for the page, the native tools, and a small test tally.

import { execFileSync, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const sourceRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(sourceRoot, "web/package.json"));
const puppeteer = require("puppeteer-core");

// Chromium from QVX_CHROMIUM, else the first on PATH.
export function findChromium() {
    if (process.env.QVX_CHROMIUM) return process.env.QVX_CHROMIUM;
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
        const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
        if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
    }
    throw new Error("no Chromium found: install it with ./scripts/install-web-deps.sh or set QVX_CHROMIUM");
}

export async function launchBrowser() {
    const profile = mkdtempSync(join(tmpdir(), "qvx-chromium-"));
    const args = [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, protocolTimeout: 600000 });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    };
    return browser;
}

// Downloads land in `folder`; wait(name) resolves with the path of the next
// finished download.
export async function catchDownloads(browser, folder) {
    mkdirSync(folder, { recursive: true });
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder, eventsEnabled: true });
    const names = new Map();
    const waiting = [];
    const finished = [];
    session.on("Browser.downloadWillBegin", (event) => names.set(event.guid, event.suggestedFilename));
    session.on("Browser.downloadProgress", (event) => {
        if (event.state !== "completed" && event.state !== "canceled") return;
        const result = { state: event.state, name: names.get(event.guid), path: join(folder, names.get(event.guid)) };
        const next = waiting.shift();
        if (next) next(result);
        else finished.push(result);
    });
    return {
        next: () => (finished.length ? Promise.resolve(finished.shift()) : new Promise((done) => waiting.push(done))),
    };
}

// Serves a folder on 127.0.0.1 and remembers every path asked for.
export async function serveFolder(folder) {
    const types = {
        ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
        ".webmanifest": "application/manifest+json",
    };
    const requests = [];
    const server = createServer((request, response) => {
        const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
        requests.push(path);
        const file = join(folder, path === "/" ? "index.html" : path);
        if (!file.startsWith(folder) || !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
        response.end(readFileSync(file));
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() };
}

// Every request the page and its worker make, with the URL.
export function recordRequests(page) {
    const urls = [];
    page.on("request", (request) => urls.push(request.url()));
    return urls;
}

export function pageUrlOf(webFolder) {
    return pathToFileURL(join(webFolder, "index.html")).href;
}

export async function waitUntilReady(page) {
    await page.waitForSelector("body[data-ready]", { timeout: 30000 });
}

// The native tools of build/native (or QVX_NATIVE_BUILD).
export function nativeTool(name) {
    const path = join(process.env.QVX_NATIVE_BUILD || join(sourceRoot, "build/native"), name);
    if (!existsSync(path)) throw new Error(`${path} is missing: build the native preset first`);
    return path;
}

export function run(command, args, options = {}) {
    return execFileSync(command, args, { encoding: "utf8", maxBuffer: 512 * 1024 * 1024, ...options });
}

export function freshFolder(path) {
    rmSync(path, { recursive: true, force: true });
    mkdirSync(path, { recursive: true });
    return path;
}

export function filesUnder(folder, prefix = "") {
    const found = [];
    for (const entry of readdirSync(join(folder, prefix), { withFileTypes: true })) {
        const path = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory()) found.push(...filesUnder(folder, path));
        else found.push(path);
    }
    return found;
}

// The zip checked by an independent reader, Python's zipfile.
export function checkZip(zip, ...options) {
    const result = spawnSync("python3", [join(sourceRoot, "tests/web/check_zip.py"), zip, ...options], {
        encoding: "utf8",
        maxBuffer: 64 * 1024 * 1024,
    });
    return { ok: result.status === 0, output: (result.stdout + result.stderr).trim() };
}

// A field of qvxconvert's listing as it is: one that would not be seen for
// what it is stands in single quotes, with \n, \t, \xHH, \' and \\ escapes.
function unquoted(field) {
    if (field.length < 2 || !field.startsWith("'") || !field.endsWith("'")) return field;
    const escapes = { n: "\n", t: "\t", "'": "'", "\\": "\\" };
    // \xHH is a byte, which may be part of a UTF-8 character.
    const pieces = field.slice(1, -1).split(/(\\x[0-9a-fA-F]{2}|\\.)/).map((piece) => {
        if (/^\\x/.test(piece)) return Buffer.from([parseInt(piece.slice(2), 16)]);
        return Buffer.from(piece.startsWith("\\") ? escapes[piece[1]] ?? piece[1] : piece, "utf8");
    });
    return Buffer.concat(pieces).toString("utf8");
}

// qvxconvert --list, as {file: [{program, name, version, patch}]}.
export function listing(inputs, options, cwd) {
    // Status 1 says some input was refused; its programs are not listed.
    const result = spawnSync(nativeTool("qvxconvert"), ["-l", ...options, ...inputs], {
        cwd,
        encoding: "utf8",
        maxBuffer: 512 * 1024 * 1024,
    });
    if (result.status !== 0 && result.status !== 1) throw new Error(`qvxconvert -l failed: ${result.stderr}`);
    const text = result.stdout;
    const byFile = new Map();
    for (const line of text.split("\n").slice(1)) {
        if (!line) continue;
        const [file, program, name, version, patch] = line.split("\t").map(unquoted);
        if (!byFile.has(file)) byFile.set(file, []);
        byFile.get(file).push({ program, name, version, patch });
    }
    return byFile;
}

// Counts checks and prints them as they come, and the closing tally.
export class Tally {
    constructor() {
        this.passed = 0;
        this.failed = 0;
    }
    // detail is shown as a comment when the check passes, as the reason when
    // it fails.
    check(condition, what, detail = "") {
        if (condition) {
            ++this.passed;
            console.log(`ok - ${what}`);
            if (detail) console.log(`# ${String(detail).replace(/\n/g, "\n# ")}`);
        } else {
            ++this.failed;
            console.log(`not ok - ${what}${detail ? `\n  ${String(detail).replace(/\n/g, "\n  ")}` : ""}`);
        }
        return condition;
    }
    equal(actual, expected, what) {
        const a = JSON.stringify(actual);
        const e = JSON.stringify(expected);
        if (a === e) return this.check(true, what);
        return this.check(false, what, `got      ${a.slice(0, 2000)}\nexpected ${e.slice(0, 2000)}`);
    }
    finish() {
        console.log(`${this.passed} passed, ${this.failed} failed`);
        process.exitCode = this.failed ? 1 : 0;
    }
}
