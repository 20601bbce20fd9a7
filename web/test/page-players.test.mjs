// The page as players meet it on a phone, a tablet and a laptop, by touch and
// by mouse: a touch screen starts in exact fit, a finger's tap beside a button
// counts for it while a mouse's click there does not, the page's own buttons
// (fit, help, sound, full screen) are a finger's size, reachable by Tab, and
// beside the picture rather than over it; and a whole match played by touch on
// the phone. Every wait watches the screen, with a deadline.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { count, isGrey, isRed, menuTurn, toPage } from './game-view.mjs';
import { introShown, matchOn, pageFolder, shotFolder, waitForView } from './game-play.mjs';

// A coarse primary pointer is what a touch screen's browser reports.
const profiles = [
  { name: 'phone', width: 390, height: 844, ratio: 3, touch: true },
  { name: 'tablet', width: 820, height: 1180, ratio: 2, touch: true },
  { name: 'laptop', width: 1280, height: 800, ratio: 1, touch: false },
];

let server;
let chromium;

before(async () => {
  assert.ok(fs.existsSync(path.join(pageFolder, 'index.html')), `no page in ${pageFolder}: run web/build-page.sh`);
  server = await startServer(pageFolder, 0);
  chromium = await launchChromium({ width: 800, height: 600 });
});

after(async () => {
  await chromium?.close();
  server?.server.close();
});

// A tab in the profile's size and density; a touch profile's browser reports
// touch and a coarse primary pointer, as a phone's or a tablet's does.
async function openProfile(profile) {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  await page.setViewport({
    width: profile.width, height: profile.height, deviceScaleFactor: profile.ratio,
    isMobile: profile.touch, hasTouch: profile.touch,
  });
  if (profile.touch) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setEmulatedMedia', {
      features: [{ name: 'pointer', value: 'coarse' }, { name: 'any-pointer', value: 'coarse' }, { name: 'hover', value: 'none' }],
    });
  }
  await page.goto(server.url, { waitUntil: 'load' });
  return { page, problems };
}

// Presses at a canvas point by finger or mouse.
async function press(page, kind, geo, turn, cx, cy) {
  const [x, y] = toPage(geo, turn, cx, cy);
  if (kind === 'touch') await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

async function shoot(page, name) {
  fs.mkdirSync(shotFolder, { recursive: true });
  await page.screenshot({ path: path.join(shotFolder, `${name}.png`) });
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

for (const profile of profiles) describe(`the ${profile.name} (${profile.width} x ${profile.height} at ${profile.ratio})`, () => {
  let opened;
  let page;
  const mapping = { exactFit: profile.touch };
  const kinds = profile.touch ? ['touch', 'mouse'] : ['mouse', 'touch'];

  before(async () => {
    opened = await openProfile(profile);
    page = opened.page;
  });
  after(async () => { await page?.close(); });

  test(`starts in ${profile.touch ? 'exact fit' : 'whole-number scale'}, and its first touch or click ends the intro`, async () => {
    await waitForView(page, introShown, 'the credits image', mapping);
    const { shot } = await waitForView(page, introShown, 'the credits image', mapping);
    await press(page, kinds[0], shot.geo, 0, 200, 200);
    await waitForView(page, menuTurn, 'the menu', mapping);
    await shoot(page, `${profile.name}-menu`);
  });

  for (const kind of kinds) {
    test(`by ${kind}: a press 10 units under the two-player plate ${kind === 'touch' ? 'starts' : 'does not start'} a match`, async () => {
      const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu', mapping);
      await press(page, kind, shot.geo, turn, 200, 310);
      if (kind === 'touch') {
        await waitForView(page, matchOn, 'a match started by a tap beside the plate', mapping);
        await page.keyboard.press('Escape');
        await waitForView(page, menuTurn, 'the menu again', mapping);
      } else {
        // The refusal leaves the menu as it is; a click on the plate itself then starts.
        await press(page, kind, shot.geo, turn, 200, 292.5);
        const { seen } = await waitForView(page, matchOn, 'a match started on the plate', mapping);
        assert.ok(seen);
        await page.keyboard.press('Escape');
        await waitForView(page, menuTurn, 'the menu again', mapping);
      }
    });
  }

  test('its buttons are a finger\'s size, in Tab order, visible, and beside the picture', async () => {
    const boxes = await page.evaluate(() => ['fit', 'help', 'sound', 'fullscreen'].map((id) => {
      const b = document.getElementById(id);
      const r = b.getBoundingClientRect();
      return { id, x: r.x, y: r.y, width: r.width, height: r.height, opacity: Number(getComputedStyle(b).opacity), hidden: b.hidden };
    }));
    const { shot } = await waitForView(page, menuTurn, 'the menu', mapping);
    const [x0, y0] = toPage(shot.geo, 0, 0, 0);
    const [x1, y1] = toPage(shot.geo, 0, 400, 400);
    const picture = { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
    for (const b of boxes) {
      assert.equal(b.hidden, false, `${b.id} hidden`);
      assert.ok(b.width >= 44 && b.height >= 44, `${b.id} is ${b.width} x ${b.height}`);
      assert.ok(b.opacity >= 0.8, `${b.id} opacity ${b.opacity}`);
      assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= profile.width && b.y + b.height <= profile.height, `${b.id} off the page`);
      assert.ok(!overlaps(b, picture), `${b.id} lies over the picture ${JSON.stringify(picture)}: ${JSON.stringify(b)}`);
    }
    await page.focus('#canvas');
    const order = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['fit', 'help', 'sound', 'fullscreen']);
  });
});

describe('the page\'s buttons act on the game', () => {
  let page;
  before(async () => {
    ({ page } = await openProfile(profiles[1]));
    const { shot } = await waitForView(page, introShown, 'the credits image', { exactFit: true });
    await press(page, 'touch', shot.geo, 0, 200, 200);
    await waitForView(page, menuTurn, 'the menu', { exactFit: true });
  });
  after(async () => { await page?.close(); });

  test('Fit switches the scaling mode, and back', async () => {
    await page.tap('#fit');
    await waitForView(page, menuTurn, 'the menu at whole-number scale');
    await page.tap('#fit');
    await waitForView(page, menuTurn, 'the menu in exact fit again', { exactFit: true });
  });

  test('Help shows the labels while it is on', async () => {
    await page.tap('#help');
    await waitForView(page, (s) => count(s, 0, [0, 0, 400, 400], isRed) > 40, 'red labels', { exactFit: true });
    assert.equal(await page.$eval('#help', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.tap('#help');
    await waitForView(page, (s) => count(s, 0, [0, 0, 400, 400], isRed) === 0, 'the labels gone', { exactFit: true });
  });

  test('Sound stops the audio and starts it again', async () => {
    const state = () => page.evaluate(() => Module.SDL2.audioContext.state);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    await page.tap('#sound');
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended');
    assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
    await page.tap('#sound');
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    assert.equal(await state(), 'running');
  });
});

// The aim marker's 3 x 3 square as the exact fit shows it: at a fractional
// scale and position it covers 2 to 4 canvas pixel centres in a direction. A
// grey block of 2 to 4 each way with no grey around it; its centre, or null.
function aimMarker(shot, turn) {
  const grey = (x, y) => isGrey(shot.at(turn, x, y));
  for (let y = 31; y < 366; ++y) {
    for (let x = 1; x < 395; ++x) {
      if (!grey(x, y) || grey(x - 1, y) || grey(x, y - 1)) continue;
      let w = 0;
      while (w < 5 && grey(x + w, y)) ++w;
      let h = 0;
      while (h < 5 && grey(x, y + h)) ++h;
      if (w < 2 || w > 4 || h < 2 || h > 4) continue;
      let solid = true;
      for (let dy = 0; dy < h && solid; ++dy) for (let dx = 0; dx < w && solid; ++dx) solid = grey(x + dx, y + dy);
      let ring = 0;
      for (let d = -1; d <= Math.max(w, h); ++d) {
        if (d <= w) ring += grey(x + d, y - 1) + grey(x + d, y + h);
        if (d <= h) ring += grey(x - 1, y + d) + grey(x + w, y + d);
      }
      if (solid && ring === 0) return [x + w / 2, y + h / 2];
    }
  }
  return null;
}

// Two players on one phone, every move by finger, every tap beside its button
// rather than on it: the plate, the aim marker, FIRE, and at last EXIT.
describe('a match played by touch on the phone', () => {
  let opened;
  let page;
  const mapping = { exactFit: true };
  before(async () => { opened = await openProfile(profiles[0]); page = opened.page; });
  after(async () => { await page?.close(); });

  // The bar of the team on turn is drawn opaque, its plates in the background's
  // grey; the other team's is faint over the field: 'top' for team 1's bar
  // (canvas rows 10 to 26), 'bottom' for team 0's (373 to 389).
  function barOnTurn(shot, turn) {
    const top = count(shot, turn, [168, 11, 232, 26], isGrey);
    const bottom = count(shot, turn, [168, 374, 232, 389], isGrey);
    return top > bottom ? 'top' : 'bottom';
  }
  // A canvas row 8 units off the bar of the team on turn, towards the field.
  const besideBar = (bar) => (bar === 'top' ? 34 : 365);

  async function onTurn() {
    const { shot, seen } = await waitForView(page, (s) => {
      const m = matchOn(s);
      const tip = m && aimMarker(s, m.turn);
      return tip ? { turn: m.turn, tip, bar: barOnTurn(s, m.turn) } : null;
    }, 'a turn with its aim marker', mapping);
    return { shot, ...seen };
  }

  test('start, aim, fire, the other side\'s turn, fire, leave', async () => {
    const { shot: intro } = await waitForView(page, introShown, 'the credits image', mapping);
    await page.touchscreen.tap(...toPage(intro.geo, 0, 200, 200));
    const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu', mapping);
    await press(page, 'touch', shot.geo, turn, 200, 308);  // 8 units under the plate
    await waitForView(page, matchOn, 'the match', mapping);
    await shoot(page, 'phone-match');

    for (let shotNo = 0; shotNo < 2; ++shotNo) {
      const now = await onTurn();
      // Take the marker from 10 units beside it and drag it on, both towards
      // the middle: a man by the field's edge has his aim tip there, and a
      // finger off the field takes nothing.
      const [sx, sy] = [now.tip[0] < 200 ? 1 : -1, now.tip[1] < 200 ? 1 : -1];
      const [gx, gy] = [now.tip[0] + 10 * sx, now.tip[1]];
      const [x, y] = toPage(now.shot.geo, now.turn, gx, gy);
      const [x2, y2] = toPage(now.shot.geo, now.turn, gx + 8 * sx, gy + 8 * sy);
      await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(x + ((x2 - x) * i) / 5, y + ((y2 - y) * i) / 5);
      await page.touchscreen.touchEnd();
      await waitForView(page, (s) => {
        const m = matchOn(s);
        const tip = m && aimMarker(s, m.turn);
        return tip && Math.hypot(tip[0] - now.tip[0], tip[1] - now.tip[1]) > 4;
      }, 'the aim moved by the finger', mapping);
      // FIRE lies at x 182 to 217 of the bar: a tap 8 units off it, towards
      // the field. The turn passes once the shot is over.
      const { shot: aimed } = await waitForView(page, matchOn, 'the match', mapping);
      await press(page, 'touch', aimed.geo, now.turn, 200, besideBar(now.bar));
      await waitForView(page, (s) => {
        const m = matchOn(s);
        return m && aimMarker(s, m.turn) && barOnTurn(s, m.turn) !== now.bar;
      }, 'the other side\'s turn after a shot fired by a tap beside FIRE', mapping);
      if (shotNo === 0) await shoot(page, 'phone-match-second-turn');
    }
    // EXIT lies at x 9 to 42: a tap 8 units off it leaves the match.
    const last = await onTurn();
    await press(page, 'touch', last.shot.geo, last.turn, 25, besideBar(last.bar));
    await waitForView(page, menuTurn, 'the menu after leaving by a tap beside EXIT', mapping);
    assert.deepEqual(opened.problems, []);
  });
});
