// The installed app. Served (not opened from disk), the page keeps its files
// in a service worker's cache, so that it works offline after one visit, and
// says so once; a new page on the server replaces them, and an open page
// says so with a Reload button; where the browser offers installing the
// page, a button does. Installed, it opens the banks, programs and zips that
// the system hands it.

export function registerServiceWorker(engine, page) {
    if (!engine.served) return;
    // Linked here, not in the page: opened from disk, a browser may not
    // fetch the manifest, and says so as a console error.
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    offerInstalling(page);
    if (!engine.canWorkOffline) return;
    const { elements } = page;
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
        if (!hadController) {
            showNote(page, "The converter now works offline too: this address opens it without a network.");
            return;
        }
        elements.reload.hidden = false;
        showNote(page, "A new version of the converter is ready: reload the page to use it" +
            `${page.state.busy ? ", once the conversion has ended" : ""}.`);
        if (!page.state.busy) page.setStatus("A new version of the page is ready: reload it to use it.");
    });
    elements.reload.addEventListener("click", () => location.reload());
    navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn(`The page will not work offline: ${error.message}`);
    });
}

function showNote(page, text) {
    page.elements.appNotes.textContent = text;
    page.elements.appBar.hidden = false;
}

// The browser says when it would install the page; the button asks it to.
function offerInstalling(page) {
    const { elements } = page;
    let offer = null;
    window.addEventListener("beforeinstallprompt", (event) => {
        event.preventDefault();
        offer = event;
        elements.install.hidden = false;
        elements.appBar.hidden = false;
    });
    elements.install.addEventListener("click", async () => {
        if (!offer) return;
        offer.prompt();
        await offer.userChoice.catch(() => null);
        offer = null;
        elements.install.hidden = true;
    });
    window.addEventListener("appinstalled", () => {
        elements.install.hidden = true;
        showNote(page, "The converter is installed: open it as any other program, offline too.");
    });
}

export function takeLaunchedFiles(engine, inputs) {
    if (!engine.canTakeLaunchedFiles) return;
    window.launchQueue.setConsumer(async (launch) => {
        const files = await Promise.all(launch.files.map((handle) => handle.getFile()));
        await inputs.add(files.map((file) => ({ file, path: file.name })));
    });
}
