// The test player's aim and walk (web/test/match-aim.mjs) on small fields made
// here: where a man can walk to, and the digging shot for a man no aim reaches.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kCanvas } from './game-view.mjs';
import { chooseAim, walkFrom } from './match-aim.mjs';

// A field of air (+1) over ground (-1) from row `top` down, with `patches`
// ([x0, y0, x1, y1, class], ends excluded) painted over it.
function field(top, patches = []) {
  const classes = new Int8Array(kCanvas * kCanvas);
  for (let y = 0; y < kCanvas; ++y) classes.fill(y < top ? 1 : -1, y * kCanvas, (y + 1) * kCanvas);
  for (const [x0, y0, x1, y1, c] of patches) {
    for (let y = y0; y < y1; ++y) classes.fill(c, y * kCanvas + x0, y * kCanvas + x1);
  }
  return classes;
}

test('a walking man stops at ground beside his body, at the field\'s edge, or where he falls', () => {
  const cases = [
    { name: 'one pixel of ground by his head stops him', patches: [[120, 192, 121, 193, -1]], dir: 1, end: { x: 118, y: 199 } },
    { name: 'ground beside his feet stops him', patches: [[90, 199, 91, 200, -1]], dir: -1, end: { x: 91, y: 199 } },
    { name: 'the left edge stops his feet at column 1', patches: [], dir: -1, end: { x: 1, y: 199 } },
    { name: 'a step off an edge ends where he lands', patches: [[110, 200, 130, 230, 1]], dir: 1, end: { x: 110, y: 229 } },
  ];
  for (const { name, patches, dir, end } of cases) {
    const places = walkFrom(field(200, patches), -1, { x: 100, y: 199 }, dir, 200);
    const last = places.at(-1);
    assert.deepEqual({ x: last.x, y: last.y }, end, name);
    assert.equal(last.steps, Math.abs(end.x - 100), `${name}: one step a column`);
  }
  // The team in the ground walks on the ground's underside, head down.
  const under = walkFrom(field(200, [[0, 200, 400, 240, -1], [0, 100, 400, 200, 1]]), 1, { x: 100, y: 200 }, 1, 5);
  assert.deepEqual(under.map((p) => [p.x, p.y]), [[101, 200], [102, 200], [103, 200], [104, 200], [105, 200]]);
});

test('with a man under too much ground for any aim, the shot digs above him', () => {
  // The man of the ground's team hangs from the roof of a pocket of air 60
  // rows down, 200 columns from the shooter on the surface.
  const classes = field(200, [[290, 240, 330, 261, 1]]);
  const enemy = { x: 300, y: 261 };
  const aim = chooseAim(classes, -1, [101, 193.5], [enemy], [], [[101, 193.5]]);
  assert.equal(aim.takes, 0);
  assert.ok(Math.abs(aim.landing[0] - 301) <= 16, `the crater at ${aim.landing} is over him`);
  assert.ok(aim.next < aim.gap, `after it a shot comes nearer him (${aim.next}) than this one (${aim.gap})`);
});
