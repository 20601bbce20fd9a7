// web/serve.mjs under a cold burst: N parallel requests for one file nobody
// has asked for yet, as a page's visitors arriving at once would make them.
// Prints how many were answered whole, the slowest answer, the compressions
// run and the server's peak resident memory, for the page's music.ogg served
// from the build's compressed copies and compressed by the server itself (a
// copy of the page without them). A report, not a test.
//
// Usage: node web/test/measure-burst.mjs [--requests N] [--file NAME] [--page FOLDER]

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { serverStats, startServer } from '../serve.mjs';
import { webCache } from './page-watch.mjs';

const { values } = parseArgs({
  options: {
    requests: { type: 'string', default: '500' },
    file: { type: 'string', default: 'music.ogg' },
    page: { type: 'string', default: path.join(webCache, 'page') },
  },
});
const requests = Number(values.requests);

async function burst(folder, encodings) {
  const { server } = await startServer(folder, 0);
  const port = server.address().port;
  const agent = new http.Agent({ keepAlive: false, maxSockets: Infinity });
  const before = serverStats.compressions;
  let peak = process.memoryUsage().rss;
  const watch = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 5);
  const rssBefore = process.memoryUsage().rss;
  const started = performance.now();
  const one = () => new Promise((resolve) => {
    const t0 = performance.now();
    http.get({ host: '127.0.0.1', port, path: `/${values.file}`, agent, headers: { 'Accept-Encoding': encodings } }, (r) => {
      let bytes = 0;
      r.on('data', (c) => { bytes += c.length; });
      r.on('end', () => resolve({ ok: r.statusCode === 200 && bytes === Number(r.headers['content-length']), ms: performance.now() - t0 }));
      r.on('error', () => resolve({ ok: false, ms: performance.now() - t0 }));
    }).on('error', () => resolve({ ok: false, ms: performance.now() - t0 }));
  });
  const answers = await Promise.all(Array.from({ length: requests }, one));
  clearInterval(watch);
  agent.destroy();
  server.close();
  return {
    ok: answers.filter((a) => a.ok).length,
    slowest: Math.max(...answers.map((a) => a.ms)),
    all: performance.now() - started,
    compressions: serverStats.compressions - before,
    rss: [rssBefore, peak].map((v) => (v / 1e6).toFixed(0)),
  };
}

const bare = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-burst-'));
fs.copyFileSync(path.join(values.page, values.file), path.join(bare, values.file));
try {
  console.log(`| ${requests} parallel requests for ${values.file} | answered whole | slowest | compressions | server memory (RSS) |`);
  console.log('|---|---|---|---|---|');
  for (const [label, folder, encodings] of [
    ['the build\'s copies, brotli', values.page, 'gzip, deflate, br'],
    ['the build\'s copies, gzip', values.page, 'gzip'],
    ['no copies: the server compresses', bare, 'gzip']]) {
    const r = await burst(folder, encodings);
    console.log(`| ${label} | ${r.ok} | ${(r.slowest / 1000).toFixed(2)} s | ${r.compressions} | ${r.rss[0]} MB before, ${r.rss[1]} MB at most |`);
  }
} finally {
  fs.rmSync(bare, { recursive: true, force: true });
}
