// The page's service worker: keeps every file of one build of the page, so
// that later visits start without the network. web/finish-page.mjs writes the
// sw.js beside the page from this file, with the build's name (a hash of its
// files' contents) and its list of files, each with its own hash.
//
// A build's files go into a cache of the build's own name, all or none: each
// must match its hash (a file of another build, put on the server meanwhile,
// fails the install, and the worker before stays). The page is served from
// the cache of the worker that controls it, so a visit never mixes two
// builds; a new build's worker takes over once no page of the old one is open,
// and removes the old build's cache.
const CACHE = 'antipodes-BUILD_HASH';
const FILES = BUILD_FILES;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map(
    // Asked again of the server, which answers from the browser's own cache
    // what has not changed: the first visit downloaded it all already.
    (file) => new Request(file.url, { cache: 'no-cache', integrity: file.integrity })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('antipodes-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself, under whatever address it was opened by, is kept as the
  // folder's own address.
  const kept = request.mode === 'navigate' ? self.registration.scope : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(kept, { ignoreSearch: true }))
    .then((response) => response || fetch(request)));
});
