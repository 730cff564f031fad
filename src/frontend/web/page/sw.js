// The page's service worker: it keeps every file of the site once the page
// has been visited, and answers the page's requests from them, so that the
// page loads and plays with the network gone, and a warm load asks the
// network for nothing but this worker's own update. The build writes the
// list of files and a version that changes with any of them; a new version
// takes the new files in before it takes over, and drops the old ones.

const kVersion = '{{version}}';
const kFiles = ['{{files}}'];
const kPrefix = 'kartolin-notes-';
const kCache = kPrefix + kVersion;

self.addEventListener('install', (event) => {
  // Where the browser can (static routing), what the cache has is answered
  // without starting this worker at all: a warm load gains its start-up.
  const routes = event.addRoutes ? event.addRoutes([{
    condition: { urlPattern: new URLPattern({ pathname: `${new URL(self.registration.scope).pathname}*` }) },
    source: 'cache',
  }]).catch(() => {}) : Promise.resolve();
  event.waitUntil((async () => {
    await routes;
    const cache = await caches.open(kCache);
    // Past the browser's own cache: the files as the server has them now.
    await cache.addAll(kFiles.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The page, however it is asked for: its folder or index.html, with any query.
    const path = new URL(request.url).pathname;
    const page = request.mode === 'navigate' && (path.endsWith('/') || path.endsWith('/index.html'));
    const kept = await cache.match(page ? './' : request, { ignoreSearch: page });
    return kept || fetch(request);
  })());
});
