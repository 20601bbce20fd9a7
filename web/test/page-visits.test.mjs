// Visits to the page as a network and a browser make them: a slow line (the
// name and a progress bar while the code comes), a file that does not come (a
// message and a retry that works), a second visit with the network cut (the
// service worker's copy plays), a new build replacing the kept one whole, and
// a hidden tab (its sound stops, and comes back with the tab). Every wait
// watches the page (or the browser's service workers, as DevTools shows
// them), with a deadline.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { menuTurn } from './game-view.mjs';
import { clickCanvas, copyPage, deadlineMs, introShown, matchOn, pageFolder, shortenTheAim, waitForView } from './game-play.mjs';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Counts the calls of the page's audio callback (SDL2 plays through a
// ScriptProcessorNode): none come while its context is suspended.
function countAudioCalls() {
  window.antipodesAudioCalls = 0;
  const slot = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() { return slot.get.call(this); },
    set(handler) { slot.set.call(this, (event) => { ++window.antipodesAudioCalls; handler(event); }); },
  });
}

// Records every value the page gives its progress bar, and whether the
// loading notice showed it then: the bar is part-filled for only the second or
// two the code takes on the slow line, which a slow machine can spend before
// a test that polls has begun to look.
function recordProgress() {
  window.antipodesBarSeen = [];
  const slot = Object.getOwnPropertyDescriptor(HTMLProgressElement.prototype, 'value');
  Object.defineProperty(HTMLProgressElement.prototype, 'value', {
    configurable: true,
    get() { return slot.get.call(this); },
    set(value) {
      slot.set.call(this, value);
      if (this.id !== 'progress') return;
      window.antipodesBarSeen.push({
        value: slot.get.call(this),
        determinate: this.hasAttribute('value'),
        shown: document.getElementById('loading').classList.contains('shown'),
      });
    },
  });
}

// The intro is up: the loading notice gone, the credits image drawn.
async function waitForIntro(page, what) {
  await page.waitForSelector('#loading:not(.shown)', { timeout: deadlineMs });
  await waitForView(page, introShown, what);
}

// A tab in a browser context of its own: a first visit, with no service
// worker of an earlier test's.
async function firstVisitTab(chromium) {
  return (await chromium.browser.createBrowserContext()).newPage();
}

async function playAMatch(page) {
  await waitForIntro(page, 'the credits image');
  await page.keyboard.press('a');
  const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu');
  await clickCanvas(page, shot.geo, turn, 200, 292.5);
  await shortenTheAim(page, 10);
  const { seen: before } = await waitForView(page, matchOn, 'a match');
  await page.keyboard.press('Space');
  await waitForView(page, (s) => {
    const now = matchOn(s);
    return now && now.groups.some((g, i) => g.top !== before.groups[i].top);
  }, 'a crater in the field');
  await page.keyboard.press('Escape');
  await waitForView(page, menuTurn, 'the menu after the match');
}

// The service workers of the browser as DevTools sees them, through a tab of
// its own that shows no page (so is no page of any build): versions maps each
// version's id to its last state ('installed' is a waiting one); waitFor(what,
// look) resolves to look(versions) once that gives a value, checked at each
// change, and fails at the deadline.
async function watchWorkers(browser) {
  const tab = await browser.newPage();
  const cdp = await tab.createCDPSession();
  const versions = new Map();
  const changed = new Set();
  cdp.on('ServiceWorker.workerVersionUpdated', ({ versions: updated }) => {
    for (const v of updated) versions.set(v.versionId, v);
    for (const check of changed) check();
  });
  await cdp.send('ServiceWorker.enable');
  const waitFor = (what, look) => new Promise((resolve, reject) => {
    const check = () => {
      const seen = look(versions);
      if (!seen) return;
      clearTimeout(timer);
      changed.delete(check);
      resolve(seen);
    };
    const timer = setTimeout(() => {
      changed.delete(check);
      const states = [...versions.values()].map((v) => `${v.versionId} ${v.status}`).join(', ');
      reject(new Error(`the browser never showed ${what} (its workers: ${states || 'none'})`));
    }, deadlineMs);
    changed.add(check);
    check();
  });
  return { waitFor, close: () => tab.close() };
}

describe('a slow line and a failed file', () => {
  let server;
  let chromium;
  before(async () => {
    server = await startServer(pageFolder, 0);
    chromium = await launchChromium();
  });
  after(async () => {
    await chromium?.close();
    server?.server.close();
  });

  test('at 1.6 Mbit/s and 150 ms the name and a filling bar show before the intro', async () => {
    const page = await firstVisitTab(chromium);
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
      });
      await page.evaluateOnNewDocument(recordProgress);
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      assert.match(await page.$eval('#loading h1', (e) => e.innerText), /Antipodes/);
      // Part of the code has come, not all of it: the bar is on its way.
      await page.waitForFunction(() => window.antipodesBarSeen.some((bar) => bar.determinate
        && bar.value > 0.05 && bar.value < 0.95 && bar.shown), { timeout: deadlineMs });
      await waitForIntro(page, 'the credits image over the slow line');
    } finally {
      await page.browserContext().close();
    }
  });

  for (const file of ['index.wasm', 'index.js']) {
    test(`${file} refused: a readable message, and Try again loads the game once it comes`, async () => {
      const page = await firstVisitTab(chromium);
      try {
        let refuse = true;
        await page.setRequestInterception(true);
        page.on('request', (request) => {
          if (refuse && new URL(request.url()).pathname === `/${file}`) {
            request.respond({ status: 503, contentType: 'text/plain', body: 'not now' });
          } else {
            request.continue();
          }
        });
        await page.goto(server.url, { waitUntil: 'load' });
        await page.waitForSelector('#load-failed.shown', { timeout: deadlineMs });
        const text = await page.$eval('#load-failed', (e) => e.innerText);
        assert.match(text, new RegExp(`could not be loaded: ${file.replace('.', '\\.')} did not come`));
        assert.equal(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');
        refuse = false;
        await Promise.all([page.waitForNavigation({ timeout: deadlineMs }), page.click('#load-failed button')]);
        await waitForIntro(page, 'the credits image after trying again');
      } finally {
        await page.browserContext().close();
      }
    });
  }
});

describe('the page kept for offline play', () => {
  let folder;
  let server;
  let chromium;
  before(async () => {
    // A copy of the page: the test builds a second version of it below.
    folder = copyPage('antipodes-offline-', { filesOnly: true });
    server = await startServer(folder, 0);
    chromium = await launchChromium();
  });
  after(async () => {
    await chromium?.close();
    server?.server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  const keptCaches = (page) => page.evaluate(() => caches.keys());
  const builtName = () => `antipodes-${/antipodes-([0-9a-f]+)/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1]}`;

  test('after a first visit, a second one with the network cut plays a match', async () => {
    const page = await chromium.browser.newPage();
    try {
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.antipodesOffline === true, { timeout: deadlineMs });
      assert.deepEqual(await keptCaches(page), [builtName()]);
      await page.setOfflineMode(true);
      const fromNetwork = [];
      page.on('response', (r) => { if (!r.fromServiceWorker() && r.url().startsWith('http')) fromNetwork.push(r.url()); });
      await page.reload({ waitUntil: 'load' });
      await playAMatch(page);
      assert.deepEqual(fromNetwork, []);
    } finally {
      await page.setOfflineMode(false);
      await page.close();
    }
  });

  test('the page can be installed: its manifest, icons and worker as a browser asks for them', async () => {
    const page = await chromium.browser.newPage();
    try {
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.antipodesOffline === true, { timeout: deadlineMs });
      const cdp = await page.createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.display, 'fullscreen');
      assert.equal(parsed.orientation, 'any');
      assert.deepEqual(parsed.icons.map((i) => i.sizes), ['192x192', '512x512', '512x512']);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      const head = await page.evaluate(() => ({
        description: document.querySelector('meta[name="description"]')?.content ?? '',
        icon: document.querySelector('link[rel="icon"]')?.href ?? '',
        apple: document.querySelector('link[rel="apple-touch-icon"]')?.href ?? '',
      }));
      assert.match(head.description, /artillery/);
      for (const href of [head.icon, head.apple]) {
        const answer = await page.evaluate((url) => fetch(url).then((r) => [r.status, r.headers.get('content-type')]), href);
        assert.deepEqual(answer, [200, 'image/png'], href);
      }
    } finally {
      await page.close();
    }
  });

  test('a new build replaces the kept one whole once the old pages are closed', async () => {
    const workers = await watchWorkers(chromium.browser);
    // A page of the kept build stays open while the next one is put on the
    // server. The browser looks for a new worker on its own after a visit
    // (Chromium about a second after it, the page closed or not), and a new
    // build it finds while no page of the old is open takes over at once.
    const open = [await chromium.browser.newPage()];
    await open[0].goto(server.url, { waitUntil: 'load' });
    await open[0].waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: deadlineMs });

    // The next build: another index.html, finished again (a new worker, named
    // by the new contents).
    const html = path.join(folder, 'index.html');
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<title>Antipodes</title>', '<title>Antipodes</title><meta name="build" content="next">'));
    const icons = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-icons-'));
    for (const size of [32, 192, 512]) fs.copyFileSync(path.join(folder, `icon-${size}.png`), path.join(icons, `antipodes-${size}.png`));
    execFileSync(process.execPath, [path.join(webDir, 'finish-page.mjs'), folder, icons]);
    fs.rmSync(icons, { recursive: true, force: true });
    const next = builtName();

    let page = await chromium.browser.newPage();
    open.push(page);
    await page.goto(server.url, { waitUntil: 'load' });
    // Still the kept build, whole: the new one waits while a page of the old is
    // open, also when this one is opened again once the new one is waiting.
    assert.equal(await page.$('meta[name="build"]'), null);
    const waiting = await workers.waitFor('the new build\'s worker waiting',
      (versions) => [...versions.values()].find((v) => v.status === 'installed'));
    await page.reload({ waitUntil: 'load' });
    assert.equal(await page.$('meta[name="build"]'), null, 'the kept build is served while a page of it is open');
    for (const tab of open) await tab.close();
    // The browser lets the closed pages go in its own time: the new worker
    // takes over once it has.
    await workers.waitFor('the new build\'s worker taking over once the old pages closed',
      (versions) => versions.get(waiting.versionId)?.status === 'activated');
    await workers.close();

    page = await chromium.browser.newPage();
    try {
      await page.goto(server.url, { waitUntil: 'load' });
      assert.notEqual(await page.$('meta[name="build"]'), null, 'the new build is served from the first visit after');
      await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), { timeout: deadlineMs }, next);
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      assert.notEqual(await page.$('meta[name="build"]'), null, 'the new build is served offline');
      await waitForIntro(page, 'the credits image of the new build offline');
    } finally {
      await page.setOfflineMode(false);
      await page.close();
    }
  });
});

describe('a hidden tab', () => {
  test('stops its sound, which comes back when it is shown again', async () => {
    const server = await startServer(pageFolder, 0);
    const chromium = await launchChromium();
    try {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(countAudioCalls);
      await page.goto(server.url, { waitUntil: 'load' });
      await waitForIntro(page, 'the credits image');
      await page.keyboard.press('a');
      await waitForView(page, menuTurn, 'the menu');
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running' && window.antipodesAudioCalls > 0, { timeout: deadlineMs });
      // Another tab in front hides this one.
      const other = await chromium.browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden' && Module.SDL2.audioContext.state === 'suspended', { timeout: deadlineMs });
      const calls = await page.evaluate(() => window.antipodesAudioCalls);
      // While hidden the audio callback is not called.
      await other.evaluate(() => document.title);
      assert.equal(await page.evaluate(() => window.antipodesAudioCalls), calls);
      await page.bringToFront();
      await page.waitForFunction((n) => document.visibilityState === 'visible' && Module.SDL2.audioContext.state === 'running'
        && window.antipodesAudioCalls > n, { timeout: deadlineMs }, calls);
      await waitForView(page, menuTurn, 'the menu again');
    } finally {
      await chromium.close();
      server.server.close();
    }
  });
});
