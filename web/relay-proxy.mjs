// The page and its relay on one origin: WebSocket upgrades under /relay/ on the
// page's server go on a TCP connection to an antipodes-relay on 127.0.0.1, and
// the bytes then flow both ways unchanged. The relay's own limits apply (sizes,
// rates, rooms per address, timeouts); it learns each client's address from the
// X-Forwarded-For this proxy sets, which it trusts only when started with
// --trust-proxy, as startRelay does.
import net from 'node:net';
import { spawn } from 'node:child_process';
import { stopChild, whenReady } from './ready-child.mjs';

export const relayPrefix = '/relay';
const maxPathChars = 256;
const relayStartMs = 10000;

// Starts the relay at `binary` on a free loopback port, with `options` (more
// of its command line, as ['--room-wait', '2']); resolves to { port, child,
// stop() } once it listens. Its log goes to `log` (stderr).
export async function startRelay(binary, { log = process.stderr, options = [] } = {}) {
  const child = spawn(binary, ['--listen', '127.0.0.1:0', '--trust-proxy', ...options],
    { stdio: ['ignore', 'inherit', 'pipe'] });
  child.stderr.on('data', (chunk) => log.write(chunk));
  const m = await whenReady(child, child.stderr, /listening on 127\.0\.0\.1:(\d+)/,
    { what: binary, deadlineMs: relayStartMs });
  return { port: Number(m[1]), child, stop: () => stopChild(child) };
}

function refuse(socket, status, text) {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

// Hands `server`'s WebSocket upgrades under /relay/ to the relay on
// 127.0.0.1:`port`; every other upgrade is refused.
export function proxyRelay(server, port) {
  server.on('upgrade', (request, client, head) => {
    const url = request.url || '';
    if (!url.startsWith(relayPrefix + '/') || url.length > maxPathChars || /[^\x21-\x7e]/.test(url)) {
      return refuse(client, 404, 'Not Found');
    }
    if ((request.headers.upgrade || '').toLowerCase() !== 'websocket') return refuse(client, 400, 'Bad Request');
    // The request again, as it came, but for the client's address: a client's
    // own X-Forwarded-For is dropped, never passed on.
    let text = `${request.method} ${url} HTTP/1.1\r\n`;
    const raw = request.rawHeaders;
    for (let i = 0; i + 1 < raw.length; i += 2) {
      if (raw[i].toLowerCase() === 'x-forwarded-for') continue;
      text += `${raw[i]}: ${raw[i + 1]}\r\n`;
    }
    text += `X-Forwarded-For: ${client.remoteAddress}\r\n\r\n`;
    const upstream = net.connect(port, '127.0.0.1');
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on('error', end);
    upstream.on('error', () => {
      if (!client.destroyed && client.bytesWritten === 0) refuse(client, 502, 'Bad Gateway');
      else end();
    });
    client.on('close', end);
    upstream.on('close', () => client.end());
    upstream.once('connect', () => {
      // Match traffic is small messages: no waiting to fill a segment.
      client.setNoDelay(true);
      upstream.setNoDelay(true);
      upstream.write(text);
      if (head && head.length) upstream.write(head);
      client.pipe(upstream);
      upstream.pipe(client);
    });
  });
}
