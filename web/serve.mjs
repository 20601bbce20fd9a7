// A static server for the browser build's pages, on 127.0.0.1 only.
// It sends the wasm MIME type that streaming compilation insists on, and gzip
// when the browser takes it.
// It serves files under its folder and nothing else: no listings, no path
// that leaves the folder, whether by "..", an encoded one or a symlink.
// A page built with compressed copies beside its files (FILE.br, FILE.gz:
// web/finish-page.sh) is sent those, as a static host would; any other file
// that compresses is gzipped once, and that copy kept for every request after.
//
// Usage: node web/serve.mjs [--relay BINARY] FOLDER [PORT]   (no PORT, or 0: a free one)
//   --relay BINARY: starts that antipodes-relay on a free loopback port and
//   takes the page's WebSocket upgrades under /relay/ to it (web/relay-proxy.mjs).
// Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens.

import http from 'node:http';
import fs from 'node:fs/promises';
import { createReadStream } from 'node:fs';
import { pipeline } from 'node:stream/promises';
import path from 'node:path';
import zlib from 'node:zlib';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { proxyRelay, startRelay } from './relay-proxy.mjs';

const gzip = promisify(zlib.gzip);

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.ogg': 'audio/ogg',
  '.data': 'application/octet-stream',
};
// PNG is compressed already; gzip would only cost time. Ogg Vorbis is too, but
// its page framing and headers still give gzip 2%: 20 KB of the game's music.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.css', '.json', '.webmanifest', '.txt', '.svg', '.data', '.ogg']);

const commonHeaders = {
  'X-Content-Type-Options': 'nosniff',
  'Cache-Control': 'no-cache',
};

// Maps a request's path to a file inside root (a real path), or null.
// Every decoded segment is checked, so "%2e%2e" and "..%2f" fail as ".." does;
// the real path is checked again, so a symlink cannot lead outside either.
async function resolveInside(root, requestPath) {
  const pathname = requestPath.split('?')[0].split('#')[0];
  if (!pathname.startsWith('/')) return null;
  let segments;
  try {
    segments = pathname.split('/').map(decodeURIComponent);
  } catch {
    return null; // malformed percent-encoding
  }
  for (const segment of segments) {
    if (segment === '..' || segment.includes('/') || segment.includes('\\') || segment.includes('\0')) {
      return null;
    }
  }
  const candidate = path.join(root, ...segments);
  let real;
  try {
    real = await fs.realpath(candidate);
  } catch {
    return null;
  }
  if (real !== root && !real.startsWith(root + path.sep)) return null;
  return real;
}

// Files compressed at run time, kept while the file's size and time stay the
// same. An entry holds the compression's promise from its start: a burst of
// requests for a file nobody has asked for yet waits for one compression
// instead of each running its own, and they all send the one copy. The copies
// kept are bounded in all (the oldest go first), and a file too large to keep
// one of is sent as it is.
const gzipLimits = { cacheBytes: 64 * 1024 * 1024, fileBytes: 16 * 1024 * 1024 };
const gzipCache = new Map();  // key -> Promise of a Buffer, or of null: not worth it
let gzipCacheBytes = 0;
// Compressions run so far (a test checks that a burst makes one).
export const serverStats = { compressions: 0 };

function gzipped(file, stat) {
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  let entry = gzipCache.get(key);
  if (entry) {
    gzipCache.delete(key);  // the most recently used go last
    gzipCache.set(key, entry);
    return entry;
  }
  ++serverStats.compressions;
  entry = fs.readFile(file)
    .then((body) => gzip(body, { level: 9 }).then((zipped) => (zipped.length < body.length ? zipped : null)))
    .then((zipped) => {
      gzipCacheBytes += zipped ? zipped.length : 0;
      for (const [oldKey, old] of gzipCache) {
        if (gzipCacheBytes <= gzipLimits.cacheBytes || oldKey === key) break;
        gzipCache.delete(oldKey);
        old.then((b) => { gzipCacheBytes -= b ? b.length : 0; }, () => {});
      }
      return zipped;
    });
  entry.catch(() => gzipCache.delete(key));  // a failed read is tried again next time
  gzipCache.set(key, entry);
  return entry;
}

// The compressed copy a build left beside the file, when the browser takes
// its encoding and the copy is not older than the file.
const precompressed = [['br', '.br'], ['gzip', '.gz']];
async function copyBeside(file, stat, accepted) {
  for (const [encoding, suffix] of precompressed) {
    if (!accepted.includes(encoding)) continue;
    try {
      const copy = await fs.stat(file + suffix);
      if (copy.isFile() && copy.mtimeMs >= stat.mtimeMs) return { encoding, file: file + suffix, stat: copy };
    } catch {
      // no copy of this encoding
    }
  }
  return null;
}

function acceptedEncodings(request) {
  return (request.headers['accept-encoding'] ?? '').split(',')
    .map((part) => part.trim().split(';'))
    .filter(([, q]) => !q || !/^q=0(\.0*)?$/.test(q.trim()))
    .map(([name]) => name.trim().toLowerCase());
}

function refuse(response, headers, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(`${text}\n`);
}

async function handle(root, baseHeaders, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.setHeader('Allow', 'GET, HEAD');
    return refuse(response, baseHeaders, 405, 'method not allowed');
  }
  let file = await resolveInside(root, request.url);
  if (file === null) return refuse(response, baseHeaders, 404, 'not found');
  let stat = await fs.stat(file);
  if (stat.isDirectory()) {
    // A folder's index page, never a listing of the folder.
    file = await resolveInside(root, `${request.url.split('?')[0].replace(/\/?$/, '/')}index.html`);
    if (file === null) return refuse(response, baseHeaders, 404, 'not found');
    stat = await fs.stat(file);
    if (!stat.isFile()) return refuse(response, baseHeaders, 404, 'not found');
  } else if (!stat.isFile()) {
    return refuse(response, baseHeaders, 404, 'not found');
  }

  const extension = path.extname(file).toLowerCase();
  const headers = {
    'Content-Type': mimeTypes[extension] ?? 'application/octet-stream',
    ...baseHeaders,
  };
  const accepted = acceptedEncodings(request);
  let encoding = null;
  let sent = { file, stat };
  if (compressible.has(extension)) {
    headers.Vary = 'Accept-Encoding';
    const copy = await copyBeside(file, stat, accepted);
    if (copy) {
      ({ encoding } = copy);
      sent = copy;
    } else if (accepted.includes('gzip') && stat.size <= gzipLimits.fileBytes) {
      encoding = 'gzip';
    }
  }
  // Cache-Control: no-cache makes the browser ask again each time; an unchanged
  // file then costs a 304.
  const tagOf = (suffix) => `"${sent.stat.size.toString(16)}-${Math.floor(sent.stat.mtimeMs).toString(16)}${suffix}"`;
  const suffixes = { br: '-br', gzip: '-gz' };
  headers.ETag = tagOf(encoding ? suffixes[encoding] : '');
  const known = (request.headers['if-none-match'] ?? '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
  if (known.includes(headers.ETag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  if (encoding === 'gzip' && sent.file === file) {
    const zipped = await gzipped(file, stat);
    if (zipped) {
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = zipped.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : zipped);
      return;
    }
    encoding = null;  // it does not get smaller: sent as it is
    headers.ETag = tagOf('');
  }
  if (encoding) headers['Content-Encoding'] = encoding;
  headers['Content-Length'] = sent.stat.size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  if (sent.stat.size === 0) {
    response.end();
    return;
  }
  // Streamed: a burst of requests for a large file holds a few buffers each,
  // not the file once per request. Never more than the length announced, should
  // the file grow meanwhile (a new build written over it).
  await pipeline(createReadStream(sent.file, { start: 0, end: sent.stat.size - 1 }), response);
}

// Starts serving folder; resolves to { server, url } once it listens.
// relayPort: the loopback port of a relay to take /relay/ upgrades to.
export async function startServer(folder, port = 0, { relayPort = 0 } = {}) {
  const root = await fs.realpath(folder);
  const headers = commonHeaders;
  const server = http.createServer((request, response) => {
    handle(root, headers, request, response).catch(() => {
      if (!response.headersSent) refuse(response, headers, 500, 'server error');
      else response.destroy();
    });
  });
  if (relayPort) proxyRelay(server, relayPort);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  let relayBinary = '';
  if (args[0] === '--relay') relayBinary = args.splice(0, 2)[1] || '';
  const [folder, portText = '0'] = args;
  const port = Number(portText);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs [--relay BINARY] FOLDER [PORT]');
    process.exit(2);
  }
  const relay = relayBinary ? await startRelay(relayBinary) : null;
  if (relay) {
    const stop = () => relay.stop().then(() => process.exit(0));
    process.once('SIGINT', stop);
    process.once('SIGTERM', stop);
    relay.child.once('exit', (code) => {
      console.error(`serve: the relay ended (${code})`);
      process.exit(1);
    });
  }
  const { url } = await startServer(folder, port, { relayPort: relay ? relay.port : 0 });
  console.log(`serving ${folder} at ${url}` +
              (relay ? `, its relay at ${url.replace(/^http/, 'ws')}relay` : ''));
}
