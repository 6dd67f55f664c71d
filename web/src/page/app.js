// The installed app. Served (not opened from disk), the page keeps its files
// in a service worker's cache, so that it works offline after one visit; a
// new page on the server replaces them, and an open page says so. Installed,
// it opens the banks, programs and zips that the system hands it.

export function registerServiceWorker(engine, page) {
    if (!engine.served) return;
    // Linked here, not in the page: opened from disk, a browser may not
    // fetch the manifest, and says so as a console error.
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    if (!engine.canWorkOffline) return;
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
        if (hadController && !page.state.busy) page.setStatus("A new version of the page is ready: reload it to use it.");
    });
    navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn(`The page will not work offline: ${error.message}`);
    });
}

export function takeLaunchedFiles(engine, inputs) {
    if (!engine.canTakeLaunchedFiles) return;
    window.launchQueue.setConsumer(async (launch) => {
        const files = await Promise.all(launch.files.map((handle) => handle.getFile()));
        await inputs.add(files.map((file) => ({ file, path: file.name })));
    });
}
