// A static server for the browser build's pages, on 127.0.0.1 only.
// It sends the cross-origin isolation headers that a -pthread page needs
// (SharedArrayBuffer exists only under them), the wasm MIME type that
// streaming compilation insists on, and gzip when the browser takes it.
// It serves files under its folder and nothing else: no listings, no path
// that leaves the folder, whether by "..", an encoded one or a symlink.
//
// Usage: node web/serve.mjs [--no-isolation] [--relay BINARY] FOLDER [PORT]   (no PORT, or 0: a free one)
//   --relay BINARY: starts that antipodes-relay on a free loopback port and
//   takes the page's WebSocket upgrades under /relay/ to it (web/relay-proxy.mjs).
//   --no-isolation: without COOP/COEP, as most servers send a page, so that
//   the game's page loads its plain variant instead of the threaded one.
// Prints "serving FOLDER at http://127.0.0.1:PORT/" once it listens.

import http from 'node:http';
import fs from 'node:fs/promises';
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
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.ogg': 'audio/ogg',
  '.data': 'application/octet-stream',
};
// PNG is compressed already; gzip would only cost time. Ogg Vorbis is too, but
// its page framing and headers still give gzip 2%: 20 KB of the game's music.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.css', '.json', '.txt', '.svg', '.data', '.ogg']);

const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};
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

// Compressed bodies, kept while the file's size and time stay the same.
const gzipCache = new Map();

async function gzipped(file, stat, body) {
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  let entry = gzipCache.get(key);
  if (!entry) {
    entry = await gzip(body, { level: 9 });  // once per file: the cache keeps it
    gzipCache.set(key, entry);
  }
  return entry;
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
  const zip = compressible.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
  if (compressible.has(extension)) headers.Vary = 'Accept-Encoding';
  // Cache-Control: no-cache makes the browser ask again each time; an unchanged
  // file then costs a 304. The threaded page's workers each load the page's
  // script once more: without this each would download it whole.
  headers.ETag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${zip ? '-gz' : ''}"`;
  const known = (request.headers['if-none-match'] ?? '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
  if (known.includes(headers.ETag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  let body = await fs.readFile(file);
  if (zip) {
    body = await gzipped(file, stat, body);
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

// Starts serving folder; resolves to { server, url } once it listens.
// isolation: false leaves out the cross-origin isolation headers.
// relayPort: the loopback port of a relay to take /relay/ upgrades to.
export async function startServer(folder, port = 0, { isolation = true, relayPort = 0 } = {}) {
  const root = await fs.realpath(folder);
  const headers = isolation ? { ...isolationHeaders, ...commonHeaders } : commonHeaders;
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
  const isolation = args[0] !== '--no-isolation';
  if (!isolation) args.shift();
  let relayBinary = '';
  if (args[0] === '--relay') relayBinary = args.splice(0, 2)[1] || '';
  const [folder, portText = '0'] = args;
  const port = Number(portText);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs [--no-isolation] [--relay BINARY] FOLDER [PORT]');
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
  const { url } = await startServer(folder, port, { isolation, relayPort: relay ? relay.port : 0 });
  console.log(`serving ${folder} at ${url}${isolation ? '' : ' (not cross-origin isolated)'}` +
              (relay ? `, its relay at ${url.replace(/^http/, 'ws')}relay` : ''));
}
