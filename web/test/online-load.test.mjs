// Online play's controls (online.js) are loaded when first asked for, and only
// if they are the page's own build's: a page kept for offline play, meeting a
// host whose files are a newer build's, says so on its button instead of
// running controls that would call into a game they were not made with.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { menuTurn } from './game-view.mjs';
import { copyPage, deadlineMs, introShown, openGame, waitForView } from './game-play.mjs';

describe('online play\'s controls of another build', () => {
  let folder;
  let server;
  let chromium;

  before(async () => {
    // The page as built, with controls that differ by a line.
    folder = copyPage('antipodes-page-');
    fs.appendFileSync(path.join(folder, 'online.js'), '\n// another build\n');
    const served = await startServer(folder);
    server = served;
    chromium = await launchChromium({ width: 800, height: 600 });
  });

  after(async () => {
    await chromium?.close();
    server?.server.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  test('are not run: the button says to reload, the game plays on', async () => {
    const { page, problems } = await openGame(chromium.browser, server.url);
    const failed = [];
    page.on('requestfailed', (request) => failed.push(new URL(request.url()).pathname));
    await waitForView(page, introShown, 'the credits image');
    await page.keyboard.press('a');
    await waitForView(page, menuTurn, 'the menu');
    await page.click('#online');
    await page.waitForFunction(() => /did not load: reload the page/.test(document.getElementById('online').textContent),
      { timeout: deadlineMs });
    assert.equal(await page.evaluate(() => window.antipodesOnline), undefined, 'the other build\'s controls ran');
    // The server had the file; the browser refused it, and said so once.
    assert.deepEqual(failed, ['/online.js']);
    assert.deepEqual(problems, ['console error: Failed to load resource: net::ERR_FAILED']);
    await waitForView(page, menuTurn, 'the menu, still running');
    await page.close();
  });
});
