// What the tests need around a page: where the built pages live, a record of
// everything the page said on its console, and waits with deadlines.

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The same folder web/deps/common.sh uses.
export const webCache = process.env.ANTIPODES_WEB_CACHE ?? path.join(repo, 'build-web');

// Opens url in a new tab and records its console, its uncaught exceptions
// and its failed requests from before the first byte of the page arrives.
export async function openWatched(browser, url) {
  const page = await browser.newPage();
  const messages = [];
  const problems = [];
  page.on('console', (message) => {
    messages.push(`${message.type()}: ${message.text()}`);
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  const response = await page.goto(url, { waitUntil: 'load' });
  return { page, response, messages, problems };
}

// The colour of one page pixel as the screen shows it (after compositing).
export async function pixelAt(page, x, y) {
  const shot = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, type: 'png' });
  return decodePng(Buffer.from(shot)).pixel(0, 0).slice(0, 3);
}

const near = (a, b, tolerance) => a.every((value, i) => Math.abs(value - b[i]) <= tolerance);

// Polls the pixel until it shows colour (each channel within tolerance) or the
// deadline passes; resolves to the last colour seen and whether it matched.
export async function waitForPixel(page, x, y, colour, { timeoutMs = 20000, tolerance = 2 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let seen;
  do {
    seen = await pixelAt(page, x, y);
    if (near(seen, colour, tolerance)) return { seen, matched: true };
  } while (Date.now() < deadline);
  return { seen, matched: false };
}
