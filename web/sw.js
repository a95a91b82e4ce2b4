// The page's service worker: the game offline. It keeps the page, its script, the wasm and the data
// in a cache named after the build (plovane-build.js, written by `make web`, holds the version: a
// digest of the files' bytes, and their list) and answers the page's requests from that cache first.
// The browser looks for a new sw.js and plovane-build.js at each start; a new version is fetched in
// the background, takes over once fetched and serves the next start; the caches of older versions are
// then deleted. Nothing else is touched: the configuration request (another origin) and any request
// not for a file of the build go to the network as if there were no worker.
importScripts("plovane-build.js");

const build = self.plovaneBuild;
const CACHE = "plovane-" + build.version;
const FILES = Object.keys(build.files);

self.addEventListener("install", (event) => {
  // The browser's HTTP cache answers with what the page has just downloaded (a 304 when unchanged).
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => (f === "index.html" ? "./" : f))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("plovane-") && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  // The page, whatever its options (they are in the query), is index.html.
  const key = name === "" || name === "index.html" ? "./" : FILES.includes(name) ? name : null;
  if (!key) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key))
    .then((hit) => hit || fetch(request)));
});
