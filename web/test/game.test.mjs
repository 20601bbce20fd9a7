// The game's page (build-web/page, made by web/build-page.sh) in headless
// Chromium, played as a player would: keys, clicks and touches on the page,
// and what the screen shows in answer. Every wait has a deadline and watches
// the picture; none waits for a fixed time.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { watchConsole } from './page-watch.mjs';
import { aimTip, count, isRed, menOnField, menuTurn, snapshot, toPage } from './game-view.mjs';
import {
  clickCanvas, deadlineMs, introShown, listenToAudio, matchOn, openGame, pageFolder, shortenTheAim, shotFolder,
  waitForView,
} from './game-play.mjs';

describe('the game page', () => {
  let server;
  let chromium;
  let opened;
  let page;

  before(async () => {
    for (const file of ['index.html', 'index.js', 'index.wasm']) {
      assert.ok(fs.existsSync(path.join(pageFolder, file)), `no ${file} in ${pageFolder}: run web/build-page.sh`);
    }
    const served = await startServer(pageFolder);
    server = served.server;
    chromium = await launchChromium({ width: 800, height: 600 });
    server.url = served.url;
  });

  after(async () => {
    await chromium?.close();
    server?.close();
  });

  test('the intro shows the credits image, and a key goes on to the menu', async () => {
    // A page of its own, with the audio listener in place before the game starts.
    opened = await openGame(chromium.browser, server.url, [listenToAudio]);
    page = opened.page;
    await waitForView(page, introShown, 'the credits image');
    await page.keyboard.press('a');
    const { seen } = await waitForView(page, menuTurn, 'the menu');
    assert.ok(seen === 0 || seen === 180);
  });

  test('the page loads its script and its wasm', async () => {
    const scripts = await page.evaluate(() => [...new Set(performance.getEntriesByType('resource')
      .map((e) => new URL(e.name).pathname.slice(1)).filter((name) => /^index.*\.(js|wasm)$/.test(name)))].sort());
    assert.deepEqual(scripts, ['index.js', 'index.wasm']);
  });

  test('holding H shows the red labels of the help', async () => {
    await page.keyboard.down('h');
    await waitForView(page, (shot) => count(shot, 0, [0, 0, 400, 400], isRed) > 40, 'red labels');
    await page.keyboard.up('h');
    await waitForView(page, (shot) => count(shot, 0, [0, 0, 400, 400], isRed) === 0, 'the help gone');
  });

  test('key 4 turns the background to the scheme\'s yellow, key 1 back to grey', async () => {
    await page.keyboard.press('4');
    await waitForView(page, (shot) => {
      const [r, g, b] = shot.image.pixel(2, 2);
      return r > 245 && Math.abs(g - 242) < 6 && b < 10;
    }, 'a yellow background');
    await page.keyboard.press('1');
    await waitForView(page, (shot) => menuTurn(shot) !== null, 'the grey menu again');
  });

  test('a click on the two-player plate starts a match with 40 columns and both teams', async () => {
    const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu');
    await clickCanvas(page, shot.geo, turn, 200, 292.5);
    const { seen: match } = await waitForView(page, matchOn, 'a match');
    // Men stand on the ground drawn dark in the light air, and inside it drawn
    // light: both teams are there.
    const { darkAbove, lightBelow } = menOnField(match.columns, match.groups);
    assert.ok(darkAbove > 20 && lightBelow > 20, `men above ${darkAbove}, below ${lightBelow}`);
  });

  test('a touch drag on the aim marker turns the aim', async () => {
    const { shot, seen: tip } = await waitForView(page, (s) => {
      const m = matchOn(s);
      return m && aimTip(s, m.turn) ? { turn: m.turn, at: aimTip(s, m.turn) } : null;
    }, 'the aim marker');
    // A laptop with a touch screen: touch turned on without the reload that
    // puppeteer's setViewport would make, so the game keeps its start.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const [x, y] = toPage(shot.geo, tip.turn, ...tip.at);
    // Towards the middle: a man by the edge has his aim tip there, and the
    // field ends a few pixels on.
    const toMiddle = tip.at[0] < 200 ? 12 : -12;
    const [x2, y2] = toPage(shot.geo, tip.turn, tip.at[0] + toMiddle, tip.at[1]);
    await page.touchscreen.touchStart(x, y);
    for (let i = 1; i <= 6; ++i) await page.touchscreen.touchMove(x + ((x2 - x) * i) / 6, y + ((y2 - y) * i) / 6);
    await waitForView(page, (s) => {
      const moved = aimTip(s, tip.turn);
      return moved && Math.hypot(moved[0] - tip.at[0], moved[1] - tip.at[1]) > 6;
    }, 'the aim moved');
    await page.touchscreen.touchEnd();
  });

  test('G shortens the aim; Space fires, and the shot changes the field', async () => {
    await shortenTheAim(page, 12);
    const { seen: before } = await waitForView(page, matchOn, 'the match');
    await page.keyboard.press('Space');
    await waitForView(page, (shot) => {
      const now = matchOn(shot);
      if (!now) return null;
      const changed = now.groups.filter((g, i) => g.top !== before.groups[i].top || g.agree !== before.groups[i].agree);
      return changed.length > 0;
    }, 'a crater in the field');
  });

  test('Escape returns to the menu', async () => {
    await page.keyboard.press('Escape');
    await waitForView(page, menuTurn, 'the menu after the match');
  });

  test('after a gesture the page plays sound that is not silence', async () => {
    await page.waitForFunction(() => window.antipodesAudioPeak > 0.001, { timeout: deadlineMs });
  });

  test('resizing the window re-maps the canvas, and a click lands where the picture is', async () => {
    await page.setViewport({ width: 1000, height: 900 });
    const { shot, seen: turn } = await waitForView(page, (s) => (s.geo.scale === 2 ? menuTurn(s) : null), 'the menu at twice the size');
    assert.deepEqual(shot.geo.buffer, [1000, 900]);
    await clickCanvas(page, shot.geo, turn, 200, 292.5);
    await waitForView(page, matchOn, 'a match on the larger page');
    await page.keyboard.press('Escape');
    await waitForView(page, menuTurn, 'the menu');
  });

  test('at a device pixel ratio of 2 the drawing buffer has the physical size', async () => {
    await page.setViewport({ width: 700, height: 500, deviceScaleFactor: 2 });
    const { shot, seen: turn } = await waitForView(page, (s) => (s.geo.buffer[0] === 1400 ? menuTurn(s) : null), 'the menu in physical pixels');
    assert.deepEqual(shot.geo.buffer, [1400, 1000]);
    assert.equal(shot.geo.scale, 2);  // 1000 physical rows hold the canvas twice
    await clickCanvas(page, shot.geo, turn, 200, 292.5);
    await waitForView(page, matchOn, 'a match at ratio 2');
    await page.keyboard.press('Escape');
    await waitForView(page, menuTurn, 'the menu');
    await page.setViewport({ width: 800, height: 600 });
  });

  test('Escape in the menu shows the end screen, and Play again starts anew', async () => {
    await waitForView(page, menuTurn, 'the menu');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended.shown', { timeout: deadlineMs });
    fs.mkdirSync(shotFolder, { recursive: true });
    await page.screenshot({ path: path.join(shotFolder, 'ended.png') });
    await Promise.all([page.waitForNavigation({ timeout: deadlineMs }), page.click('#ended button')]);
    await waitForView(page, introShown, 'the credits image again');
  });

  test('the page fills the window without scroll bars, and nothing scrolls it', async () => {
    for (const key of ['Space', 'ArrowDown', 'PageDown', 'End']) await page.keyboard.press(key);
    const layout = await page.evaluate(() => ({
      scroll: [window.scrollX, window.scrollY],
      size: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      window: [window.innerWidth, window.innerHeight],
    }));
    assert.deepEqual(layout.scroll, [0, 0]);
    assert.deepEqual(layout.size, layout.window);
  });

  test('the console shows no error', () => {
    assert.deepEqual(opened.problems, [], opened.messages.join('\n'));
  });
});

describe('a browser without WebGL', () => {
  test('gets a readable message instead of a blank page', async () => {
    const served = await startServer(pageFolder);
    const chromium = await launchChromium({ width: 800, height: 600 });
    try {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(() => {
        const plain = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/.test(kind) ? null : plain.call(this, kind, ...rest);
        };
      });
      await page.goto(served.url, { waitUntil: 'load' });
      await page.waitForSelector('#no-webgl.shown', { timeout: deadlineMs });
      const text = await page.$eval('#no-webgl', (e) => e.innerText);
      assert.match(text, /needs WebGL/);
    } finally {
      await chromium.close();
      served.server.close();
    }
  });
});

// The music is a file of its own, fetched beside the program: the intro and
// the menu must not wait for it, the music must play once it has come, and a
// page whose music never comes must play on without it.
describe('the music fetched beside the program', () => {
  let server;
  let chromium;

  before(async () => {
    server = await startServer(pageFolder);
    chromium = await launchChromium({ width: 800, height: 600 });
  });

  after(async () => {
    await chromium?.close();
    server?.server.close();
  });

  // A page whose request for music.ogg goes to answer(request) instead of the
  // server, with the audio listener and a record of the page's console.
  // Each in a browser context of its own: a first visit, with no service
  // worker of an earlier one to answer in the server's place.
  async function openWithMusic(answer) {
    const page = await (await chromium.browser.createBrowserContext()).newPage();
    await page.evaluateOnNewDocument(listenToAudio);
    // The browser's own line for a failed request is not the page's: the 404
    // below is made on purpose.
    const { messages, problems } = watchConsole(page, { expected: /^Failed to load resource/ });
    await page.setRequestInterception(true);
    const music = { asked: false };
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/music.ogg') {
        music.asked = true;
        answer(request);
      } else {
        request.continue();
      }
    });
    await page.goto(server.url, { waitUntil: 'load' });
    return { page, messages, problems, music };
  }

  test('held back, it holds up neither the intro nor the menu, and plays once it comes', async () => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const opened = await openWithMusic((request) => held.then(() => request.continue()));
    const { page } = opened;
    try {
      await waitForView(page, introShown, 'the credits image while the music is held back');
      assert.ok(opened.music.asked, 'the page had not asked for the music by the first intro frame');
      await page.keyboard.press('a');
      await waitForView(page, menuTurn, 'the menu while the music is held back');
      fs.mkdirSync(shotFolder, { recursive: true });
      await page.screenshot({ path: path.join(shotFolder, 'menu-music-held.png') });
      // Nothing at the menu makes a sound but the music, which is not there.
      assert.equal(await page.evaluate(() => window.antipodesAudioPeak), 0);
      release();
      await page.keyboard.press('1');  // a gesture, for browsers that want one before sound
      await page.waitForFunction(() => window.antipodesAudioPeak > 0.001, { timeout: deadlineMs });
      // Still the menu, so the sound is the music: the computer's match,
      // which would bring shots, begins only after half a minute there.
      assert.notEqual(menuTurn(await snapshot(page)), null, 'the first sound came after the menu');
      assert.deepEqual(opened.problems, [], opened.messages.join('\n'));
    } finally {
      release();
      await page.browserContext().close();
    }
  });

  test('missing (404), the game still reaches its menu, with no console error', async () => {
    const opened = await openWithMusic((request) => request.respond({ status: 404, contentType: 'text/plain', body: 'no music here' }));
    const { page } = opened;
    try {
      await waitForView(page, introShown, 'the credits image without music');
      await page.keyboard.press('a');
      await waitForView(page, menuTurn, 'the menu without music');
      assert.ok(opened.music.asked);
      assert.ok(opened.messages.some((m) => /^warn: .*music\.ogg did not come/.test(m)), opened.messages.join('\n'));
      // The game goes on past the missing music: a match starts and ends.
      const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu');
      await clickCanvas(page, shot.geo, turn, 200, 292.5);
      await waitForView(page, matchOn, 'a match without music');
      await page.keyboard.press('Escape');
      await waitForView(page, menuTurn, 'the menu after a match without music');
      assert.deepEqual(opened.problems, [], opened.messages.join('\n'));
    } finally {
      await page.browserContext().close();
    }
  });
});
