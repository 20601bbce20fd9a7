// Online play between pages through the relay, as players meet: the page and a
// real antipodes-relay on one origin (web/serve.mjs with web/relay-proxy.mjs),
// two pages in two browser contexts (two players' browsers, nothing shared)
// meet by the room's link and play a networked match with shots, the same field
// on both (each page's latest state hash); then the words a page shows for a
// full room, an unknown code, a relay address that is not one and the other
// player leaving. Every wait has a
// deadline and watches the page; none waits for a fixed time.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { startRelay } from '../relay-proxy.mjs';
import { launchChromium } from './browser.mjs';
import { menuTurn, snapshot } from './game-view.mjs';
import { clickCanvas, deadlineMs, introShown, matchOn, pageFolder, shotFolder, waitForView } from './game-play.mjs';

const relayBinary = process.env.ANTIPODES_RELAY_BINARY ??
  path.join(path.dirname(new URL(import.meta.url).pathname), '../../build/relay/antipodes-relay');

// Polls inPage(arg) in the page until it gives something truthy.
async function waitInPage(page, inPage, arg, what) {
  const deadline = Date.now() + deadlineMs;
  let last;
  do {
    last = await page.evaluate(inPage, arg);
    if (last) return last;
    await new Promise((resolve) => setImmediate(resolve));
  } while (Date.now() < deadline);
  assert.fail(`the page never showed ${what}`);
}
const wordsShown = (page, words, what) =>
  waitInPage(page, (w) => {
    const p = document.getElementById('online-words');
    return p && !p.closest('[hidden]') && p.textContent.includes(w) ? p.textContent : null;
  }, words, what ?? `"${words}"`);

describe('two pages meet by a room\'s link and play through the relay', () => {
  let relay;
  let server;
  let chromium;
  let url;
  const players = [];  // { context, page, problems }

  // A player's own browser: a context of its own, the page at `address`, on to
  // its menu by a key (the first gesture, which also joins a linked room).
  async function player(address) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    const problems = [];
    page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(address, { waitUntil: 'load' });
    await waitForView(page, introShown, 'the credits image');
    await page.keyboard.press('a');
    await waitForView(page, menuTurn, 'the menu');
    const p = { context, page, problems };
    players.push(p);
    return p;
  }
  const check = (page) => page.evaluate(() => window.antipodesOnline.check().split(' ').map(Number));

  before(async () => {
    assert.ok(fs.existsSync(path.join(pageFolder, 'online.js')), `no online.js in ${pageFolder}: run web/build-page.sh`);
    assert.ok(fs.existsSync(relayBinary), `no relay at ${relayBinary} (ANTIPODES_RELAY_BINARY)`);
    relay = await startRelay(relayBinary, { log: { write() {} } });
    const served = await startServer(pageFolder, 0, { isolation: false, relayPort: relay.port });
    server = served.server;
    url = served.url;
    chromium = await launchChromium({ width: 800, height: 600 });
  });

  after(async () => {
    for (const p of players) await p.context.close().catch(() => {});
    await chromium?.close();
    server?.close();
    await relay?.stop();
  });

  let host;
  let joiner;
  let link;

  test('"Play a friend online" shows the room\'s link, its QR code and the wait', async () => {
    host = await player(url);
    await host.page.click('#online');
    link = await waitInPage(host.page, () => {
      const box = document.getElementById('online-link');
      return box && box.value.includes('#room=') && document.querySelector('#online-qr svg') ? box.value : null;
    }, null, 'the room\'s link and its QR code');
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#room=[0-9A-HJKMNP-TV-Z]{10}$/);
    await wordsShown(host.page, 'waiting for your friend');
  });

  test('the link joins the room at the first key, and both menus are connected', async () => {
    joiner = await player(link);
    await wordsShown(joiner.page, 'Connected to your friend');
    await wordsShown(host.page, 'Connected to your friend');
  });

  test('the two-player plate starts the match on both, and shots keep the same field', async () => {
    const { shot, seen: turn } = await waitForView(host.page, menuTurn, 'the host\'s menu');
    await clickCanvas(host.page, shot.geo, turn, 200, 292.5);
    let fields = [];
    for (const p of [host, joiner]) fields.push((await waitForView(p.page, matchOn, 'the networked match')).seen);
    // Space on both, again and again: only the side on turn fires (the other's
    // is dropped), and the turn passes after each shot. Between tries each page
    // holds one of the aiming keys while the screens are read, so that a shot
    // that would leave the field or fall through its own crater is not fired
    // again and again at the same aim.
    const aimKeys = ['KeyT', 'KeyG', 'KeyV', 'KeyB'];
    let tries = 0;
    for (let shotNumber = 1; shotNumber <= 3; ++shotNumber) {
      const deadline = Date.now() + 2 * deadlineMs;
      const now = [null, null];
      while (!now[0] || !now[1]) {
        if (Date.now() >= deadline) {
          fs.mkdirSync(shotFolder, { recursive: true });
          for (const [i, p] of [host, joiner].entries()) {
            await p.page.screenshot({ path: path.join(shotFolder, `online-shot-${shotNumber}-${i}.png`) });
          }
          assert.fail(`shot ${shotNumber}'s crater on both screens (state hashes ${await check(host.page)} and ` +
                      `${await check(joiner.page)}; screens in ${shotFolder})`);
        }
        const aim = aimKeys[tries++ % aimKeys.length];
        for (const p of [host, joiner]) await p.page.keyboard.down(aim);
        for (const [i, p] of [host, joiner].entries()) {
          if (now[i]) continue;
          const m = matchOn(await snapshot(p.page));
          const was = fields[i].groups;
          if (m && m.groups.some((g, c) => g.top !== was[c].top || g.agree !== was[c].agree)) now[i] = m;
        }
        for (const p of [host, joiner]) {
          await p.page.keyboard.up(aim);
          await p.page.keyboard.press('Space');
        }
      }
      fields = now;
    }
    // The two copies hash the match every 16 frames; the same frame, the same hash.
    const deadline = Date.now() + deadlineMs;
    let a;
    let b;
    do {
      [a, b] = [await check(host.page), await check(joiner.page)];
      if (a[0] === b[0]) assert.equal(a[1], b[1], `the state hashes after frame ${a[0]}`);
    } while ((a[0] !== b[0] || a[0] === 0) && Date.now() < deadline);
    assert.ok(a[0] === b[0] && a[0] > 0, `both copies hashed the same frame (${a} and ${b})`);
  });

  test('Escape ends the match on both, back at their connected menus', async () => {
    await host.page.keyboard.press('Escape');
    for (const p of [host, joiner]) await waitForView(p.page, menuTurn, 'the menu after the match');
    for (const p of [host, joiner]) await wordsShown(p.page, 'Connected to your friend');
  });

  const refusals = [
    { name: 'a third page on the full room', address: () => link, words: 'room full' },
    {
      name: 'a page with an unknown code',
      address: () => link.replace(/.$/, (c) => (c === '0' ? '1' : '0')),
      words: 'no such room',
    },
    {
      name: 'a link under a ?relay= that is no WebSocket address',
      address: () => link.replace('/#', '/?relay=' + encodeURIComponent('http://127.0.0.1:1/relay') + '#'),
      words: 'is not a ws:// or wss:// address',
    },
  ];
  for (const { name, address, words } of refusals) {
    test(`${name} says "${words}" and plays locally`, async () => {
      const third = await player(address());
      const shown = await wordsShown(third.page, words);
      assert.match(shown, /Back to local play|could not start/);
      await waitInPage(third.page, () => !/room=/.test(location.hash), null, 'the link\'s room gone from the address');
    });
  }

  test('the other player leaving is said on the page, which goes back to local play', async () => {
    await joiner.context.close();
    players.splice(players.indexOf(joiner), 1);
    const shown = await wordsShown(host.page, 'the other player has left');
    assert.match(shown, /Back to local play/);
    // Local play again: the two-player plate starts a match on this page alone.
    const { shot, seen: turn } = await waitForView(host.page, menuTurn, 'the menu, alone');
    await clickCanvas(host.page, shot.geo, turn, 200, 292.5);
    await waitForView(host.page, matchOn, 'a local match');
    assert.equal(await host.page.evaluate(() => document.getElementById('online').hidden), false);
  });

  test('no page had an uncaught error', () => {
    for (const p of players) assert.deepEqual(p.problems, []);
  });
});
