// The game's page in a browser that lets a page play sound only after a
// gesture, as players' browsers do (the other tests let it play at once):
// the first key starts the sound, and where sound never comes (never
// allowed, no Web Audio, no context to be had) the game plays on silent, with
// nothing shown to the player and nothing thrown, to its end screen.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launchChromium } from './browser.mjs';
import { menuTurn } from './game-view.mjs';
import {
  clickCanvas, deadlineMs, introShown, listenToAudio, matchOn, openGame, pageFolder, waitForView,
} from './game-play.mjs';

// Each of these runs in the page before its own scripts.

// Keeps every audio context the page makes in window.antipodesContexts.
function keepContexts() {
  window.antipodesContexts = [];
  const Plain = window.AudioContext;
  if (!Plain) return;
  window.AudioContext = class extends Plain {
    constructor(...args) {
      super(...args);
      window.antipodesContexts.push(this);
    }
  };
}

// A browser that never lets the page play: asking to resume is never answered.
function neverResume() {
  AudioContext.prototype.resume = () => new Promise(() => {});
}

// A browser that refuses every request to resume, as some do outside a gesture.
function refuseResume() {
  AudioContext.prototype.resume = () => Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
}

function noWebAudio() {
  delete window.AudioContext;
  delete window.webkitAudioContext;
}

// A browser with Web Audio that cannot make a context (no output it can use).
function refuseContexts() {
  const refuse = function () { throw new DOMException('no audio output', 'NotSupportedError'); };
  window.AudioContext = refuse;
  window.webkitAudioContext = refuse;
}

const contextStates = (page) => page.evaluate(() => window.antipodesContexts?.map((c) => c.state) ?? []);

describe('a browser that lets a page play sound only after a gesture', () => {
  let server;
  let chromium;

  before(async () => {
    assert.ok(fs.existsSync(path.join(pageFolder, 'index.html')), `no page in ${pageFolder}: run web/build-page.sh`);
    server = await startServer(pageFolder);
    chromium = await launchChromium({ width: 800, height: 600, autoplay: 'document-user-activation-required' });
  });

  after(async () => {
    await chromium?.close();
    server?.server.close();
  });

  test('the first key starts the sound', async () => {
    const opened = await openGame(chromium.browser, server.url, [keepContexts, listenToAudio]);
    const { page } = opened;
    await waitForView(page, introShown, 'the credits image');
    assert.deepEqual(await contextStates(page), ['suspended'], 'the page had sound before any gesture');
    await page.keyboard.press('a');
    await page.waitForFunction(() => window.antipodesAudioPeak > 0.001, { timeout: deadlineMs });
    await waitForView(page, menuTurn, 'the menu');
    assert.deepEqual(opened.problems, [], opened.messages.join('\n'));
    await page.close();
  });

  // What each page is, and what shows it is that page and not one with sound.
  const silentPages = [
    {
      name: 'sound never allowed',
      inPage: [keepContexts, neverResume],
      states: ['suspended'],
    },
    {
      name: 'sound refused',
      inPage: [keepContexts, refuseResume],
      states: ['suspended'],
    },
    {
      name: 'no Web Audio',
      inPage: [noWebAudio, keepContexts],
      states: [],
    },
    {
      name: 'no audio context to be had',
      inPage: [refuseContexts, keepContexts],
      states: [],
    },
  ];

  for (const { name, inPage, states } of silentPages) {
    test(`${name}: intro, menu, a match and the end screen, silent, with no error`, async () => {
      const opened = await openGame(chromium.browser, server.url, [...inPage, listenToAudio]);
      const { page } = opened;
      await waitForView(page, introShown, 'the credits image');
      await page.keyboard.press('a');  // a gesture, which brings no sound here
      const { shot, seen: turn } = await waitForView(page, menuTurn, 'the menu');
      await clickCanvas(page, shot.geo, turn, 200, 292.5);
      await waitForView(page, matchOn, 'a match');
      await page.keyboard.press('Space');
      assert.deepEqual(await contextStates(page), states);
      assert.equal(await page.evaluate(() => window.antipodesAudioPeak), 0, 'the page played sound');
      // Leaving closes the sound device, and with it the page's context.
      await page.keyboard.press('Escape');
      await waitForView(page, menuTurn, 'the menu after the match');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#ended.shown', { timeout: deadlineMs });
      await page.waitForFunction(() => (window.antipodesContexts ?? []).every((c) => c.state === 'closed'),
        { timeout: deadlineMs });
      assert.equal(await page.$eval('#failed', (e) => e.classList.contains('shown')), false);
      assert.deepEqual(opened.problems, [], opened.messages.join('\n'));
      await page.close();
    });
  }
});
