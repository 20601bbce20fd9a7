// The screenshot decoder against ImageMagick's own reading of the same files.
// Noise defeats the "none" filter, so the encoder picks every row filter.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { decodePng } from './png.mjs';

const convert = '/usr/bin/convert';

function compare(pngType, channels) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-png-'));
  try {
    const file = path.join(folder, 'noise.png');
    execFileSync(convert, ['-size', '37x23', 'plasma:', '-seed', '5', '+noise', 'Random',
      ...(channels === 4 ? ['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '60%', '+channel'] : []),
      '-depth', '8', `PNG${pngType}:${file}`]);
    const expected = execFileSync(convert, [file, '-depth', '8', 'rgba:-']);
    const image = decodePng(fs.readFileSync(file));
    assert.equal(image.width, 37);
    assert.equal(image.height, 23);
    for (let y = 0; y < 23; ++y) {
      for (let x = 0; x < 37; ++x) {
        const at = (y * 37 + x) * 4;
        assert.deepEqual(image.pixel(x, y), [...expected.subarray(at, at + 4)], `pixel ${x},${y}`);
      }
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

test('png decoder: 8-bit RGB matches ImageMagick', () => compare(24, 3));
test('png decoder: 8-bit RGBA matches ImageMagick', () => compare(32, 4));
test('png decoder: refuses what is not a PNG file', () => {
  assert.throws(() => decodePng(Buffer.from('GIF89a........')), /not a PNG/);
});
