// The bare page in headless Chromium: it must start, draw its quad through
// WebGL and say nothing on its console that is an error. Build it first with
// web/build-bare.sh (web/run-tests.sh does).

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { openWatched, waitForPixel, webCache } from './page-watch.mjs';

const shotFolder = path.join(webCache, 'test-output');
const quadColour = [255, 128, 0]; // bare.c's QuadR, QuadG, QuadB
const clearColour = [26, 26, 51]; // bare.c's glClearColor
const width = 800;
const height = 600;

describe('bare page', () => {
  const pageFolder = path.join(webCache, 'bare');
  let server;
  let chromium;
  let opened;

  before(async () => {
    assert.ok(fs.existsSync(path.join(pageFolder, 'index.html')), `no page in ${pageFolder}: run web/build-bare.sh`);
    const served = await startServer(pageFolder);
    server = served.server;
    chromium = await launchChromium({ width, height });
    opened = await openWatched(chromium.browser, served.url);
  });

  after(async () => {
    await chromium?.close();
    server?.close();
  });

  test('draws the textured quad at the canvas centre', async () => {
    // The quad covers the middle half of the canvas, and the canvas the window.
    const { seen, matched } = await waitForPixel(opened.page, width / 2, height / 2, quadColour);
    fs.mkdirSync(shotFolder, { recursive: true });
    await opened.page.screenshot({ path: path.join(shotFolder, 'bare.png') });
    assert.ok(matched, `centre pixel is ${seen}, not the quad's ${quadColour}; console:\n${opened.messages.join('\n')}`);
  });

  test('outside the quad is the clear colour, not the quad', async () => {
    const { seen, matched } = await waitForPixel(opened.page, 10, 10, clearColour, { tolerance: 3 });
    assert.ok(matched, `corner pixel is ${seen}`);
  });

  test('the canvas fills the window without scroll bars', async () => {
    const layout = await opened.page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return {
        box: [box.width, box.height],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        window: [window.innerWidth, window.innerHeight],
      };
    });
    assert.deepEqual(layout.box, layout.window);
    assert.deepEqual(layout.scroll, layout.window);
  });

  test('keeps drawing frames', async () => {
    const first = await opened.page.evaluate(() => window.bare.frames);
    await opened.page.waitForFunction((count) => window.bare.frames > count + 10, { timeout: 20000 }, first);
  });

  test('says no error on its console', async () => {
    assert.deepEqual(opened.problems, []);
  });
});
