"use strict";
// The offline copy of the site: each version in a cache of its own, filled
// whole before it is used. A file asked for with ?v=VERSION comes from that
// version's cache (or the network when this worker holds no such version),
// so a page never mixes two versions; the page itself comes from the network
// when it answers, so a new version is played on the next load.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "vortanix-" + VERSION;
const PAGE_TIMEOUT_MS = 4000;

// Asked for as the page asks: what it has just loaded comes from the
// browser's cache (a versioned name never changes), the page itself afresh.
function versioned(file) {
  return file === "index.html" ? new Request(file, { cache: "no-cache" })
                               : new Request(file + "?v=" + VERSION);
}

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(FILES.map(versioned)))
    .then(() => self.skipWaiting()));
});

// The version before stays too, for a page that still runs it.
self.addEventListener("activate", event => {
  event.waitUntil(caches.keys().then(names => {
    const ours = names.filter(n => n.startsWith("vortanix-") && n !== CACHE);
    return Promise.all(ours.slice(0, -1).map(n => caches.delete(n)));
  }).then(() => self.clients.claim()));
});

async function fromCache(name, request) {
  if (!(await caches.has(name))) return null;
  return (await caches.open(name)).match(request, { ignoreSearch: true });
}

async function page(request) {
  try {
    const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error("timeout")),
                                                          PAGE_TIMEOUT_MS));
    const answer = await Promise.race([fetch(request.url, { cache: "no-cache" }), timeout]);
    if (answer.ok) return answer;
  } catch (e) {
    // offline: the copy below
  }
  return (await fromCache(CACHE, "index.html")) || fetch(request);
}

self.addEventListener("fetch", event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  if (request.mode === "navigate") {
    if (url.pathname === scope || url.pathname === scope + "index.html")
      event.respondWith(page(request));
    return;
  }
  const version = url.searchParams.get("v") || VERSION;
  event.respondWith(fromCache("vortanix-" + version, request)
    .then(hit => hit || fetch(request, { cache: "no-cache" })));
});
