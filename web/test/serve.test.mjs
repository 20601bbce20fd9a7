// The static server: what it sends, and every way out of its folder it refuses.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import { serverStats, startServer } from '../serve.mjs';

let top;
let server;
let port;

// A raw request: the path goes out exactly as written, which fetch() would
// normalise first (it resolves "..", so it could never test the server).
function get(requestPath, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: requestPath, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

before(async () => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-serve-'));
  const site = path.join(top, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.mkdirSync(path.join(site, 'bare-folder'));
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><p>home</p>');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<p>sub</p>');
  fs.writeFileSync(path.join(site, 'game.wasm'), Buffer.alloc(4096, 7));
  fs.writeFileSync(path.join(site, 'game.js'), 'var x = 1;\n'.repeat(200));
  fs.writeFileSync(path.join(site, 'picture.png'), Buffer.from([137, 80, 78, 71]));
  fs.writeFileSync(path.join(site, 'app.webmanifest'), '{"name": "x"}');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'outside');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'link-out.txt'));
  ({ server } = await startServer(site));
  port = server.address().port;
});

after(() => {
  server.close();
  fs.rmSync(top, { recursive: true, force: true });
});

test('server: listens on loopback only', () => {
  assert.equal(server.address().address, '127.0.0.1');
});

test('server: types', async (t) => {
  const cases = [
    ['/index.html', 'text/html; charset=utf-8'],
    ['/game.wasm', 'application/wasm'],
    ['/game.js', 'text/javascript; charset=utf-8'],
    ['/picture.png', 'image/png'],
    ['/app.webmanifest', 'application/manifest+json'],
  ];
  for (const [file, type] of cases) {
    await t.test(file, async () => {
      const response = await get(file);
      assert.equal(response.status, 200);
      assert.equal(response.headers['content-type'], type);
      assert.equal(response.headers['x-content-type-options'], 'nosniff');
    });
  }
});

test('server: gzip only when asked, and only for what compresses', async () => {
  const plain = await get('/game.wasm');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(plain.body.length, 4096);

  const zipped = await get('/game.wasm', { 'Accept-Encoding': 'gzip, deflate' });
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.deepEqual(zlib.gunzipSync(zipped.body), plain.body);
  assert.ok(zipped.body.length < plain.body.length);

  const png = await get('/picture.png', { 'Accept-Encoding': 'gzip' });
  assert.equal(png.headers['content-encoding'], undefined);
});

test('server: an unchanged file is a 304 to a browser that has it, a changed one is sent again', async () => {
  const first = await get('/game.js', { 'Accept-Encoding': 'gzip' });
  const tag = first.headers.etag;
  assert.ok(tag);
  assert.notEqual(tag, (await get('/game.js')).headers.etag, 'gzip and plain bodies are different files to a cache');
  const again = await get('/game.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': tag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const file = path.join(top, 'site', 'game.js');
  fs.appendFileSync(file, 'var y = 2;\n');
  try {
    const changed = await get('/game.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': tag });
    assert.equal(changed.status, 200);
    assert.match(zlib.gunzipSync(changed.body).toString(), /var y = 2;/);
  } finally {
    fs.writeFileSync(file, 'var x = 1;\n'.repeat(200));
  }
});

test('server: a folder gives its index page, never a listing', async () => {
  assert.match((await get('/')).body.toString(), /home/);
  assert.match((await get('/sub/')).body.toString(), /sub/);
  assert.match((await get('/sub')).body.toString(), /sub/);
  assert.equal((await get('/bare-folder/')).status, 404);
});

test('server: refuses every way out of its folder', async (t) => {
  const escapes = [
    '/../secret.txt',
    '/sub/../../secret.txt',
    '/%2e%2e/secret.txt',
    '/%2E%2E%2Fsecret.txt',
    '/..%2fsecret.txt',
    '/..%5csecret.txt',
    '/sub%2f..%2f..%2fsecret.txt',
    '/link-out.txt',
    '/%00index.html',
    '/%zz',
    'secret.txt',
  ];
  for (const escape of escapes) {
    await t.test(escape, async () => {
      const response = await get(escape);
      assert.notEqual(response.status, 200);
      assert.doesNotMatch(response.body.toString(), /outside/);
    });
  }
});

test('server: missing files and other methods', async () => {
  assert.equal((await get('/nothing.js')).status, 404);
  assert.equal((await get('/index.html', {}, 'POST')).status, 405);
  const head = await get('/game.js', {}, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
});

test('server: sends the compressed copies a build left beside a file', async (t) => {
  const site = path.join(top, 'site');
  const original = Buffer.from('var copied = 1;\n'.repeat(300));
  fs.writeFileSync(path.join(site, 'copied.js'), original);
  fs.writeFileSync(path.join(site, 'copied.js.gz'), zlib.gzipSync(original));
  fs.writeFileSync(path.join(site, 'copied.js.br'), zlib.brotliCompressSync(original));
  const cases = [
    ['brotli first', 'gzip, deflate, br', 'br', zlib.brotliDecompressSync],
    ['gzip without brotli', 'gzip', 'gzip', zlib.gunzipSync],
    ['brotli refused by q=0', 'br;q=0, gzip', 'gzip', zlib.gunzipSync],
    ['neither', 'identity', undefined, (b) => b],
  ];
  const before = serverStats.compressions;
  for (const [name, accept, encoding, decode] of cases) {
    await t.test(name, async () => {
      const response = await get('/copied.js', { 'Accept-Encoding': accept });
      assert.equal(response.status, 200);
      assert.equal(response.headers['content-encoding'], encoding);
      assert.equal(response.headers['content-type'], 'text/javascript; charset=utf-8');
      assert.deepEqual(decode(response.body), original);
    });
  }
  assert.equal(serverStats.compressions, before, 'the copies were sent, nothing was compressed');

  await t.test('a copy older than its file is not sent', async () => {
    const newer = Buffer.from('var changed = 2;\n'.repeat(300));
    fs.writeFileSync(path.join(site, 'copied.js'), newer);
    const old = new Date(Date.now() - 60000);
    for (const suffix of ['.gz', '.br']) fs.utimesSync(path.join(site, `copied.js${suffix}`), old, old);
    const response = await get('/copied.js', { 'Accept-Encoding': 'gzip, br' });
    assert.equal(response.headers['content-encoding'], 'gzip');
    assert.deepEqual(zlib.gunzipSync(response.body), newer);
  });
});

// A cold burst: many browsers ask at once for a large file nobody has asked
// for yet. Every request is answered whole, with one compression for all of
// them, also of a file that does not compress (sent as it is).
test('server: a cold burst of 500 requests per file, one compression each', async (t) => {
  const site = path.join(top, 'site');
  // Ogg pages of noise: what gzip cannot shrink, with a little framing it can.
  const noise = crypto.randomBytes(3 * 1024 * 1024);
  const framed = Buffer.concat([Buffer.alloc(256 * 1024, 'OggS'), crypto.randomBytes(768 * 1024)]);
  fs.writeFileSync(path.join(site, 'noise.ogg'), noise);
  fs.writeFileSync(path.join(site, 'music.ogg'), framed);
  const agent = new http.Agent({ keepAlive: false, maxSockets: Infinity });
  const fetchOne = (file) => new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path: file, agent, headers: { 'Accept-Encoding': 'gzip' } }, (r) => {
      const chunks = [];
      r.on('data', (c) => chunks.push(c));
      r.on('end', () => resolve({ status: r.statusCode, encoding: r.headers['content-encoding'], body: Buffer.concat(chunks) }));
      r.on('error', reject);
    });
    request.on('error', reject);
  });
  for (const [file, content, encoding] of [['/music.ogg', framed, 'gzip'], ['/noise.ogg', noise, undefined]]) {
    await t.test(file, async () => {
      const before = serverStats.compressions;
      const answers = await Promise.all(Array.from({ length: 500 }, () => fetchOne(file)));
      assert.equal(serverStats.compressions - before, 1);
      for (const answer of answers) {
        assert.equal(answer.status, 200);
        assert.equal(answer.encoding, encoding);
        const body = encoding ? zlib.gunzipSync(answer.body) : answer.body;
        assert.ok(body.equals(content), 'a body differs from the file');
      }
    });
  }
  agent.destroy();
});
