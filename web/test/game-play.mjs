// Playing the game's page (build-web/page, made by web/build-page.sh) as a
// player would, for the tests: opening it with its console watched, waiting
// for what the screen shows (with a deadline, never for a fixed time), and
// clicking on the canvas.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { watchConsole, webCache } from './page-watch.mjs';
import { aimTip, count, fieldColumns, isDark, snapshot, terrainColumns, toPage } from './game-view.mjs';

export const pageFolder = path.join(webCache, 'page');

// A scratch copy of the built page, for a test that changes it: the whole
// page, or (filesOnly) its top-level files alone. The caller removes it.
export function copyPage(prefix, { filesOnly = false } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  if (!filesOnly) {
    fs.cpSync(pageFolder, folder, { recursive: true });
    return folder;
  }
  for (const name of fs.readdirSync(pageFolder)) {
    if (fs.statSync(path.join(pageFolder, name)).isFile()) fs.copyFileSync(path.join(pageFolder, name), path.join(folder, name));
  }
  return folder;
}
export const shotFolder = path.join(webCache, 'test-output');
export const deadlineMs = 30000;

// Records the loudest sample the page's audio has produced (SDL2 plays
// through a ScriptProcessorNode; its handler fills each output buffer).
// Runs in the page, before the game starts.
export function listenToAudio() {
  window.antipodesAudioPeak = 0;
  const slot = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() { return slot.get.call(this); },
    set(handler) {
      slot.set.call(this, (event) => {
        handler(event);
        const out = event.outputBuffer;
        for (let c = 0; c < out.numberOfChannels; ++c) {
          for (const v of out.getChannelData(c)) if (Math.abs(v) > window.antipodesAudioPeak) window.antipodesAudioPeak = Math.abs(v);
        }
      });
    },
  });
}

// Opens the game in a new tab of browser, 800 x 600 as a laptop's (Chromium
// with touch emulated reports a coarse pointer, and the game would start in
// exact fit: a test that touches turns touch on once the game runs, through
// CDP, as puppeteer's setViewport would reload the page for it), each of
// inPage run in the page before its own scripts; resolves to { page,
// messages, problems } where problems collects console errors and uncaught
// exceptions from the first byte on.
export async function openGame(browser, url, inPage = []) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  for (const script of inPage) await page.evaluateOnNewDocument(script);
  const watched = watchConsole(page);
  await page.goto(url, { waitUntil: 'load' });
  return { page, ...watched };
}

// Polls the screen until look(shot) gives something other than null/false.
// mapping: { exactFit: true } reads the picture in the game's exact fit.
export async function waitForView(page, look, what, mapping = {}) {
  const deadline = Date.now() + deadlineMs;
  let shot;
  do {
    shot = await snapshot(page, mapping);
    const seen = look(shot);
    if (seen !== null && seen !== false && seen !== undefined) return { shot, seen };
  } while (Date.now() < deadline);
  fs.mkdirSync(shotFolder, { recursive: true });
  const file = path.join(shotFolder, `missed-${what.replace(/\W+/g, '-')}.png`);
  fs.writeFileSync(file, await page.screenshot({ type: 'png' }));
  assert.fail(`the screen never showed ${what} (last screen: ${file})`);
}

export const introShown = (shot) => count(shot, 0, [100, 140, 300, 260], isDark) > 400;

// A match is on when the field shows its 40 columns, each at one height.
export function matchOn(shot) {
  for (const turn of [0, 180]) {
    const columns = fieldColumns(shot, turn);
    const groups = terrainColumns(columns);
    // A man standing on a column, or upside down under one, covers up to six
    // of its ten pixel columns: four alike still show the terrain's level.
    const level = groups.filter((g) => g.top >= 100 && g.top <= 299 && g.agree >= 4).length;
    if (level >= 36) return { turn, groups, columns };
  }
  return null;
}

export async function clickCanvas(page, geo, turn, cx, cy) {
  const [x, y] = toPage(geo, turn, cx, cy);
  await page.mouse.click(x, y);
}

// Holds G (less power) until the aim tip of the team on turn has come `pixels`
// nearer its man, or gone into him (power 0). A turn's first aim carries a shot
// some 120 pixels: from a man near the field's edge it leaves the field, and a
// blast out there changes nothing to be seen. A short shot comes down by him.
export async function shortenTheAim(page, pixels) {
  const { seen: start } = await waitForView(page, (s) => {
    const m = matchOn(s);
    const tip = m && aimTip(s, m.turn);
    return tip ? { turn: m.turn, tip } : null;
  }, 'the aim marker');
  await page.keyboard.down('g');
  try {
    await waitForView(page, (s) => {
      const tip = aimTip(s, start.turn);
      return !tip || Math.hypot(tip[0] - start.tip[0], tip[1] - start.tip[1]) >= pixels;
    }, 'the aim shortened');
  } finally {
    await page.keyboard.up('g');
  }
}
