// The game page's figures, beside the bare page's (web/bare: one textured
// quad per frame) measured in the same run: what the browser downloads, time to the first intro frame, the same over a throttled
// network against the page with the music inside its wasm (web/build-page.sh
// --music-inside), frame intervals over the intro, the menu and a match, and
// Chromium's CPU idling at the menu against the bare page drawing every frame.
// A report, not a test: it prints Markdown (docs/measuring.md holds a copy) and
// fails only when a page never shows what it waits for.
//
// Usage: node web/test/measure-game.mjs [--loads N] [--seconds S] [--size WxH] [--page FOLDER]
//                                       [--music-inside FOLDER] [--mbits M]

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { parseArgs } from 'node:util';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { webCache } from './page-watch.mjs';
import { treeCpu, cpuBetween } from './process-cpu.mjs';
import { menuTurn, snapshot, toPage } from './game-view.mjs';
import { countSent, median, recordFrames } from './page-counters.mjs';

const { values } = parseArgs({
  options: {
    loads: { type: 'string', default: '7' },
    seconds: { type: 'string', default: '8' },
    size: { type: 'string', default: '800x600' },
    assets: { type: 'string', default: path.join(webCache, '..', 'build', 'generated', 'assets') },
    page: { type: 'string', default: path.join(webCache, 'page') },
    'music-inside': { type: 'string', default: path.join(webCache, 'page-music-inside') },
    mbits: { type: 'string', default: '4' },
  },
});
const loads = Number(values.loads);
const seconds = Number(values.seconds);
const [width, height] = values.size.split('x').map(Number);
const gamePage = values.page;
const insidePage = fs.existsSync(path.join(values['music-inside'], 'index.wasm')) ? values['music-inside'] : null;
const bytesPerSecond = (Number(values.mbits) * 1e6) / 8;
const kb = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(3)} MB`;
const ms = (value) => `${value.toFixed(1)} ms`;
const tick = 1000 / 60;

// What a fresh browser downloads to start the page, up to its first intro
// frame and the network falling quiet after it.
async function transferSizes(variant) {
  const chromium = await launchChromium({ width, height });
  variant.sent.clear();
  try {
    const page = await chromium.browser.newPage();
    await page.evaluateOnNewDocument(recordFrames);
    await page.goto(variant.served.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.drawnFrames.length > 0, { timeout: 30000 });
    await page.waitForNetworkIdle({ idleTime: 1000, timeout: 30000 });
  } finally {
    await chromium.close();
  }
  const sizes = {};
  for (const [name, entry] of [...variant.sent].sort()) {
    sizes[name] = { ...entry, raw: fs.statSync(path.join(gamePage, name)).size };
  }
  // The embedded art and sounds, gzipped as the server would: what is left is code.
  const assets = fs.readdirSync(values.assets).map((name) => fs.readFileSync(path.join(values.assets, name)));
  const assetsSent = assets.reduce((n, data) => n + zlib.gzipSync(data, { level: 9 }).length, 0);
  return { sizes, assetsSent, assetsRaw: assets.reduce((n, d) => n + d.length, 0) };
}

async function firstFrame(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.drawnFrames.length > 0, { timeout: 30000 });
  const at = await page.evaluate(() => window.drawnFrames[0]);
  await page.close();
  return at;
}

async function throttledFirstFrame(browser, url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 20, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond,
  });
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await page.waitForFunction(() => window.drawnFrames.length > 0, { timeout: 60000 });
  const frame = await page.evaluate(() => window.drawnFrames[0]);
  // A failed fetch (the page with the music inside answers 404) has no timing worth reporting.
  const music = await page.waitForFunction(() => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/music.ogg'));
    return entry && entry.responseEnd > 0 ? { end: entry.responseEnd, status: entry.responseStatus ?? 200 } : null;
  }, { timeout: 60000, polling: 50 }).then((handle) => handle.jsonValue());
  await page.close();
  return { frame, music: music.status === 200 ? music.end : null };
}

async function cpuWhile(browserPid, label) {
  const before = treeCpu(browserPid);
  const started = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const used = cpuBetween(before, treeCpu(browserPid));
  const elapsed = (performance.now() - started) / 1000;
  const total = Object.values(used).reduce((sum, v) => sum + v, 0);
  const parts = Object.entries(used).filter(([, v]) => v > 0.005).sort((a, b) => b[1] - a[1])
    .map(([kind, v]) => `${kind} ${((v / elapsed) * 100).toFixed(0)}%`).join(', ');
  return { label, percent: (total / elapsed) * 100, parts };
}

async function waitForMenu(page) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    const shot = await snapshot(page);
    const turn = menuTurn(shot);
    if (turn !== null) return { shot, turn };
  }
  throw new Error('the menu never showed');
}

function intervals(times) {
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  return { frames: times.length, max: Math.max(...gaps), over: gaps.filter((g) => g > 2 * tick).length, median: median(gaps) };
}

// The game's page and its yardstick, the bare page (one entry: the report's
// lines are written for a list of pages).
const variants = [];
{
  const served = await startServer(gamePage);
  const bareServed = await startServer(path.join(webCache, 'bare'));
  variants.push({ name: 'game', label: 'game', bare: 'bare', served, bareServed, sent: countSent(served.server) });
}
const lines = [];
const say = (line) => { lines.push(line); console.log(line); };
let failed = false;
try {
  for (const variant of variants) {
    const { sizes, assetsSent, assetsRaw } = await transferSizes(variant);
    const total = Object.values(sizes).reduce((n, s) => n + s.bytes, 0);
    say(`What a browser downloads for the ${variant.label} page, up to its first intro frame:`);
    say('');
    say(`| file | requests (304: unchanged) | size | sent |`);
    say(`|---|---|---|---|`);
    for (const [name, s] of Object.entries(sizes)) {
      const requests = s.unchanged > 0 ? `${s.requests} (${s.unchanged} unchanged)` : `${s.requests}`;
      say(`| ${name} | ${requests} | ${kb(s.raw)} | ${kb(s.bytes)} (${s.encoding}) |`);
    }
    say(`| **total** | | | **${mb(total)}** |`);
    say(`| of it the embedded art and sounds (${kb(assetsRaw)}) | | | ${mb(assetsSent)} |`);
    say(`| **code** (the rest) | | | **${mb(total - assetsSent)}** |`);
    say('');
  }

  // Start-up, alternating the pages in one browser so that all meet the same machine.
  {
    const chromium = await launchChromium({ width, height });
    const times = new Map(variants.map((v) => [v, { game: [], bare: [] }]));
    for (let i = 0; i < loads; ++i) {
      for (const variant of variants) {
        times.get(variant).bare.push(await firstFrame(chromium.browser, variant.bareServed.url));
        times.get(variant).game.push(await firstFrame(chromium.browser, variant.served.url));
      }
    }
    await chromium.close();
    say(`Navigation start to the first frame drawn, median of ${loads} loads each, alternating, ${width}x${height}:`);
    say('');
    for (const variant of variants) {
      const { game, bare } = times.get(variant);
      say(`- ${variant.label}: ${variant.bare} page ${ms(median(bare))}, game (first intro frame) ${ms(median(game))}: ` +
        `**${(median(game) / median(bare)).toFixed(2)} times** the ${variant.bare} page.`);
    }
    say('');
  }

  // The first intro frame over a slow network, no cache: the music fetched
  // beside the wasm against the music inside it (when that page is built).
  {
    const insideServed = insidePage ? await startServer(insidePage) : null;
    try {
      const chromium = await launchChromium({ width, height });
      const results = new Map(variants.map((v) => [v, { now: [], musicCame: [] }]));
      const before = [];
      for (let i = 0; i < loads; ++i) {
        for (const variant of variants) {
          const load = await throttledFirstFrame(chromium.browser, variant.served.url);
          results.get(variant).now.push(load.frame);
          if (load.music !== null) results.get(variant).musicCame.push(load.music);
        }
        if (insideServed) before.push((await throttledFirstFrame(chromium.browser, insideServed.url)).frame);
      }
      await chromium.close();
      say(`First intro frame over a ${values.mbits} Mbit/s network (Chromium's throttling, 20 ms latency, no cache), ` +
        `median of ${loads} loads:`);
      say('');
      for (const variant of variants) {
        const { now, musicCame } = results.get(variant);
        say(`- ${variant.label}, the music fetched beside the wasm: **${ms(median(now))}**` +
          (musicCame.length > 0 ? ` (the music has come by ${ms(median(musicCame))})` : ''));
      }
      if (insideServed) {
        say(`- game, the music inside the wasm (\`web/build-page.sh --music-inside\`): **${ms(median(before))}**`);
      }
      say('');
    } finally {
      insideServed?.server.close();
    }
  }

  for (const variant of variants) {
    // Frame intervals: the intro, the menu as it fades in, and a match with a shot in flight.
    const chromium = await launchChromium({ width, height });
    const page = await chromium.browser.newPage();
    await page.evaluateOnNewDocument(recordFrames);
    await page.goto(variant.served.url, { waitUntil: 'load' });
    // No screenshots while the intro and the menu's fade-in play: taking one
    // holds up the page's refreshes. The intro draws 100 frames fading in,
    // stands still, and fades out in about 100 more; the menu fades in after.
    await page.waitForFunction(() => window.drawnFrames.length > 300, { timeout: 30000, polling: 100 });
    const { turn } = await waitForMenu(page);
    const geo = (await snapshot(page)).geo;
    const [x, y] = toPage(geo, turn, 200, 292.5);
    await page.mouse.click(x, y);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const shotStart = await page.evaluate(() => performance.now());
    await page.keyboard.press('Space');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const times = await page.evaluate(() => window.drawnFrames);
    await chromium.close();
    const phase = (from, to) => intervals(times.filter((t) => t >= from && t < to));
    // The credits stand still at full strength between the fade-in and the
    // fade-out: those frames equal the last one and are not drawn.
    const still = times.findIndex((t, i) => i > 0 && t - times[i - 1] > 500);
    say(`Intervals between drawn frames of the ${variant.label} page (a tick is ${ms(tick)}; frames identical ` +
      `to the last one shown are skipped, so only phases where every tick changes the picture are counted):`);
    say('');
    say(`| phase | frames | median | longest | over two ticks |`);
    say(`|---|---|---|---|---|`);
    for (const [label, p] of [['intro fading in', phase(0, times[still - 1] + 1)],
      ['intro fading out, then the first menu frames', phase(times[still], times[still + 150])],
      ['menu fading in', phase(times[still + 150], times[300])],
      ['match, shot in flight', phase(shotStart, shotStart + 1500)]]) {
      say(`| ${label} | ${p.frames} | ${ms(p.median)} | ${ms(p.max)} | ${p.over} |`);
    }
    say('');
  }

  for (const variant of variants) {
    // CPU: the game idling at its menu, the bare page drawing every frame.
    const chromium = await launchChromium({ width, height });
    const pid = chromium.browser.process().pid;
    const page = await chromium.browser.newPage();
    await page.goto(variant.served.url, { waitUntil: 'load' });
    await waitForMenu(page);
    await new Promise((resolve) => setTimeout(resolve, 2500));  // the fade-in is over
    const game = await cpuWhile(pid, 'game at the menu');
    await page.close();
    const bare = await chromium.browser.newPage();
    await bare.goto(variant.bareServed.url, { waitUntil: 'load' });
    await bare.waitForFunction(() => window.bare?.frames > 0, { timeout: 30000 });
    const yardstick = await cpuWhile(pid, `${variant.bare} page`);
    await chromium.close();
    say(`Chromium's CPU (all its processes) over ${seconds} s at ${width}x${height}, ${variant.label}: ` +
      `game idling at the menu ${game.percent.toFixed(0)}% of one core, ${variant.bare} page ` +
      `${yardstick.percent.toFixed(0)}%: **${(game.percent / yardstick.percent).toFixed(2)}** of it.`);
    say('');
    say(`By process: game ${game.parts}; ${variant.bare} page ${yardstick.parts}.`);
    say('');
  }
} catch (error) {
  console.error(`measuring failed: ${error.stack}`);
  failed = true;
} finally {
  for (const variant of variants) {
    variant.served.server.close();
    variant.bareServed.server.close();
  }
}
process.exit(failed ? 1 : 0);
