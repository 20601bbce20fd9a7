// Aiming a shot the way a careful player would, from what the screen shows: the
// field's two colours, the enemy men, the aim marker of the team on turn. The
// flight is worked out as the game flies a shot (gravity of one pixel per frame
// per frame toward the shooter's ground, velocity before position, the stop at
// the first pixel of the shooter's ground or outside the field), over every aim
// the mouse can drag to, and the aim whose blast takes the most men wins. When
// none reaches a man, the player walks to where one does (walkToHit), or digs
// toward them (digAim). Only the start-up colours are read: white air, black
// ground, grey markers.

import { isDark, isGrey, isLight, kCanvas } from './game-view.mjs';

// The teams by their orientation: team[1] lives in the air on top of the
// ground (-1), team[0] inside the ground under the air (+1).
export const kTeamBars = { [-1]: 10, [1]: 373 };  // the canvas row each bar begins at
const kBarRows = 17;
const kMaxPower = 32;
const kMinPower = 12;
const kBlast = 16;

// Pixel classes: +1 the air's colour, -1 the ground's, 0 neither (markers, the
// bars' blends). The bars lie over air (the upper) and ground (the lower),
// which no crater reaches.
export function fieldClasses(shot, turn) {
  const classes = new Int8Array(kCanvas * kCanvas);
  for (let y = 0; y < kCanvas; ++y) {
    for (let x = 0; x < kCanvas; ++x) {
      let c;
      if (y >= kTeamBars[-1] && y < kTeamBars[-1] + kBarRows) c = 1;
      else if (y >= kTeamBars[1] && y < kTeamBars[1] + kBarRows) c = -1;
      else {
        const colour = shot.at(turn, x, y);
        c = isLight(colour) ? 1 : isDark(colour) ? -1 : 0;
      }
      classes[y * kCanvas + x] = c;
    }
  }
  return classes;
}

const classAt = (classes, x, y) => (x < 0 || y < 0 || x >= kCanvas || y >= kCanvas ? 0 : classes[y * kCanvas + x]);

// The bar of the team on turn is drawn opaque (its grey plates), the other's
// faint, and both are faint while a shot flies or fades: the orientation of the
// team on turn, or 0.
export function teamOnTurn(shot, turn) {
  const plates = (vert) => {
    let n = 0;
    for (let y = kTeamBars[vert]; y < kTeamBars[vert] + kBarRows; ++y) {
      for (let x = 0; x < kCanvas; ++x) if (isGrey(shot.at(turn, x, y))) ++n;
    }
    return n;
  };
  const [upper, lower] = [plates(-1), plates(1)];
  if (upper > 300 && lower < 100) return -1;
  if (lower > 300 && upper < 100) return 1;
  return 0;
}

// Grey on the field between the bars: the markers, a trail, a fading blast. A
// selection marker still shrinking from its start-of-turn size shows as much.
export function greyOnField(shot, turn) {
  let n = 0;
  for (let y = kTeamBars[-1] + kBarRows; y < kTeamBars[1]; ++y) {
    for (let x = 0; x < kCanvas; ++x) if (isGrey(shot.at(turn, x, y))) ++n;
  }
  return n;
}

// The living men of the team of orientation `vert`: a man stands with his two
// foot pixels at (x, y) and (x + 1, y), his figure 8 rows long on the side away
// from his ground, drawn in the colour of the class he stands on (vert) over
// the class he lives in (-vert). Rows from the feet: legs 0-2 and head 6-7 two
// pixels wide, arms 3-5 four. Beyond his head, and beside his legs and head on
// at least one side (the other may be a wall), lies no pixel of his colour.
const figureRows = [[0, 1], [0, 1], [0, 1], [-1, 2], [-1, 2], [-1, 2], [0, 1], [0, 1]];
export function menOf(classes, vert) {
  const men = [];
  for (let y = 0; y < kCanvas; ++y) {
    for (let x = 1; x < kCanvas - 2; ++x) {
      let figure = true;
      for (let r = 0; r < 8 && figure; ++r) {
        const [from, to] = figureRows[r];
        for (let dx = from; dx <= to && figure; ++dx) if (classAt(classes, x + dx, y + r * vert) !== vert) figure = false;
      }
      if (!figure) continue;
      if (classAt(classes, x, y + 8 * vert) === vert || classAt(classes, x + 1, y + 8 * vert) === vert) continue;
      const open = (dx) => [0, 1, 2, 6, 7].every((r) => classAt(classes, x + dx, y + r * vert) !== vert);
      if (open(-1) || open(2)) men.push({ x, y });
    }
  }
  return men;
}

// The field as the shot sees it: shots pass through men, so each man's figure
// is given the class he lives in.
export function withoutMen(classes, men, vert) {
  const field = Int8Array.from(classes);
  for (const { x, y } of men) {
    figureRows.forEach(([from, to], r) => {
      for (let dx = from; dx <= to; ++dx) field[(y + r * vert) * kCanvas + x + dx] = -vert;
    });
  }
  return field;
}

// The flight of a shot of team `vert` from (x, y) with velocity (vx, vy), in
// single precision as the game steps it: where it stops, and after how many
// frames; null when it is still flying after `maxFrames`.
export function flight(classes, vert, x, y, vx, vy, maxFrames = 240) {
  const f = Math.fround;
  [x, y, vx, vy] = [f(x), f(y), f(vx), f(vy)];
  for (let frame = 1; frame <= maxFrames; ++frame) {
    const [ox, oy] = [Math.trunc(x), Math.trunc(y)];
    vy = f(vy - vert);
    x = f(x + vx);
    y = f(y + vy);
    const stop = lineStop(classes, ox, oy, Math.trunc(x), Math.trunc(y), vert);
    if (stop) return { ...stop, frames: frame };
  }
  return null;
}

// The game's line walk: every pixel after the start, the major axis one pixel a
// step; the first pixel of class `stopClass` or outside the field.
function lineStop(classes, x0, y0, x1, y1, stopClass) {
  const steep = Math.abs(y1 - y0) > Math.abs(x1 - x0);
  let [a, b, a1, b1] = steep ? [y0, x0, y1, x1] : [x0, y0, x1, y1];
  const da = Math.abs(a1 - a);
  const db = Math.abs(b1 - b);
  const sa = a < a1 ? 1 : -1;
  const sb = b < b1 ? 1 : -1;
  let err = 0;
  while (a !== a1) {
    a += sa;
    err += db;
    if (2 * err > da) {
      b += sb;
      err -= da;
    }
    const [px, py] = steep ? [b, a] : [a, b];
    if (px < 0 || py < 0 || px >= kCanvas || py >= kCanvas || classes[py * kCanvas + px] === stopClass) return { x: px, y: py };
  }
  return null;
}

// The enemy men a blast at (hx, hy) of a shot of team `vert` takes: his foot
// columns, and his feet to 8 rows along his body, touch its square.
export function blastTakes(hx, hy, vert, enemies) {
  const bx = Math.max(hx - kBlast, 0);
  const by = Math.max(hy - kBlast, 0);
  const w = Math.min(hx + kBlast, kCanvas) - bx;
  const h = Math.min(hy + kBlast, kCanvas) - by;
  return enemies.filter((m) => m.x + 1 >= bx && m.x <= bx + w &&
    Math.max(m.y, m.y - 8 * vert) >= by && Math.min(m.y, m.y - 8 * vert) <= by + h);
}

// How much of the ground that stops a shot of team `vert` lies between each
// pixel and the nearest place where a blast would take an enemy: each pixel of
// that ground (class `vert`) on the way counts one, the open class nothing (a
// crater opens it, or it is open already). Craters clear 16 pixels about where
// a shot stops, so the landing whose count is least leaves the fewest shots
// still to dig before one reaches a man. 4-connected 0-1 search.
export function groundToEnemies(classes, vert, enemies) {
  const dist = new Int32Array(kCanvas * kCanvas).fill(0x7fffffff);
  let level = [];  // the pixels at distance d, growing as 0-cost steps find more
  for (const m of enemies) {
    const [y0, y1] = [Math.min(m.y, m.y - 8 * vert) - kBlast, Math.max(m.y, m.y - 8 * vert) + kBlast];
    for (let y = Math.max(y0, 0); y <= Math.min(y1, kCanvas - 1); ++y) {
      for (let x = Math.max(m.x - kBlast, 0); x <= Math.min(m.x + kBlast + 1, kCanvas - 1); ++x) {
        const i = y * kCanvas + x;
        if (dist[i] === 0) continue;
        dist[i] = 0;
        level.push(i);
      }
    }
  }
  for (let d = 0; level.length > 0; ++d) {
    const next = [];
    while (level.length > 0) {
      const i = level.pop();
      if (dist[i] !== d) continue;
      const [x, y] = [i % kCanvas, Math.floor(i / kCanvas)];
      for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
        if (nx < 0 || ny < 0 || nx >= kCanvas || ny >= kCanvas) continue;
        const j = ny * kCanvas + nx;
        const to = classes[j] === vert ? d + 1 : d;
        if (to >= dist[j]) continue;
        dist[j] = to;
        (to === d ? level : next).push(j);
      }
    }
    level = next;
  }
  return dist;
}

// Every aim for team `vert` from `launch` (canvas units): the pointer
// positions, whole canvas pixels `step` apart within reach of a drag (power 12
// to 32), each with where its shot stops, after how many frames, and how many
// enemies its blast takes.
function aimsFrom(classes, vert, launch, enemies, step = 1) {
  const [lx, ly] = launch;
  const aims = [];
  for (let py = Math.ceil(ly - kMaxPower); py <= ly + kMaxPower; py += step) {
    for (let px = Math.ceil(lx - kMaxPower); px <= lx + kMaxPower; px += step) {
      const [dx, dy] = [px - lx, py - ly];
      const power = Math.hypot(dx, dy);
      // The tip stays clear of the selection marker about the man, where the
      // screen would not show it.
      if (power > kMaxPower || power < kMinPower) continue;
      const angle = Math.atan2(dy, dx);
      const end = flight(classes, vert, lx, ly, power * Math.cos(angle), power * Math.sin(angle));
      if (!end) continue;
      aims.push({ pointer: [px, py], takes: blastTakes(end.x, end.y, vert, enemies).length, frames: end.frames, landing: [end.x, end.y] });
    }
  }
  return aims;
}

// How far a blast at `landing` is from taking an enemy: the distance from it to
// the nearest place where a blast of team `vert` takes one (0 there).
function missBy([hx, hy], vert, enemies) {
  let best = Infinity;
  for (const m of enemies) {
    const [y0, y1] = [Math.min(m.y, m.y - 8 * vert) - kBlast, Math.max(m.y, m.y - 8 * vert) + kBlast];
    const dx = Math.max(m.x - kBlast - hx, hx - (m.x + kBlast + 1), 0);
    const dy = Math.max(y0 - hy, hy - y1, 0);
    best = Math.min(best, Math.hypot(dx, dy));
  }
  return best;
}

// The shot that digs (or builds) best when none reaches a man: for each place
// the `fresh` aims land (one aim per cell of kCell pixels), its crater is made on a
// copy of the field and the shots from the launch points of the team's men
// (`mates`, whose turns come next) are flown again over it; the crater after
// which a shot comes nearest a man wins. Of equal ones, the least ground left
// between the crater and a man (groundToEnemies), then the nearest.
const kCell = 6;
function digAim(classes, vert, mates, enemies, fresh) {
  const cells = new Map();
  for (const a of fresh) {
    const key = `${Math.floor(a.landing[0] / kCell)},${Math.floor(a.landing[1] / kCell)}`;
    if (!cells.has(key)) cells.set(key, a);
  }
  const ground = groundToEnemies(classes, vert, enemies);
  const field = new Int8Array(classes.length);
  for (const a of cells.values()) {
    const [hx, hy] = a.landing;
    a.ground = ground[hy * kCanvas + hx];
    field.set(classes);
    // The crater: the shooter's open class over 32 x 32 pixels about the stop.
    for (let y = Math.max(hy - kBlast, 0); y < Math.min(hy + kBlast, kCanvas); ++y) {
      field.fill(-vert, y * kCanvas + Math.max(hx - kBlast, 0), y * kCanvas + Math.min(hx + kBlast, kCanvas));
    }
    a.next = Infinity;
    for (const launch of mates) {
      for (const b of aimsFrom(field, vert, launch, enemies, 2)) a.next = Math.min(a.next, missBy(b.landing, vert, enemies));
    }
    a.gap = missBy(a.landing, vert, enemies);
  }
  const rank = (a) => [a.next, a.ground, a.gap];
  const better = (p, q) => {
    const [rp, rq] = [rank(p), rank(q)];
    for (let i = 0; i < rp.length; ++i) if (rp[i] !== rq[i]) return rp[i] < rq[i];
    return false;
  };
  return [...cells.values()].reduce((b, a) => (better(a, b) ? a : b));
}

// The aim for team `vert` whose launch point is `launch` (canvas units): the
// pointer position, whole canvas pixels within reach of a drag (power 12 to
// 32). Aims whose neighbours a pixel away (three of four at least) take as
// many go first, as a pointer a little off still hits with them; then the one
// that takes the most enemies, the steadiest, the shortest flight.
// With no enemy in reach of any aim, the shot digs (digAim), on the field and
// not where such a shot went before: its crater opens a way (or builds ground)
// for the next. Resolves to { pointer, takes, frames, landing }, a digging shot
// also with { next, ground, gap } (digAim). `dug`: where such shots went before
// (this adds the new one); `mates`: the launch points of the team's men, whose
// shots the crater is to open the way for.
export function chooseAim(classes, vert, launch, enemies, dug = [], mates = [launch]) {
  const aims = aimsFrom(classes, vert, launch, enemies);
  if (aims.length === 0) return null;
  const hitting = aims.filter((a) => a.takes > 0);
  if (hitting.length === 0) {
    // On the field, and not where such a shot already went: each changes the field.
    const inField = ([x, y]) => x >= 0 && y >= 0 && x < kCanvas && y < kCanvas;
    const fresh = aims.filter((a) => inField(a.landing) &&
      !dug.some(([x, y]) => Math.abs(x - a.landing[0]) < 8 && Math.abs(y - a.landing[1]) < 8));
    if (fresh.length === 0 || enemies.length === 0) return aims[0];
    const best = digAim(classes, vert, mates, enemies, fresh);
    dug.push(best.landing);
    return best;
  }
  // Its neighbours are aims of the grid too.
  const byPointer = new Map(aims.map((a) => [a.pointer.join(), a]));
  for (const a of hitting) {
    const [px, py] = a.pointer;
    a.steady = [[1, 0], [-1, 0], [0, 1], [0, -1]]
      .filter(([ex, ey]) => (byPointer.get([px + ex, py + ey].join())?.takes ?? 0) >= a.takes).length;
  }
  const rank = (a) => [a.steady >= 3 ? 1 : 0, a.takes, a.steady, -a.frames];
  const better = (p, q) => {
    const [rp, rq] = [rank(p), rank(q)];
    for (let i = 0; i < rp.length; ++i) if (rp[i] !== rq[i]) return rp[i] > rq[i];
    return false;
  };
  return hitting.reduce((b, a) => (better(a, b) ? a : b));
}

// Where the man of team `vert` at (x, y) can walk to in direction `dir` (-1
// or +1) on `classes` (the field without men), as the game steps him: the
// column beside his feet and body free of his ground, his feet within columns
// 1 to 398. A step off an edge ends the walk where he lands. Each place is
// { x, y, steps }, in walking order.
export function walkFrom(classes, vert, { x, y }, dir, maxSteps) {
  const places = [];
  const solid = (px, py) => classAt(classes, px, py) === vert;
  for (let steps = 1; steps <= maxSteps; ++steps) {
    const column = dir > 0 ? x + 2 : x - 1;
    if (column < 1 || column >= kCanvas - 1) break;
    let blocked = false;
    for (let i = 0; i < 8 && !blocked; ++i) blocked = solid(column, y + i * vert);
    if (blocked) break;
    x += dir;
    let fell = false;
    while (!solid(x, y - vert) && !solid(x + 1, y - vert) && y - vert >= 0 && y - vert < kCanvas) {
      y -= vert;
      fell = true;
    }
    places.push({ x, y, steps });
    if (fell) break;
  }
  return places;
}

// Whether an aim of team `vert` from `launch` takes an enemy.
export const hitsFrom = (classes, vert, launch, enemies) =>
  aimsFrom(classes, vert, launch, enemies).some((a) => a.takes > 0);

// A walk of the selected man (`man`, on `classes` without men) after which an
// aim takes an enemy: the shortest, of places every third step up to
// `maxSteps` each way (and where a fall ends one). Resolves to { dir, x, y,
// steps, aim } or null.
export function walkToHit(classes, vert, man, enemies, maxSteps = 90) {
  let best = null;
  for (const dir of [-1, 1]) {
    const places = walkFrom(classes, vert, man, dir, maxSteps);
    for (const [i, p] of places.entries()) {
      if (p.steps % 3 !== 0 && i !== places.length - 1) continue;
      if (best && best.steps <= p.steps) break;
      if (hitsFrom(classes, vert, [p.x + 1, p.y + 6 * vert + 0.5], enemies)) {
        best = { dir, ...p };
        break;
      }
    }
  }
  return best;
}
