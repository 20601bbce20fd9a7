// Photographs the game's page in headless Chromium in a two-player match, the
// aim dragged up a little, for the README (docs/web.png).
// Usage: node web/test/screenshot.mjs OUT.png [--size WxH]

import { parseArgs } from 'node:util';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { webCache } from './page-watch.mjs';
import { aimTip, fieldColumns, menuTurn, snapshot, terrainColumns, toPage } from './game-view.mjs';

const { values, positionals } = parseArgs({ allowPositionals: true, options: { size: { type: 'string', default: '960x840' } } });
const [width, height] = values.size.split('x').map(Number);
const out = positionals[0] ?? 'web.png';

async function until(page, look) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    const shot = await snapshot(page);
    const seen = look(shot);
    if (seen !== null && seen !== false) return { shot, seen };
  }
  throw new Error('the page never showed what was waited for');
}

const served = await startServer(path.join(webCache, 'page'));
const chromium = await launchChromium({ width, height });
try {
  const page = await chromium.browser.newPage();
  await page.goto(served.url, { waitUntil: 'load' });
  await page.keyboard.press('a');  // past the intro
  const { shot, seen: turn } = await until(page, menuTurn);
  const [x, y] = toPage(shot.geo, turn, 200, 292.5);
  await page.mouse.click(x, y);
  const { shot: match, seen: tip } = await until(page, (s) => {
    const level = terrainColumns(fieldColumns(s, turn)).filter((g) => g.agree >= 6).length >= 36;
    return level ? aimTip(s, turn) : null;
  });
  // Drag the aim to one side, so the picture shows it.
  const [ax, ay] = toPage(match.geo, turn, ...tip);
  const [bx, by] = toPage(match.geo, turn, tip[0] + 22, tip[1] + (turn === 180 ? 8 : -8));
  await page.mouse.move(ax, ay);
  await page.mouse.down();
  await page.mouse.move(bx, by, { steps: 8 });
  await page.mouse.up();
  await page.mouse.move(width - 2, height / 2);
  await until(page, (s) => {
    const moved = aimTip(s, turn);
    return moved && Math.hypot(moved[0] - tip[0], moved[1] - tip[1]) > 10;
  });
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await chromium.close();
  served.server.close();
}
