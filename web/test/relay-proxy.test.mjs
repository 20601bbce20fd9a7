// The page server's way to its relay (web/relay-proxy.mjs), against a stand-in
// relay that records the request it is handed: what passes, what is refused,
// and the client's address in X-Forwarded-For, never the client's own claim.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { proxyRelay } from '../relay-proxy.mjs';

// Sends `request` raw to 127.0.0.1:port and resolves to the first bytes back.
function ask(port, request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(request));
    let answer = '';
    socket.on('data', (chunk) => {
      answer += chunk;
      if (answer.includes('\r\n\r\n')) {
        socket.destroy();
        resolve(answer);
      }
    });
    socket.on('error', reject);
    socket.on('close', () => resolve(answer));
  });
}
const upgrade = (target, extra = '') =>
  `GET ${target} HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
  `Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n${extra}\r\n`;

describe('the relay proxy', () => {
  let stand;     // the stand-in relay
  let received;  // the requests it was handed
  let page;      // the page's server, with the proxy
  let deadPage;  // a page's server whose relay is not there

  before(async () => {
    received = [];
    stand = net.createServer((socket) => {
      let text = '';
      socket.on('data', (chunk) => {
        text += chunk;
        if (!text.includes('\r\n\r\n')) return;
        received.push(text);
        socket.end('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n');
      });
    });
    await new Promise((resolve) => stand.listen(0, '127.0.0.1', resolve));
    page = http.createServer((request, response) => response.end());
    proxyRelay(page, stand.address().port);
    await new Promise((resolve) => page.listen(0, '127.0.0.1', resolve));
    // A port nothing listens on: one the system gave and took back.
    const gone = net.createServer();
    await new Promise((resolve) => gone.listen(0, '127.0.0.1', resolve));
    const goneport = gone.address().port;
    await new Promise((resolve) => gone.close(resolve));
    deadPage = http.createServer((request, response) => response.end());
    proxyRelay(deadPage, goneport);
    await new Promise((resolve) => deadPage.listen(0, '127.0.0.1', resolve));
  });

  after(() => {
    page?.close();
    deadPage?.close();
    stand?.close();
  });

  const cases = [
    { name: 'a new room goes to the relay as it came', target: '/relay/AB/new', status: 101, passed: true },
    {
      name: 'a client\'s own X-Forwarded-For is replaced by its address',
      target: '/relay/AB/CDEFGHJK', extra: 'X-Forwarded-For: 203.0.113.9\r\n', status: 101, passed: true,
    },
    { name: 'an upgrade outside /relay/ is refused', target: '/other', status: 404, passed: false },
    { name: 'the prefix alone is refused', target: '/relay', status: 404, passed: false },
    { name: 'an overlong path is refused', target: '/relay/' + 'A'.repeat(300), status: 404, passed: false },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const before = received.length;
      const answer = await ask(page.address().port, upgrade(c.target, c.extra));
      assert.match(answer, new RegExp(`^HTTP/1.1 ${c.status} `), answer);
      assert.equal(received.length - before, c.passed ? 1 : 0);
      if (!c.passed) return;
      const handed = received.at(-1);
      assert.ok(handed.startsWith(`GET ${c.target} HTTP/1.1\r\n`), handed);
      const forwarded = handed.split('\r\n').filter((line) => /^x-forwarded-for:/i.test(line));
      assert.deepEqual(forwarded, ['X-Forwarded-For: 127.0.0.1']);
    });
  }

  test('a relay that is not there gives 502', async () => {
    const answer = await ask(deadPage.address().port, upgrade('/relay/AB/new'));
    assert.match(answer, /^HTTP\/1.1 502 /);
  });
});
