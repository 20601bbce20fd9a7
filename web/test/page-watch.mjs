// What the tests need around a page: where the built pages live, a record of
// everything the page said on its console, and waits with deadlines.

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

// The same folder web/deps/common.sh uses.
export const webCache = process.env.ANTIPODES_WEB_CACHE ?? path.join(repo, 'build-web');

// Records what page says from now on: every console line in messages, and in
// problems its console errors and uncaught exceptions. expected: console
// errors a test causes on purpose, left out of problems. requests: failed
// requests and error answers are problems too.
export function watchConsole(page, { expected = null, requests = false } = {}) {
  const messages = [];
  const problems = [];
  page.on('console', (message) => {
    messages.push(`${message.type()}: ${message.text()}`);
    if (message.type() === 'error' && !expected?.test(message.text())) problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  if (requests) {
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
  }
  return { messages, problems };
}

// Opens url in a new tab, watching it (requests too) from before the first
// byte of the page arrives.
export async function openWatched(browser, url) {
  const page = await browser.newPage();
  const watched = watchConsole(page, { requests: true });
  const response = await page.goto(url, { waitUntil: 'load' });
  return { page, response, ...watched };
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
