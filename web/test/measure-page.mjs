// The page's figures as a new player meets it, on the plain page:
//   - what a first visit sends, counted on the server's sockets (headers and
//     bodies, the service worker's own requests included), by file; the
//     icons a browser fetches only to install the page are listed apart;
//   - the first intro frame, on first visits (a fresh browser context each),
//     beside the bare page's (web/bare) measured in the same run;
//   - over a slow line (1.6 Mbit/s, 150 ms): when the loading screen with its
//     bar is first painted, and the first intro frame.
// A report, not a test: it prints Markdown (docs/measuring.md holds a copy)
// and fails only when a page never shows what it waits for.
//
// Usage: node web/test/measure-page.mjs [--loads N] [--page FOLDER] [--bare FOLDER]

import path from 'node:path';
import { parseArgs } from 'node:util';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { webCache } from './page-watch.mjs';
import { countSent, median, recordFrames } from './page-counters.mjs';

const { values } = parseArgs({
  options: {
    loads: { type: 'string', default: '7' },
    page: { type: 'string', default: path.join(webCache, 'page') },
    bare: { type: 'string', default: path.join(webCache, 'bare') },
  },
});
const loads = Number(values.loads);
const installOnly = new Set(['icon-192.png', 'icon-512.png']);
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;

// Every byte the server writes to its sockets (headers included), and each
// response's body by file.
function countSockets(server) {
  const sockets = new Set();
  server.on('connection', (socket) => sockets.add(socket));
  const files = countSent(server);
  return { files, total: () => [...sockets].reduce((n, s) => n + s.bytesWritten, 0), reset() { sockets.clear(); files.clear(); } };
}

async function firstVisit(chromium, url, { slow = false, keep = false } = {}) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  if (slow) {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
    });
  }
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await page.waitForFunction(() => window.drawnFrames.length > 0, { timeout: 60000 });
  const result = await page.evaluate(() => ({
    frame: window.drawnFrames[0],
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
  }));
  if (keep) {
    // Until the worker has kept every file, and the network falls quiet.
    await page.waitForFunction(() => window.antipodesOffline === true, { timeout: 60000 });
    await page.waitForNetworkIdle({ idleTime: 1000, timeout: 60000 });
  }
  await context.close();
  return result;
}

const game = await startServer(values.page, 0);
const bare = await startServer(values.bare, 0);
const counted = countSockets(game.server);
const chromium = await launchChromium({ width: 800, height: 600 });
try {
  counted.reset();
  await firstVisit(chromium, game.url, { keep: true });
  const total = counted.total();
  console.log('What a first visit sends, up to the service worker keeping the page (bodies by file; the');
  console.log('total counts every byte on the server\'s sockets, headers included):');
  console.log('');
  console.log('| file | requests (304: unchanged) | encoding | body sent |');
  console.log('|---|---|---|---|');
  let installBytes = 0;
  for (const [name, f] of [...counted.files].sort()) {
    if (installOnly.has(name)) installBytes += f.bytes;
    const requests = f.unchanged > 0 ? `${f.requests} (${f.unchanged} unchanged)` : `${f.requests}`;
    console.log(`| ${name}${installOnly.has(name) ? ' (install only)' : ''} | ${requests} | ${f.encoding} | ${kb(f.bytes)} |`);
  }
  console.log(`| **total on the wire**, install-only icons left out | | | **${(total - installBytes) / 1e6} MB** |`);
  console.log('');

  const gameFrames = [];
  const bareFrames = [];
  for (let i = 0; i < loads; ++i) {
    bareFrames.push((await firstVisit(chromium, bare.url)).frame);
    gameFrames.push((await firstVisit(chromium, game.url)).frame);
  }
  const g = median(gameFrames);
  const b = median(bareFrames);
  console.log(`First intro frame on a first visit, median of ${loads}: game ${g.toFixed(0)} ms, bare page ${b.toFixed(0)} ms: ${(g / b).toFixed(2)} x`);
  console.log('');

  const slow = [];
  for (let i = 0; i < Math.min(loads, 3); ++i) slow.push(await firstVisit(chromium, game.url, { slow: true }));
  console.log(`At 1.6 Mbit/s and 150 ms, median of ${slow.length}: the loading screen with its bar painted at ` +
    `${median(slow.map((s) => s.paint)).toFixed(0)} ms, the first intro frame at ${median(slow.map((s) => s.frame)).toFixed(0)} ms`);
} finally {
  await chromium.close();
  game.server.close();
  bare.server.close();
}
