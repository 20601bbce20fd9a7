// The desktop game and the page play each other through the relay, as two
// players meet: the page and a real antipodes-relay on one origin (web/serve.mjs
// with web/relay-proxy.mjs), the desktop game under an X server of its own
// asking that relay for a room, the page opening the room's link it prints.
// Both show their menus connected, the page's two-player plate starts the same
// match on both (the desktop, the room's maker, plays team 1 with its screen
// turned), a shot shows on both screens, and when the page goes the desktop
// says so, goes back to its menu and waits in a new room. Every wait has a
// deadline and watches a screen or a terminal; none waits for a fixed time.
// Skipped where there is no Xvfb, xdotool, desktop game or relay.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { startRelay } from '../relay-proxy.mjs';
import { launchChromium } from './browser.mjs';
import { menuTurn, snapshot } from './game-view.mjs';
import { clickCanvas, deadlineMs, introShown, matchOn, pageFolder, shotFolder, waitForView } from './game-play.mjs';
import { keepPhotograph, onPath, photograph, startDesktop, startX, statusLines, waitUntil, xdotool } from './desktop-game.mjs';

const build = path.join(path.dirname(new URL(import.meta.url).pathname), '../../build');
const relayBinary = process.env.ANTIPODES_RELAY_BINARY ?? path.join(build, 'relay/antipodes-relay');
const gameBinary = process.env.ANTIPODES_GAME_BINARY ?? path.join(build, 'antipodes');

function whyNot() {
  for (const tool of ['Xvfb', 'xdotool']) if (!onPath(tool)) return `no ${tool} on PATH`;
  if (!fs.existsSync('/usr/bin/import')) return 'no /usr/bin/import (imagemagick)';
  if (!fs.existsSync(gameBinary)) return `no desktop game at ${gameBinary} (ANTIPODES_GAME_BINARY)`;
  if (!fs.existsSync(relayBinary)) return `no relay at ${relayBinary} (ANTIPODES_RELAY_BINARY; a build without ANTIPODES_RELAY)`;
  return false;
}

// The 40 terrain columns' tops of two views of a match: how many agree.
const sameTops = (a, b) => a.groups.filter((g, c) => g.top === b.groups[c].top).length;
const changed = (now, was) => now.groups.some((g, c) => g.top !== was.groups[c].top || g.agree !== was.groups[c].agree);

describe('the desktop game and a page meet by the desktop\'s room link and play', { skip: whyNot() }, () => {
  let relay;
  let server;
  let url;
  let chromium;
  let x;
  let desktop;
  let context;
  let page;
  const problems = [];

  before(async () => {
    assert.ok(fs.existsSync(path.join(pageFolder, 'online.js')), `no online.js in ${pageFolder}: run web/build-page.sh`);
    relay = await startRelay(relayBinary, { log: { write() {} } });
    const served = await startServer(pageFolder, 0, { relayPort: relay.port });
    server = served.server;
    url = served.url;
    x = await startX();
    chromium = await launchChromium({ width: 800, height: 600 });
  });

  after(async () => {
    await context?.close().catch(() => {});
    await chromium?.close();
    await desktop?.stop();
    await x?.stop();
    server?.close();
    await relay?.stop();
  });

  // Waits for something the desktop shows: look(photograph) giving something
  // other than null/false; the last photograph kept when it never comes.
  async function desktopShows(look, what) {
    let shot;
    try {
      return await waitUntil(async () => {
        assert.ok(desktop.alive(), `the desktop game ended: ${desktop.err().slice(-500)}`);
        shot = await photograph(x.display);
        const seen = look(shot);
        return seen !== null && seen !== false ? { shot, seen } : null;
      }, `the desktop's screen showing ${what}`, deadlineMs);
    } catch (error) {
      if (shot) {
        const file = path.join(shotFolder, `desktop-missed-${what.replace(/\W+/g, '-')}.png`);
        await keepPhotograph(shot, file);
        error.message += ` (last screen: ${file})`;
      }
      throw error;
    }
  }
  const desktopSays = (check, what) => waitUntil(() => {
    assert.ok(desktop.alive(), `the desktop game ended: ${desktop.err().slice(-500)}`);
    return check();
  }, `the desktop saying ${what}`, deadlineMs);
  const wordsShown = (words) => waitUntil(() => page.evaluate((w) => {
    const p = document.getElementById('online-words');
    return p && !p.closest('[hidden]') && p.textContent.includes(w) ? p.textContent : null;
  }, words), `the page saying "${words}"`, deadlineMs);

  let link;
  let fields;  // the match at rest as the page and the desktop show it: matchOn's { turn, groups }

  // Photographs both screens until both show the match at rest (a field the
  // same as in the screen's last photograph: the selection marker, blown up at
  // each turn's start, has shrunk to its size, and no shot is in flight) and
  // want(onPage, onDesktop) holds of the two; resolves to the two. Each round
  // begins with eachRound(the last two), when given.
  async function bothAtRest(want, what, eachRound = async () => {}) {
    let last = [null, null];
    let rest = [null, null];
    try {
      return await waitUntil(async () => {
        await eachRound(last);
        assert.ok(desktop.alive(), `the desktop game ended: ${desktop.err().slice(-500)}`);
        const now = [matchOn(await snapshot(page)), matchOn(await photograph(x.display))];
        rest = now.map((m, i) => (m && last[i] && !changed(m, last[i]) ? m : null));
        last = now;
        return rest[0] && rest[1] && want(rest[0], rest[1]) ? rest : null;
      }, what, 2 * deadlineMs);
    } catch (error) {
      fs.mkdirSync(shotFolder, { recursive: true });
      const name = what.replace(/\W+/g, '-');
      await page.screenshot({ path: path.join(shotFolder, `desktop-page-${name}-page.png`) });
      await keepPhotograph(await photograph(x.display), path.join(shotFolder, `desktop-page-${name}-desktop.png`));
      const tops = (m) => (m ? m.groups.map((g) => g.top).join(',') : 'no match');
      error.message += ` (tops at last: page ${tops(last[0])}, desktop ${tops(last[1])}; screens in ${shotFolder})`;
      throw error;
    }
  }

  test('the desktop\'s room link opens the page, which joins at its first key; both menus are connected', async () => {
    desktop = startDesktop(gameBinary, x.display, ['--online', `ws://127.0.0.1:${server.address().port}/relay`]);
    [link] = await desktopSays(() => desktop.lines('Room link: ').length > 0 && desktop.lines('Room link: '), 'its room link');
    // The relay at the page's origin: the link is the page's own address.
    assert.match(link, new RegExp(`^${url.replace(/[./]/g, '\\$&')}#room=[0-9A-HJKMNP-TV-Z]{10}$`));
    await xdotool(x.display, 'mousemove', '20', '20', 'click', '1');  // cuts the intro short

    context = await chromium.browser.createBrowserContext();
    page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(link, { waitUntil: 'load' });
    await waitForView(page, introShown, 'the credits image');
    await page.keyboard.press('a');
    await waitForView(page, menuTurn, 'the page\'s menu');
    await wordsShown('Connected to your friend');
    await desktopSays(() => desktop.out().includes('A player has joined the room.'), 'a player has joined');
    // "connected" below the field, on one line.
    await desktopShows((shot) => {
      const [first, second] = statusLines(shot);
      return menuTurn(shot) !== null && first > 20 && second === 0;
    }, 'its menu, connected');
  });

  test('the page\'s two-player plate starts the same match on both, the desktop\'s turned', async () => {
    const { shot, seen: turn } = await waitForView(page, menuTurn, 'the page\'s menu');
    await clickCanvas(page, shot.geo, turn, 200, 292.5);
    fields = await bothAtRest((onPage, onDesktop) => sameTops(onPage, onDesktop) === 40,
                              'the same field at rest on both');
    assert.equal(fields[0].turn, 0, 'the page\'s view of the match (team 2, upright)');
    assert.equal(fields[1].turn, 180, 'the desktop\'s view of the match (team 1, turned)');
  });

  test('a shot by the player on turn shows on both screens', async () => {
    // Space on both until either screen shows the shot: only the side on turn
    // fires (the other's is dropped). Then both come to rest on the same new
    // field (a crater, or at least the turn passed to the other team's man).
    let fired = false;
    await bothAtRest((onPage, onDesktop) => changed(onPage, fields[0]) && changed(onDesktop, fields[1]) &&
                                            sameTops(onPage, onDesktop) === 40,
                     'the same field after the shot on both', async (last) => {
      fired ||= (last[0] && changed(last[0], fields[0])) || (last[1] && changed(last[1], fields[1]));
      if (fired) return;
      await page.keyboard.press('Space');
      await xdotool(x.display, 'key', 'space');
    });
  });

  test('the page leaving brings the desktop back to its menu, waiting in a new room', async () => {
    await context.close();
    context = null;
    await desktopSays(() => desktop.err().includes('the other player has left'), '"the other player has left"');
    const links = await desktopSays(() => desktop.lines('Room link: ').length >= 2 && desktop.lines('Room link: '),
                                    'a new room link');
    assert.equal(desktop.err().split('the other player has left').length - 1, 1,
                 `said once on the terminal: ${desktop.err()}`);
    assert.notEqual(links[1], link, 'the new room\'s link');
    assert.match(links[1], /#room=[0-9A-HJKMNP-TV-Z]{10}$/);
    // Below the field why it waits again, and the new room's code on a line of its own.
    await desktopShows((shot) => {
      const [first, second] = statusLines(shot);
      return !matchOn(shot) && menuTurn(shot) !== null && first > 20 && second > 20;
    }, 'its menu, waiting in a new room');
  });

  test('the page had no uncaught error', () => {
    assert.deepEqual(problems, []);
  });
});
