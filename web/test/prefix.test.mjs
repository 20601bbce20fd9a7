// The library prefix links as the game will link it, and each library runs.
// web/deps/check-prefix.sh builds the program and runs it under node.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { webCache } from './page-watch.mjs';

const check = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'deps', 'check-prefix.sh');

test('prefix: every library links and reports its version', () => {
  const prefix = path.join(webCache, 'deps', 'prefix');
  assert.ok(fs.existsSync(path.join(prefix, 'lib', 'libSDL2.a')), `no ${prefix}: run web/deps.sh`);
  const output = execFileSync(check, [prefix], { encoding: 'utf8' });
  for (const line of [/^SDL2 2\.\d+\.\d+$/m, /^SDL2_mixer 2\.\d+\.\d+$/m, /^libpng 1\.6\.\d+$/m,
    /^zlib 1\.\d+/m, /^vorbis Xiph\.Org libVorbis 1\.\d/m, /^zlib round trip ok/m]) {
    assert.match(output, line);
  }
});
