// What the browser tests and the benchmark share: headless Chromium driven
// by puppeteer-core (from web/node_modules), downloads into a folder, a
// static server for the page, the native tools, and a small test tally; and
// the page in each browser engine behind one small interface (launchEngine):
// Chromium and Firefox driven by puppeteer-core, WebKit's MiniBrowser under
// WebKitWebDriver driven by selenium-webdriver on a virtual X display.

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import { createRequire } from "node:module";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, extname, join, resolve } from "node:path";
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

// The core's module under node, its wasm read from beside its script.
export async function loadCore(coreScript) {
    const createQvxCore = require(resolve(coreScript));
    return createQvxCore({ wasmBinary: readFileSync(resolve(coreScript).replace(/\.js$/, ".wasm")) });
}

// The native tools of build/native (or QVX_NATIVE_BUILD).
export function nativeTool(name) {
    const path = join(process.env.QVX_NATIVE_BUILD || join(sourceRoot, "build/native"), name);
    if (!existsSync(path)) throw new Error(`${path} is missing: build the native preset first`);
    return path;
}

// A test's command-line arguments: the first `required` of them must be
// given, and `valid` may check more; else the usage line ("node tests/web/"
// and `usage`) and exit status 2.
export function testArguments(usage, required, valid = () => true) {
    const args = process.argv.slice(2);
    if (args.slice(0, required).filter(Boolean).length < required || !valid(args)) {
        console.error(`usage: node tests/web/${usage}`);
        process.exit(2);
    }
    return args;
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

// The page tests' sample inputs, written into `inputs`: the demo bank, a
// program, a chunk bank (refused), a bank of wild values, a bank under a
// name beyond ASCII and a text file (skipped); the fuzz corpus they come
// from is made in `corpus`.
export function writeSampleInputs(inputs, corpus) {
    run(nativeTool("make_demo_bank"), [join(inputs, "demo.fxb")]);
    run(nativeTool("make_fuzz_corpus"), [freshFolder(corpus)]);
    for (const name of ["variant-1.fxp", "tag-FBCh.fxb", "wild.fxb"]) copyFileSync(join(corpus, name), join(inputs, name));
    copyFileSync(join(corpus, "names.fxb"), join(inputs, "Bässe.fxb"));
    writeFileSync(join(inputs, "notes.txt"), "not a bank\n");
}

// The zip checked by an independent reader, Python's zipfile.
export function checkZip(zip, ...options) {
    const result = spawnSync("python3", [join(sourceRoot, "tests/web/check_zip.py"), zip, ...options], {
        encoding: "utf8",
        maxBuffer: 64 * 1024 * 1024,
    });
    return { ok: result.status === 0, output: (result.stdout + result.stderr).trim() };
}

// qvxconvert --list, as {file: [{program, name, version, patch}]}: the
// numbers and versions as its rows write them, the names and patch files
// from its JSON lines, which hold them unquoted.
export function listing(inputs, options, cwd) {
    const list = (extra) => {
        const result = spawnSync(nativeTool("qvxconvert"), ["-l", ...extra, ...options, ...inputs], {
            cwd,
            encoding: "utf8",
            maxBuffer: 512 * 1024 * 1024,
        });
        // Status 1 says some input was refused; its programs are not listed.
        if (result.status !== 0 && result.status !== 1) throw new Error(`qvxconvert -l failed: ${result.stderr}`);
        return result.stdout.split("\n").filter(Boolean);
    };
    const names = new Map();
    for (const line of list(["--json"])) {
        const program = JSON.parse(line);
        if (program.status === "listed") names.set(`${program.input}\t${program.number}`, program);
    }
    const byFile = new Map();
    for (const line of list([]).slice(1)) {
        const [file, program, , version] = line.split("\t");
        const { name, patch } = names.get(`${file}\t${program}`);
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

// ---- The page in each engine

export const kEngines = ["chromium", "firefox", "webkit"];

function commandPath(names) {
    for (const name of names) {
        const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
        if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
    }
    return null;
}

const kWebKitBrowsers = [
    "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
    "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
    "/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser",
    "/usr/lib/aarch64-linux-gnu/webkitgtk-6.0/MiniBrowser",
];

async function freePort() {
    return new Promise((done, fail) => {
        const server = createNetServer();
        server.on("error", fail);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Waits for the next file that appears finished in `folder` (no partial
// file of the browser beside it) and keeps its size for a moment. The
// caller removes it, since an engine may save the next under the same name.
function folderDownloads(folder) {
    mkdirSync(folder, { recursive: true });
    const seen = new Set(readdirSync(folder));
    const partial = /\.(part|crdownload)$/;
    return async (timeoutMs = 120000) => {
        const deadline = Date.now() + timeoutMs;
        let candidate = null;
        let size = -1;
        while (Date.now() < deadline) {
            const names = readdirSync(folder);
            const done = names.filter((name) => !seen.has(name) && !partial.test(name) &&
                !names.some((other) => other !== name && other.startsWith(name) && partial.test(other)));
            if (done.length) {
                const path = join(folder, done[0]);
                const now = statSync(path).size;
                if (candidate === path && now === size) return { name: done[0], path };
                candidate = path;
                size = now;
            }
            await sleep(100);
        }
        throw new Error(`no download finished within ${timeoutMs / 1000} s`);
    };
}

// In the page, after it loaded: console errors, script errors, rejected
// promises and policy violations, kept for errors(); every Blob the page
// makes a URL for, kept for blobBytes(). (Before the page loaded, only
// the engines' own channels see them: Chromium's and Firefox's console.)
function watchPage() {
    if (window.qvxWatch) return;
    const watch = { errors: [], blobs: [] };
    window.qvxWatch = watch;
    const error = console.error.bind(console);
    console.error = (...args) => {
        watch.errors.push(args.map(String).join(" "));
        error(...args);
    };
    window.addEventListener("error", (event) => watch.errors.push(`script error: ${event.message}`));
    window.addEventListener("unhandledrejection", (event) => watch.errors.push(`unhandled: ${event.reason}`));
    document.addEventListener("securitypolicyviolation", (event) =>
        watch.errors.push(`policy violation: ${event.violatedDirective} ${event.blockedURI}`));
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
        watch.blobs.push(blob);
        return createObjectURL.call(URL, blob);
    };
}

// Chromium and Firefox through puppeteer-core.
class PuppeteerEngine {
    static async launch(name, downloadFolder) {
        const engine = new PuppeteerEngine();
        engine.name = name;
        engine.logged = [];
        engine.nextDownload = folderDownloads(downloadFolder);
        engine.profile = null;
        if (name === "chromium") {
            engine.browser = await launchBrowser();
            const session = await engine.browser.target().createCDPSession();
            await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloadFolder });
        } else {
            const executablePath = process.env.QVX_FIREFOX || commandPath(["firefox-esr", "firefox"]);
            if (!executablePath) throw new Error("no Firefox found: install it with ./scripts/install-web-deps.sh");
            engine.browser = await puppeteer.launch({
                browser: "firefox",
                executablePath,
                headless: true,
                protocolTimeout: 600000,
                extraPrefsFirefox: {
                    "browser.download.dir": downloadFolder,
                    "browser.download.folderList": 2,
                    "browser.download.useDownloadDir": true,
                    "browser.download.always_ask_before_handling_new_types": false,
                    "browser.helperApps.neverAsk.saveToDisk": "application/zip,application/octet-stream",
                },
            });
        }
        engine.page = await engine.browser.newPage();
        const note = (text) => engine.logged.push(text);
        engine.page.on("console", (message) => {
            if (message.type() === "error") note(`console: ${message.text()}`);
        });
        engine.page.on("pageerror", (error) => note(`page: ${error.message}`));
        engine.page.on("workercreated", (worker) => worker.on("console", (message) => {
            if (message.type() === "error") note(`worker console: ${message.text()}`);
        }));
        return engine;
    }
    async open(url) {
        await this.page.goto(url);
        await this.evaluate(watchPage);
    }
    evaluate(fn, ...args) {
        return this.page.evaluate(fn, ...args);
    }
    async waitFor(fn, timeoutMs = 30000, ...args) {
        await this.page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, ...args);
    }
    async chooseFiles(selector, paths) {
        await (await this.page.$(selector)).uploadFile(...paths);
    }
    async chooseFolder(selector, folder) {
        if (this.name === "chromium") await this.chooseFiles(selector, [folder]);
        else await chooseFolderNearest(this, selector, folder);
    }
    click(selector) {
        return this.page.click(selector);
    }
    async errors() {
        const inPage = await this.evaluate(() => window.qvxWatch.errors);
        return [...this.logged, ...inPage];
    }
    async close() {
        await this.browser.close();
    }
}

// WebKit: MiniBrowser under WebKitWebDriver, on a virtual X server of our
// own. Its automation shows no console to us, so only what watchPage sees
// once the page loaded counts as an error.
class WebKitEngine {
    static async launch(downloadFolder) {
        const { Builder, Capabilities } = require("selenium-webdriver");
        const engine = new WebKitEngine();
        engine.name = "webkit";
        engine.nextDownload = folderDownloads(downloadFolder);
        engine.children = [];
        const binary = process.env.QVX_WEBKIT_BROWSER || kWebKitBrowsers.find((path) => existsSync(path));
        if (!binary || !commandPath(["WebKitWebDriver"])) {
            throw new Error("no WebKitWebDriver and MiniBrowser found: install them with ./scripts/install-web-deps.sh");
        }
        // A home of its own, whose download folder is ours: MiniBrowser saves
        // downloads there without asking.
        engine.profile = mkdtempSync(join(tmpdir(), "qvx-webkit-"));
        mkdirSync(join(engine.profile, ".config"));
        writeFileSync(join(engine.profile, ".config/user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloadFolder}"\n`);
        const env = { ...process.env, HOME: engine.profile, XDG_CONFIG_HOME: join(engine.profile, ".config") };
        if (!process.env.QVX_WEBKIT_DISPLAY) {
            const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                { stdio: ["ignore", "ignore", "ignore", "pipe"] });
            engine.children.push(xvfb);
            const display = await new Promise((done, fail) => {
                let text = "";
                xvfb.stdio[3].on("data", (chunk) => {
                    text += chunk;
                    if (text.includes("\n")) done(text.trim());
                });
                xvfb.on("exit", () => fail(new Error("Xvfb did not start")));
                setTimeout(() => fail(new Error("no virtual X server within 15 s")), 15000);
            });
            env.DISPLAY = `:${display}`;
        } else {
            env.DISPLAY = process.env.QVX_WEBKIT_DISPLAY;
        }
        const port = await freePort();
        const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
        engine.children.push(driver);
        engine.driverLog = "";
        driver.stderr.on("data", (chunk) => (engine.driverLog += chunk));
        const capabilities = new Capabilities();
        capabilities.set("browserName", "MiniBrowser");
        capabilities.set("webkitgtk:browserOptions", { binary, args: ["--automation"] });
        const server = `http://127.0.0.1:${port}`;
        for (let attempt = 0; ; ++attempt) {
            try {
                engine.driver = await new Builder().usingServer(server).withCapabilities(capabilities).build();
                break;
            } catch (error) {
                // The driver may still be starting.
                if (attempt >= 50) {
                    engine.kill();
                    throw new Error(`WebKitWebDriver: ${error.message}\n${engine.driverLog}`);
                }
                await sleep(200);
            }
        }
        return engine;
    }
    async open(url) {
        await this.driver.get(url);
        await this.evaluate(watchPage);
    }
    // WebDriver runs a function body; its promise is awaited.
    evaluate(fn, ...args) {
        return this.driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
    }
    async waitFor(fn, timeoutMs = 30000, ...args) {
        const deadline = Date.now() + timeoutMs;
        while (!(await this.evaluate(fn, ...args))) {
            if (Date.now() > deadline) throw new Error(`webkit: waited ${timeoutMs / 1000} s for ${fn}`);
            await sleep(100);
        }
    }
    async chooseFiles(selector, paths) {
        const { By } = require("selenium-webdriver");
        await (await this.driver.findElement(By.css(selector))).sendKeys(paths.join("\n"));
    }
    chooseFolder(selector, folder) {
        return chooseFolderNearest(this, selector, folder);
    }
    async click(selector) {
        const { By } = require("selenium-webdriver");
        await (await this.driver.findElement(By.css(selector))).click();
    }
    errors() {
        return this.evaluate(() => window.qvxWatch.errors);
    }
    kill() {
        for (const child of this.children.reverse()) child.kill();
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
    async close() {
        try {
            await this.driver.quit();
        } finally {
            this.kill();
        }
    }
}

// Files from disk as the page's File objects, in window.qvxFiles: read by
// the browser through a scratch input of our own.
async function filesIntoPage(engine, paths) {
    await engine.evaluate(() => {
        const scratch = document.createElement("input");
        scratch.type = "file";
        scratch.multiple = true;
        scratch.id = "qvx-scratch-input";
        scratch.hidden = true;
        document.body.append(scratch);
    });
    await engine.chooseFiles("#qvx-scratch-input", paths);
    await engine.evaluate(() => {
        const scratch = document.getElementById("qvx-scratch-input");
        window.qvxFiles = Array.from(scratch.files);
        scratch.remove();
    });
}

// Firefox's and WebKit's automation can set no folder on a folder input
// (Firefox refuses a folder, WebKit gives the folder itself as one empty
// file). The nearest way: the folder's files, read from disk by the browser,
// get the paths a folder choice gives them, and the page's input hands them
// over with the change event a choice fires.
async function chooseFolderNearest(engine, selector, folder) {
    const files = filesUnder(folder);
    await filesIntoPage(engine, files.map((path) => join(folder, path)));
    await engine.evaluate((target, paths) => {
        const chosen = window.qvxFiles;
        chosen.forEach((file, i) => Object.defineProperty(file, "webkitRelativePath", { value: paths[i] }));
        const input = document.querySelector(target);
        Object.defineProperty(input, "files", { value: chosen, configurable: true });
        input.dispatchEvent(new Event("change", { bubbles: true }));
        delete input.files;
    }, selector, files.map((path) => `${basename(folder)}/${path}`));
}

// No engine's automation here drops files from disk but Chromium's, and
// that one only through its own protocol. The nearest way in every engine:
// the files, read from disk by the browser, dropped on the element in a
// drop event of the page's own making.
export async function dropFiles(engine, selector, paths) {
    await filesIntoPage(engine, paths);
    await engine.evaluate((target) => {
        const transfer = new DataTransfer();
        for (const file of window.qvxFiles) transfer.items.add(file);
        const zone = document.querySelector(target);
        for (const type of ["dragenter", "dragover", "drop"]) {
            zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }
    }, selector);
}

// One browser of the engine `name`, its downloads landing in downloadFolder.
export function launchEngine(name, downloadFolder) {
    mkdirSync(downloadFolder, { recursive: true });
    if (name === "webkit") return WebKitEngine.launch(downloadFolder);
    return PuppeteerEngine.launch(name, downloadFolder);
}

// The bytes of the index-th Blob the page made a URL for (from the end when
// negative), read in the page and handed over in base64 pieces.
export async function blobBytes(engine, index) {
    const size = await engine.evaluate((i) => window.qvxWatch.blobs.at(i).size, index);
    const pieces = [];
    const kPiece = 4 * 1024 * 1024;
    for (let at = 0; at < size; at += kPiece) {
        const text = await engine.evaluate(async (i, from, to) => {
            const bytes = new Uint8Array(await window.qvxWatch.blobs.at(i).slice(from, to).arrayBuffer());
            let binary = "";
            for (let k = 0; k < bytes.length; k += 32768) binary += String.fromCharCode(...bytes.subarray(k, k + 32768));
            return btoa(binary);
        }, index, at, Math.min(size, at + kPiece));
        pieces.push(Buffer.from(text, "base64"));
    }
    return Buffer.concat(pieces);
}

// ---- The largest zip an engine hands over

// In the page: a worker makes the Blob and hands it over; the page keeps it.
function makeBlob(size) {
    return new Promise((resolve) => {
        const source = `onmessage = (event) => {
            const size = event.data;
            // Pieces of 8 MiB, each of the 512 KiB a bank's patches about
            // take in the zip, as the page's worker collects them.
            const item = 512 * 1024;
            const pieces = [];
            for (let at = 0; at < size; at += 8 * 1024 * 1024) {
                const items = [];
                for (let from = at; from < Math.min(size, at + 8 * 1024 * 1024); from += item) {
                    const bytes = new Uint8Array(Math.min(item, size - from));
                    for (let i = 0; i < bytes.length; i += 4096) bytes[i] = (from + i) % 251;
                    items.push(bytes);
                }
                pieces.push(new Blob(items));
            }
            postMessage(new Blob(pieces, { type: "application/zip" }));
        };`;
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        worker.onmessage = (event) => {
            window.qvxLimitBlob = event.data;
            worker.terminate();
            resolve({ size: event.data.size });
        };
        worker.onerror = (event) => resolve({ error: event.message || "the worker stopped" });
        worker.postMessage(size);
    });
}

async function readBlob() {
    const blob = window.qvxLimitBlob;
    try {
        const tail = new Uint8Array(await blob.slice(blob.size - 16).arrayBuffer());
        if (tail.length !== 16) return { error: `its last 16 bytes read as ${tail.length}` };
        const reader = blob.stream().getReader();
        let total = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            total += value.length;
        }
        return { read: total };
    } catch (error) {
        return { error: error && error.message ? error.message : String(error) };
    }
}

function download(name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(window.qvxLimitBlob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
}

// Waits for the file `name` to reach `size` bytes in `folder`, with no
// partial file of the browser's beside it.
async function waitForSavedFile(folder, name, size) {
    const deadline = Date.now() + 60000 + (size / (1024 * 1024)) * 200;
    let last = -1;
    let still = 0;
    while (Date.now() < deadline) {
        const names = readdirSync(folder);
        const partial = names.some((other) => other !== name && other.startsWith(name));
        const now = names.includes(name) ? statSync(join(folder, name)).size : -1;
        if (now === size && !partial) return { saved: now };
        // A download that stops growing for half a minute has ended short.
        still = now === last ? still + 1 : 0;
        if (now >= 0 && still > 300 && !partial) return { error: `saved ${now} bytes of ${size}` };
        last = now;
        await sleep(100);
    }
    return { error: `not saved within the time allowed (${Math.max(last, 0)} bytes so far)` };
}

// A Blob of `size` bytes made in a worker of 8 MiB pieces as the page's
// worker makes its zips, handed to the page, read back there (its last
// bytes, then all of it as a stream) and downloaded into `downloads`, the
// saved file's size checked and the file removed. Returns what failed, or "".
export async function handOverBlob(engine, size, downloads) {
    const made = await engine.evaluate(makeBlob, size);
    if (made.error || made.size !== size) return `made ${made.error || `${made.size} bytes`}`;
    const read = await engine.evaluate(readBlob);
    if (read.error || read.read !== size) return `read ${read.error || `${read.read} bytes`}`;
    const name = `handed-over-${size}.zip`;
    await engine.evaluate(download, name);
    const saved = await waitForSavedFile(downloads, name, size);
    rmSync(join(downloads, name), { force: true });
    await engine.evaluate(() => {
        window.qvxLimitBlob = null;
    });
    return saved.error ? `download ${saved.error}` : "";
}
