// Online play between pages through the relay, as players meet: the page and a
// real antipodes-relay on one origin (web/serve.mjs with web/relay-proxy.mjs),
// two pages in two browser contexts (two players' browsers, nothing shared)
// meet by the room's link and play a networked match to its end: shots fired
// in turn, each aimed from what the screen shows (web/test/match-aim.mjs),
// until one team has no man left (or, rarely, kMaxShots were fired with the
// last men out of reach), the two copies' state hashes the same at every frame
// both hashed, then the EXIT of the team on turn takes both back to their
// menus. Then the words a page shows for a full room, an unknown code, a relay
// address that is not one and the other player leaving; and, on a relay whose
// rooms wait two seconds, for the creator of a room nobody joined and for the
// friend who opens its link too late. Every wait has a deadline and watches
// the page; none waits for a fixed time.

import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { startRelay } from '../relay-proxy.mjs';
import { launchChromium } from './browser.mjs';
import { aimTip, menuTurn, snapshot, toPage } from './game-view.mjs';
import {
  chooseAim, fieldClasses, greyOnField, hitsFrom, kTeamBars, menOf, teamOnTurn, walkToHit, withoutMen,
} from './match-aim.mjs';
import { clickCanvas, deadlineMs, introShown, matchOn, pageFolder, shotFolder, waitForView } from './game-play.mjs';

// A match is shot to its end or left after this many shots (about 4 s each on
// two cores): most end within 30; when no aim reaches a man, the man on turn
// walks to where one does, or his shot digs toward them, which in an end game
// of one or two men a side can take a dozen shots more.
const kMaxShots = 48;
// A turn's walks toward a place an aim reaches a man from.
const kMaxWalks = 2;
// ANTIPODES_AIM_LOG=1 writes each shot's aim and outcome to stderr.
const aimLog = process.env.ANTIPODES_AIM_LOG ? (line) => process.stderr.write(`aim: ${line}\n`) : null;

const relayBinary = process.env.ANTIPODES_RELAY_BINARY ??
  path.join(path.dirname(new URL(import.meta.url).pathname), '../../build/relay/antipodes-relay');

// Polls inPage(arg) in the page until it gives something truthy.
async function waitInPage(page, inPage, arg, what) {
  const deadline = Date.now() + deadlineMs;
  let last;
  do {
    last = await page.evaluate(inPage, arg);
    if (last) return last;
    await new Promise((resolve) => setImmediate(resolve));
  } while (Date.now() < deadline);
  assert.fail(`the page never showed ${what}`);
}
const wordsShown = (page, words, what) =>
  waitInPage(page, (w) => {
    const p = document.getElementById('online-words');
    return p && !p.closest('[hidden]') && p.textContent.includes(w) ? p.textContent : null;
  }, words, what ?? `"${words}"`);

// A player's own browser: a context of its own, the page at `address`, on to
// its menu by a key (the first gesture, which also joins a linked room).
async function openPlayer(browser, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const problems = [];
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  await page.goto(address, { waitUntil: 'load' });
  await waitForView(page, introShown, 'the credits image');
  await page.keyboard.press('a');
  await waitForView(page, menuTurn, 'the menu');
  return { context, page, problems };
}

// What each suite plays on: a relay (`options` more of its command line), the
// page's server in front of it on one origin, and Chromium. player(address)
// opens a player's page; close() ends them all, the players first.
async function startStage(options = []) {
  assert.ok(fs.existsSync(path.join(pageFolder, 'online.js')), `no online.js in ${pageFolder}: run web/build-page.sh`);
  assert.ok(fs.existsSync(relayBinary), `no relay at ${relayBinary} (ANTIPODES_RELAY_BINARY)`);
  const relay = await startRelay(relayBinary, { log: { write() {} }, options });
  let served = null;
  let chromium = null;
  const players = [];  // { context, page, problems }
  const close = async () => {
    for (const p of players) await p.context.close().catch(() => {});
    await chromium?.close();
    served?.server.close();
    await relay.stop();
  };
  try {
    served = await startServer(pageFolder, 0, { isolation: false, relayPort: relay.port });
    chromium = await launchChromium({ width: 800, height: 600 });
  } catch (error) {
    await close();
    throw error;
  }
  const player = async (address) => {
    const p = await openPlayer(chromium.browser, address);
    players.push(p);
    return p;
  };
  return { url: served.url, players, player, close };
}

// "Play a friend online" on `page`: resolves to the room's link once shown.
const roomLink = (page) => waitInPage(page, () => {
  const box = document.getElementById('online-link');
  return box && box.value.includes('#room=') && document.querySelector('#online-qr svg') ? box.value : null;
}, null, 'the room\'s link and its QR code');

describe('two pages meet by a room\'s link and play through the relay', () => {
  let stage;
  let url;
  const player = (address) => stage.player(address);
  const check = (page) => page.evaluate(() => window.antipodesOnline.check().split(' ').map(Number));

  before(async () => {
    stage = await startStage();
    url = stage.url;
  });
  after(async () => { await stage?.close(); });

  let host;
  let joiner;
  let link;

  test('"Play a friend online" shows the room\'s link, its QR code and the wait', async () => {
    host = await player(url);
    await host.page.click('#online');
    link = await roomLink(host.page);
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#room=[0-9A-HJKMNP-TV-Z]{10}$/);
    await wordsShown(host.page, 'waiting for your friend');
  });

  test('the link joins the room at the first key, and both menus are connected', async () => {
    joiner = await player(link);
    await wordsShown(joiner.page, 'Connected to your friend');
    await wordsShown(host.page, 'Connected to your friend');
  });

  test('the two-player plate starts the match on both, and shots are fired in turn to its end', async (t) => {
    const { shot, seen: turn } = await waitForView(host.page, menuTurn, 'the host\'s menu');
    await clickCanvas(host.page, shot.geo, turn, 200, 292.5);
    for (const p of [host, joiner]) p.view = (await waitForView(p.page, matchOn, 'the networked match')).seen.turn;
    // The host plays team[1], in the air (-1); the joiner team[0], in the ground (+1).
    host.vert = -1;
    joiner.vert = 1;
    const pageOf = (vert) => (vert === host.vert ? host : joiner);

    // Each copy's state hashes by frame, as they come: the same frame, the same hash.
    const hashes = [new Map(), new Map()];
    let sameFrames = 0;
    const noteHashes = async () => {
      for (const [i, p] of [host, joiner].entries()) {
        const [frame, hash] = await check(p.page);
        if (frame === 0 || hashes[i].has(frame)) continue;
        hashes[i].set(frame, hash);
        const other = hashes[1 - i].get(frame);
        if (other === undefined) continue;
        assert.equal(hash, other, `the state hashes of frame ${frame}`);
        ++sameFrames;
      }
    };
    const failWithScreens = async (what) => {
      fs.mkdirSync(shotFolder, { recursive: true });
      for (const [i, p] of [host, joiner].entries()) {
        await p.page.screenshot({ path: path.join(shotFolder, `online-match-${i}.png`) });
      }
      assert.fail(`${what} (screens in ${shotFolder}; the last aims: ${aims.slice(-6).join('; ')})`);
    };
    // Reads the joiner's screen (either would do: the same match) until look()
    // gives something, noting the hashes on the way.
    const watch = async (look, what) => {
      const deadline = Date.now() + deadlineMs;
      while (Date.now() < deadline) {
        await noteHashes();
        const s = await snapshot(joiner.page);
        const seen = look(s);
        if (seen) return { s, seen };
      }
      return failWithScreens(`the screen never showed ${what}`);
    };
    // A turn at rest: a bar opaque, and the aim marker (or where it was left,
    // tip unseen: the drag put it there), or after the victory no marker at all.
    let tipLeft = null;  // where the last drag of this turn left the tip
    const atRest = (s) => {
      const vert = teamOnTurn(s, joiner.view);
      if (!vert) return null;
      const grey = greyOnField(s, joiner.view);
      if (grey === 0) return { vert, won: true };
      const tip = aimTip(s, joiner.view) ?? tipLeft;
      return tip && grey < 80 ? { vert, tip } : null;
    };
    // The mouse of the page on turn, on the canvas as its own view shows it.
    const pointAt = async (p, at) => {
      const { geo } = await snapshot(p.page);
      return toPage(geo, p.view, ...at);
    };
    const tipNear = (p, at) => async () => {
      const s = await snapshot(p.page);
      const tip = aimTip(s, p.view);
      return tip && Math.abs(tip[0] - at[0]) <= 1.5 && Math.abs(tip[1] - at[1]) <= 1.5;
    };
    const within = async (ms, ready) => {
      const deadline = Date.now() + ms;
      do if (await ready()) return true; while (Date.now() < deadline);
      return false;
    };
    // Drags the aim tip from `tip` to `to` with the mouse: a small first step
    // inside the grab zone that the game must have seen (the tip follows it),
    // then the rest. False when the grab missed (the tip did not follow); once
    // grabbed, the tip goes where the pointer goes, seen or not.
    const drag = async (p, tip, to) => {
      const step = Math.min(3, Math.hypot(to[0] - tip[0], to[1] - tip[1]));
      const angle = Math.atan2(to[1] - tip[1], to[0] - tip[0]);
      const first = [tip[0] + step * Math.cos(angle), tip[1] + step * Math.sin(angle)];
      await p.page.mouse.move(...(await pointAt(p, tip)));
      await p.page.mouse.down();
      await p.page.mouse.move(...(await pointAt(p, first)));
      const grabbed = await within(5000, tipNear(p, first));
      if (grabbed) {
        await p.page.mouse.move(...(await pointAt(p, to)), { steps: 4 });
        await within(3000, tipNear(p, to));
        tipLeft = to;
      }
      await p.page.mouse.up();
      return grabbed;
    };

    // Walks the selected man of team `vert` (at `from`) with his arrow key held
    // toward `to` ({ dir, x, y }), following him on the screen, until he is
    // there (give or take the steps he takes while the screen is read) or he
    // fell off an edge. Resolves to where he was last seen.
    const walk = async (p, vert, from, to) => {
      const key = to.dir < 0 ? 'ArrowLeft' : 'ArrowRight';
      let at = from;
      await p.page.keyboard.down(key);
      try {
        const deadline = Date.now() + deadlineMs;
        while (Date.now() < deadline) {
          const men = menOf(fieldClasses(await snapshot(p.page), p.view), vert)
            .filter((m) => Math.abs(m.x - at.x) <= 10 && Math.abs(m.y - at.y) <= 60);
          if (men.length === 0) continue;
          at = men.reduce((b, m) => (Math.abs(m.x - at.x) + Math.abs(m.y - at.y) < Math.abs(b.x - at.x) + Math.abs(b.y - at.y) ? m : b));
          // A look takes a few of his steps: the key goes up a little early.
          if ((at.x !== from.x && Math.abs(to.x - at.x) <= 2) || (to.x - at.x) * to.dir <= 0 || at.y !== from.y) return at;
        }
        return at;
      } finally {
        await p.page.keyboard.up(key);
      }
    };

    let shots = 0;
    const dug = { [-1]: [], [1]: [] };  // each team's shots that reached nobody
    const aims = [];  // what each shot was aimed at, for a failure's message
    let missed = 0;
    let launch = null;  // the launch point of the turn, read at its start
    let selected = null;  // the man who shoots, where he was found
    let walks = 0;  // walks in this turn
    let won = null;
    let fired = null;  // the last shot, for the log: { vert, aim, launch, enemies }
    // The log's line for the last shot, from the turn after it: the men its
    // blast was to take and the enemies seen before and after.
    const noteOutcome = (classes) => {
      if (!aimLog || !fired) return;
      const { vert, aim, launch: from, enemies } = fired;
      const dig = aim.next === undefined ? ''
        : `; digging: next shot ${aim.next.toFixed(1)} off, ground ${aim.ground}, ${aim.gap.toFixed(1)} off`;
      aimLog(`shot ${shots}: team ${vert} from ${from} to ${aim.pointer} (${aim.ms} ms): to take ${aim.takes} at ` +
             `${aim.landing} after ${aim.frames} frames${dig}; enemies ${enemies.map((m) => `${m.x},${m.y}`).join(' ')}: ` +
             `${enemies.length} seen before, ${menOf(classes, -vert).length} after`);
      fired = null;
    };
    while (!won && shots < kMaxShots) {
      const { s, seen } = await watch(atRest, 'a turn at rest');
      if (aimLog) noteOutcome(fieldClasses(s, joiner.view));
      if (seen.won) {
        won = seen;
        break;
      }
      const { vert, tip } = seen;
      const classes = fieldClasses(s, joiner.view);
      const mine = menOf(classes, vert);
      const enemies = menOf(classes, -vert);
      // A turn starts at power 16 straight away from the team's ground: the
      // launch point lies 16 pixels below the tip as the team sees it, and it is
      // the selected man's (his feet, one pixel right and 6 rows up, half a row
      // on) where he is found.
      if (!launch) {
        const guess = [tip[0], tip[1] - 16 * vert];
        selected = mine.find((m) => Math.hypot(m.x + 1 - guess[0], m.y + 6 * vert + 0.5 - guess[1]) < 2.5);
        launch = selected ? [selected.x + 1, selected.y + 6 * vert + 0.5] : guess;
      }
      const field = withoutMen(withoutMen(classes, mine, vert), enemies, -vert);
      const shooter = pageOf(vert);
      // With no aim that reaches a man from here, a player walks to where one
      // does, if a walk gets there (a few times a turn at most).
      if (selected && walks < kMaxWalks && !hitsFrom(field, vert, launch, enemies)) {
        const to = walkToHit(field, vert, selected, enemies);
        if (to) {
          ++walks;
          const at = await walk(shooter, vert, selected, to);
          if (aimLog) aimLog(`walk: team ${vert} from ${selected.x},${selected.y} to ${to.x},${to.y}, at ${at.x},${at.y}`);
          launch = null;
          tipLeft = null;
          continue;  // aim from where he stands now
        }
      }
      // The team's other men shoot from where they stand, their feet as the
      // selected man's.
      const mates = [launch, ...mine.map((m) => [m.x + 1, m.y + 6 * vert + 0.5])
        .filter(([x, y]) => Math.hypot(x - launch[0], y - launch[1]) > 4)];
      const aimedAt = Date.now();
      const aim = chooseAim(field, vert, launch, enemies, dug[vert], mates);
      aim.ms = Date.now() - aimedAt;
      assert.ok(aim, `an aim for the team on turn (${vert}) from ${launch}`);
      aims.push(`team ${vert}, ${mine.length} men against ${enemies.length}: from ${launch} to ${aim.pointer}, ` +
                `${aim.takes} taken at ${aim.landing}${aim.next === undefined ? '' : ', digging'}`);
      if (!(await drag(shooter, tip, aim.pointer))) {
        if (++missed > 10) await failWithScreens(`the aim tip at ${tip} not grabbed in ${missed} tries`);
        continue;  // again, from what the screen shows now
      }
      await shooter.page.keyboard.press('Space');
      // Flying or fading, both bars are faint; a shot that stops at once may
      // have faded before a look, when the turn has passed (or, won, stayed
      // without markers).
      await watch((now) => teamOnTurn(now, joiner.view) !== vert || greyOnField(now, joiner.view) === 0,
                  `shot ${shots + 1} in flight`);
      fired = { vert, aim, launch, enemies };
      launch = null;
      tipLeft = null;
      walks = 0;
      ++shots;
    }
    if (aimLog) {
      const { s } = await watch(atRest, 'the turn');
      const classes = fieldClasses(s, joiner.view);
      noteOutcome(classes);
      aimLog(`${won ? 'won' : 'unwon'} after ${shots} shots; men seen: team -1 ${menOf(classes, -1).length}, team 1 ${menOf(classes, 1).length}`);
      if (!won) {
        fs.mkdirSync(shotFolder, { recursive: true });
        await joiner.page.screenshot({ path: path.join(shotFolder, `online-unwon-${process.pid}.png`) });
      }
    }
    if (won) {
      // Both copies show the same end: the winners hop, none of the losers is left.
      for (const p of [host, joiner]) {
        const s = await snapshot(p.page);
        assert.equal(teamOnTurn(s, p.view), won.vert, 'the winners keep the turn');
        const classes = fieldClasses(s, p.view);
        assert.equal(menOf(classes, -won.vert).length, 0, 'no man of the losing team is left');
      }
    }
    // Unwon after kMaxShots, the last men stood where the field let no shot
    // reach them for many turns: the match is left there, as players would.
    assert.ok(sameFrames >= shots, `hashes compared at ${sameFrames} frames over ${shots} shots`);
    // The match goes on until a player leaves it: the winner (or the team on
    // turn) clicks EXIT on his bar, and both copies go back to their menus.
    const { seen: last } = await watch(atRest, 'the turn');
    const leaver = pageOf(last.vert);
    const { geo } = await snapshot(leaver.page);
    await clickCanvas(leaver.page, geo, leaver.view, 25, kTeamBars[last.vert] + 8);
    for (const p of [host, joiner]) await waitForView(p.page, menuTurn, 'the menu after the match');
    for (const p of [host, joiner]) await wordsShown(p.page, 'Connected to your friend');
    t.diagnostic(`${won ? 'won' : 'left unwon'} after ${shots} shots; the hashes agreed at ${sameFrames} frames`);
  });

  const refusals = [
    { name: 'a third page on the full room', address: () => link, words: 'room full' },
    {
      name: 'a page with an unknown code',
      address: () => link.replace(/.$/, (c) => (c === '0' ? '1' : '0')),
      words: 'no such room',
    },
    {
      name: 'a link under a ?relay= that is no WebSocket address',
      address: () => link.replace('/#', '/?relay=' + encodeURIComponent('http://127.0.0.1:1/relay') + '#'),
      words: 'is not a ws:// or wss:// address',
    },
  ];
  for (const { name, address, words } of refusals) {
    test(`${name} says "${words}" and plays locally`, async () => {
      const third = await player(address());
      const shown = await wordsShown(third.page, words);
      assert.match(shown, /Back to local play|could not start/);
      await waitInPage(third.page, () => !/room=/.test(location.hash), null, 'the link\'s room gone from the address');
    });
  }

  test('the other player leaving is said on the page, which goes back to local play', async () => {
    await joiner.context.close();
    stage.players.splice(stage.players.indexOf(joiner), 1);
    const shown = await wordsShown(host.page, 'the other player has left');
    assert.match(shown, /Back to local play/);
    // Local play again: the two-player plate starts a match on this page alone.
    const { shot, seen: turn } = await waitForView(host.page, menuTurn, 'the menu, alone');
    await clickCanvas(host.page, shot.geo, turn, 200, 292.5);
    await waitForView(host.page, matchOn, 'a local match');
    assert.equal(await host.page.evaluate(() => document.getElementById('online').hidden), false);
  });

  test('no page had an uncaught error', () => {
    for (const p of stage.players) assert.deepEqual(p.problems, []);
  });
});

// A relay whose rooms wait two seconds for their second player.
describe('a room nobody joins in time', () => {
  let stage;
  let link;

  before(async () => { stage = await startStage(['--room-wait', '2']); });
  after(async () => { await stage?.close(); });

  test('the creator\'s page says nobody joined in time, and plays locally', async () => {
    const creator = await stage.player(stage.url);
    await creator.page.click('#online');
    link = await roomLink(creator.page);
    const shown = await wordsShown(creator.page, 'nobody joined in time');
    assert.match(shown, /Back to local play/);
    assert.equal(await creator.page.evaluate(() => document.getElementById('online').hidden), false);
  });

  test('the expired room\'s link says "room expired" and plays locally', async () => {
    const late = await stage.player(link);
    const shown = await wordsShown(late.page, 'room expired');
    assert.match(shown, /Back to local play/);
    await waitInPage(late.page, () => !/room=/.test(location.hash), null, 'the link\'s room gone from the address');
  });

  test('no page had an uncaught error', () => {
    for (const p of stage.players) assert.deepEqual(p.problems, []);
  });
});
