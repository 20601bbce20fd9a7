// Reports the bare page's start-up time and the CPU Chromium spends while it
// runs, the figures the game's page will be compared with. A report, not a
// test: it prints numbers and fails only if the page never draws.
//
// Usage: node web/test/measure-bare.mjs [FOLDER] [--loads N] [--seconds S] [--size WxH]
//   FOLDER: a built page (default: the bare page in the web cache), so the
//   game's page can be measured the same way once it sets window.bare too.

import path from 'node:path';
import { parseArgs } from 'node:util';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { openWatched, webCache } from './page-watch.mjs';
import { treeCpu, cpuBetween } from './process-cpu.mjs';
import { median } from './page-counters.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    loads: { type: 'string', default: '5' },
    seconds: { type: 'string', default: '10' },
    // SwiftShader's cost grows with the pixels drawn: compare at one size.
    size: { type: 'string', default: '800x600' },
  },
});
const folder = positionals[0] ?? path.join(webCache, 'bare');
const loads = Number(values.loads);
const seconds = Number(values.seconds);
const [width, height] = values.size.split('x').map(Number);

const round = (value) => Math.round(value * 10) / 10;

const { server, url } = await startServer(folder);
const chromium = await launchChromium({ width, height });
console.log(`${folder} at ${width}x${height}`);
const browserPid = chromium.browser.process().pid;
let failed = false;
try {
  // Start-up: each load in a fresh tab; the first one also fills the HTTP cache
  // (this server says no-cache, so later loads still revalidate every file).
  const firstFrames = [];
  for (let i = 0; i < loads; ++i) {
    const { page, problems } = await openWatched(chromium.browser, url);
    await page.waitForFunction(() => window.bare?.firstFrameMs != null, { timeout: 30000 });
    const timing = await page.evaluate(() => {
      const [navigation] = performance.getEntriesByType('navigation');
      return { firstFrame: window.bare.firstFrameMs, loaded: navigation.loadEventEnd, scripts: navigation.domContentLoadedEventEnd };
    });
    firstFrames.push(timing.firstFrame);
    console.log(`load ${i + 1}: first frame ${round(timing.firstFrame)} ms after navigation start ` +
      `(DOMContentLoaded ${round(timing.scripts)} ms, load ${round(timing.loaded)} ms)` +
      (problems.length ? `; problems: ${problems.join('; ')}` : ''));
    await page.close();
  }
  console.log(`first frame: median ${round(median(firstFrames))} ms, min ${round(Math.min(...firstFrames))}, ` +
    `max ${round(Math.max(...firstFrames))} over ${loads} loads`);

  // CPU: an empty tab first, so Chromium's own idle cost can be told apart.
  const report = async (label, page) => {
    const framesBefore = await page.evaluate(() => window.bare?.frames ?? 0);
    const before = treeCpu(browserPid);
    const started = performance.now();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = treeCpu(browserPid);
    const elapsed = (performance.now() - started) / 1000;
    const framesAfter = await page.evaluate(() => window.bare?.frames ?? 0);
    const byKind = cpuBetween(before, after);
    const total = Object.values(byKind).reduce((sum, value) => sum + value, 0);
    const parts = Object.entries(byKind).filter(([, value]) => value > 0.005)
      .sort((a, b) => b[1] - a[1]).map(([kind, value]) => `${kind} ${round((value / elapsed) * 100)}%`);
    console.log(`${label}: Chromium CPU ${round((total / elapsed) * 100)}% of one core over ${round(elapsed)} s` +
      ` (${parts.join(', ')}); ${round((framesAfter - framesBefore) / elapsed)} frames/s`);
  };
  const blank = await chromium.browser.newPage();
  await blank.goto('about:blank');
  await report('about:blank', blank);
  await blank.close();

  const { page } = await openWatched(chromium.browser, url);
  await page.waitForFunction(() => window.bare?.frames > 0, { timeout: 30000 });
  await report('bare page', page);
} catch (error) {
  console.error(`measuring failed: ${error.message}`);
  failed = true;
} finally {
  await chromium.close();
  server.close();
}
process.exit(failed ? 1 : 0);
