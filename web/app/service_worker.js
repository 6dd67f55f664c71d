// The page's service worker, when the page is served: it keeps the page's
// own files in a cache named after this build, so that the page opens and
// converts offline after one visit. A new build of the page is a new worker
// (the build writes its files' hash below); it fills its own cache, takes
// over, and drops the caches of older builds. The build fills in
// kCacheName and kPageFiles.
"use strict";

const kCacheName = "@CACHE_NAME@";
const kPageFiles = @PAGE_FILES@;

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(kCacheName);
        // Fresh from the server, not from the browser's HTTP cache.
        await cache.addAll(kPageFiles.map((file) => new Request(file, { cache: "reload" })));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== kCacheName) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

// The page's files from the cache; anything else (nothing, today) from the
// network. The page's address itself is its index.html.
self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(kCacheName);
        const cached = request.mode === "navigate"
            ? await cache.match("./", { ignoreSearch: true })
            : await cache.match(request, { ignoreSearch: true });
        return cached || fetch(request);
    })());
});
