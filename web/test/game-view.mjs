// Reading the game's picture from screenshots of its page, the way a player
// sees it: where the 400 x 400 canvas lies on the page, which way up the view
// is, and what the menu and the field show. The mapping is the game's own
// whole-number scaling (or, with exactFit, its exact fit), counted in the
// drawing buffer's physical pixels.

import { decodePng } from './png.mjs';

export const kCanvas = 400;

// The page's size and the canvas mapping at this moment.
export async function geometry(page, { exactFit = false } = {}) {
  const view = await page.evaluate(() => ({
    width: window.innerWidth,
    height: window.innerHeight,
    ratio: window.devicePixelRatio,
    buffer: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  }));
  const [drawW, drawH] = [Math.floor(view.width * view.ratio), Math.floor(view.height * view.ratio)];
  const fit = Math.min(drawW / kCanvas, drawH / kCanvas);
  const scale = exactFit ? fit : Math.max(Math.floor(fit), 1);
  const round = exactFit ? (v) => v : Math.floor;
  const marginX = round((drawW / scale - kCanvas) / 2);
  const marginY = round((drawH / scale - kCanvas) / 2);
  return { ...view, drawW, drawH, scale, marginX, marginY, exactFit };
}

// A canvas point to page (CSS) coordinates, with the view upright (0) or
// turned over (180).
export function toPage(geo, turn, cx, cy) {
  const x = turn === 180 ? kCanvas - cx : cx;
  const y = turn === 180 ? kCanvas - cy : cy;
  return [((x + geo.marginX) * geo.scale) / geo.ratio, ((y + geo.marginY) * geo.scale) / geo.ratio];
}

export async function snapshot(page, mapping = {}) {
  const image = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  const geo = await geometry(page, mapping);
  // The screenshot is in device pixels.
  const perCss = image.width / geo.width;
  // The colour at the centre of canvas pixel (cx, cy).
  const at = (turn, cx, cy) => {
    const [x, y] = toPage(geo, turn, cx + 0.5, cy + 0.5);
    return image.pixel(Math.floor(x * perCss), Math.floor(y * perCss)).slice(0, 3);
  };
  return { image, geo, at };
}

const grey = [127, 127, 127];
const differs = (c, ref, by) => c.some((v, i) => Math.abs(v - ref[i]) > by);
export const isDark = (c) => c[0] + c[1] + c[2] < 180;
export const isLight = (c) => c[0] + c[1] + c[2] > 600;
export const isGrey = (c) => !differs(c, grey, 12);
export const isRed = (c) => c[0] > 170 && c[1] < 90 && c[2] < 90;

export function count(shot, turn, [x0, y0, x1, y1], test) {
  let n = 0;
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (test(shot.at(turn, x, y))) ++n;
  return n;
}

// The menu's button row (canvas rows 286 to 299, columns 124 to 275) holds
// its plates in one of the two orientations; the other place is plain
// background. Resolves to 0, 180, or null when no menu is showing.
export function menuTurn(shot) {
  const band = [124, 286, 276, 300];
  const marked = (turn) => count(shot, turn, band, (c) => differs(c, grey, 40));
  const up = marked(0);
  const over = marked(180);
  if (up > 300 && over < 20) return 0;
  if (over > 300 && up < 20) return 180;
  return null;
}

// The field as columns: for each canvas column the first row (from 30, below
// the upper bar) where 24 dark rows begin, the ground's top (a man standing
// inside the ground pushes it down in his column), and the column's colours.
export function fieldColumns(shot, turn) {
  const columns = [];
  for (let x = 0; x < kCanvas; ++x) {
    const rows = [];
    for (let y = 30; y < 370; ++y) rows.push(shot.at(turn, x, y));
    const dark = rows.map(isDark);
    let top = -1;
    for (let i = 0; i + 24 <= dark.length && top < 0; ++i) if (dark.slice(i, i + 24).every(Boolean)) top = i + 30;
    columns.push({ top, rows });
  }
  return columns;
}

// Pixels of the other colour on either side of the ground's top (the most
// common top of each terrain column): men of the two teams.
export function menOnField(columns, groups) {
  let darkAbove = 0;
  let lightBelow = 0;
  columns.forEach((c, x) => {
    const top = groups[Math.floor(x / 10)].top;
    c.rows.forEach((colour, i) => {
      if (i + 30 < top && isDark(colour)) ++darkAbove;
      if (i + 30 >= top && isLight(colour)) ++lightBelow;
    });
  });
  return { darkAbove, lightBelow };
}

// The terrain's 40 columns of 10 pixels, each at one height from row 100 to
// 299: the most common top of each, and how many of its pixel columns have it.
export function terrainColumns(columns) {
  const groups = [];
  for (let g = 0; g < 40; ++g) {
    const tops = columns.slice(g * 10, g * 10 + 10).map((c) => c.top);
    const tally = new Map();
    for (const t of tops) tally.set(t, (tally.get(t) ?? 0) + 1);
    const [top, agree] = [...tally.entries()].sort((a, b) => b[1] - a[1])[0];
    groups.push({ top, agree });
  }
  return groups;
}

// The aim tip: a 3 x 3 square of the background colour on the field, with
// nothing of that colour around it (beyond the field's edge lies the page's
// frame, which may be grey too: a man at the edge has his tip there). Resolves
// to its centre in canvas units.
export function aimTip(shot, turn) {
  const onField = (px) => px >= 0 && px < kCanvas;
  for (let y = 31; y < 368; ++y) {
    for (let x = 0; x <= kCanvas - 3; ++x) {
      let square = true;
      for (let dy = 0; dy < 3 && square; ++dy) for (let dx = 0; dx < 3 && square; ++dx) square = isGrey(shot.at(turn, x + dx, y + dy));
      if (!square) continue;
      let ring = 0;
      for (let d = -1; d <= 3; ++d) {
        for (const [px, py] of [[x + d, y - 1], [x + d, y + 3], [x - 1, y + d], [x + 3, y + d]]) {
          if (onField(px) && isGrey(shot.at(turn, px, py))) ++ring;
        }
      }
      if (ring === 0) return [x + 1.5, y + 1.5];
    }
  }
  return null;
}
