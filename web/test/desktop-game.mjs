// The desktop game beside the pages, for the tests where a page plays it: an
// X server of its own (Xvfb), the game under it with its terminal read line by
// line, photographs of its screen read the way game-view.mjs reads a page's,
// and a player's keys and clicks on it (xdotool). Every wait has a deadline
// and watches what the game shows or says.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { stopChild, whenReady } from '../ready-child.mjs';
import { toPage } from './game-view.mjs';

const run = promisify(execFile);
const xStartMs = 30000;
// The screen the end-to-end tests use: the game shows its 400 x 400 canvas at
// scale 1 in the middle, so canvas and screen pixels are one to one.
export const screen = { width: 1024, height: 768 };
const screenGeometry = {
  scale: 1,
  ratio: 1,
  marginX: Math.floor((screen.width - 400) / 2),
  marginY: Math.floor((screen.height - 400) / 2),
};

// The first of names found as an executable on PATH, or null.
export function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder || '.', name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here; keep looking
    }
  }
  return null;
}

// Starts Xvfb on a display it picks itself (-displayfd: it claims the number
// with its lock file, so servers started side by side each get their own);
// resolves to { display, stop() } once it takes connections.
export async function startX() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`,
                               '-nolisten', 'tcp', '-br', '-noreset'],
                      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-2000); });
  // The number comes with its newline once the server takes connections.
  const m = await whenReady(child, child.stdio[3], /^(\d+)\n/,
    { what: 'Xvfb', deadlineMs: xStartMs, timeoutSignal: 'SIGKILL', log: () => log });
  return { display: `:${m[1]}`, stop: () => stopChild(child) };
}

// Waits until check() gives something truthy, checking again every 50 ms
// until deadlineMs; fails saying what was awaited.
export async function waitUntil(check, what, deadlineMs) {
  const deadline = Date.now() + deadlineMs;
  for (;;) {
    const seen = await check();
    if (seen) return seen;
    if (Date.now() >= deadline) assert.fail(`${what}: not seen within ${deadlineMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The game at `binary` with `args` under `display`, no sound card. Resolves
// to { child, out(), err(), lines(prefix), alive(), stop() }: what it has
// printed on stdout and stderr so far, and its stdout lines that begin with
// prefix (the prefix cut off).
export function startDesktop(binary, display, args) {
  const child = spawn(binary, args, {
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'x11' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  child.stderr.on('data', (chunk) => { err += chunk; });
  const alive = () => child.exitCode === null && child.signalCode === null;
  return {
    child,
    out: () => out,
    err: () => err,
    alive,
    lines: (prefix) => out.split('\n').filter((l) => l.startsWith(prefix)).map((l) => l.slice(prefix.length)),
    stop: () => stopChild(child, 'SIGKILL'),
  };
}

const onDisplay = (display) => ({ env: { ...process.env, DISPLAY: display } });

// A photograph of the whole screen, read as snapshot() in game-view.mjs reads
// a page: { image, geo, at(turn, cx, cy) }. import now and then fails to read
// the root window on a loaded machine: three tries.
export async function photograph(display) {
  let error;
  for (let attempt = 0; attempt < 3; ++attempt) {
    try {
      const { stdout } = await run('/usr/bin/import', ['-window', 'root', '-depth', '8', 'rgb:-'],
                                   { ...onDisplay(display), encoding: 'buffer', maxBuffer: 16 << 20 });
      assert.equal(stdout.length, screen.width * screen.height * 3, 'the photograph\'s size');
      const pixel = (x, y) => [...stdout.subarray((y * screen.width + x) * 3, (y * screen.width + x) * 3 + 3)];
      const image = { ...screen, pixel, raw: stdout };
      const at = (turn, cx, cy) => {
        const [x, y] = toPage(screenGeometry, turn, cx + 0.5, cy + 0.5);
        return pixel(Math.floor(x), Math.floor(y));
      };
      return { image, geo: screenGeometry, at };
    } catch (e) {
      error = e;
    }
  }
  throw error;
}

// A player's hand on the desktop: xdotool's words, as `xdotool ARGS...`.
export async function xdotool(display, ...args) {
  await run('xdotool', args, onDisplay(display));
}

// Keeps a photograph as a PNG (file), for a failure's report.
export async function keepPhotograph(shot, file) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const raw = `${file}.rgb`;
  fs.writeFileSync(raw, shot.image.raw);
  try {
    await run('/usr/bin/convert', ['-size', `${screen.width}x${screen.height}`, '-depth', '8', `rgb:${raw}`, file]);
  } finally {
    fs.rmSync(raw, { force: true });
  }
}

// The words the game shows below the field at its menu (its online status: a
// line, and a second with the room's code while it waits), as the pixels of
// the lettering's colour on each of the two lines: white, or black against a
// light clear colour (the screen's corner). The field's shadow reaches into
// these rows but is never that colour.
export function statusLines(shot) {
  const [r, g, b] = shot.image.pixel(2, 2);
  const ink = r * 299 + g * 587 + b * 114 > 127000 ? 0 : 255;
  const line = (y0) => {
    let n = 0;
    for (let cy = y0; cy < y0 + 12; ++cy) {
      for (let cx = 0; cx < 400; ++cx) if (shot.at(0, cx, cy).every((v) => v === ink)) ++n;
    }
    return n;
  };
  return [line(402), line(414)];
}
