// web/deps/enable-deb-src.sh on folders laid out like /etc/apt: it must copy
// the Debian archive's own entries as source entries, and nothing else.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const script = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'deps', 'enable-deb-src.sh');

// Runs the script on a fresh folder holding files; returns what it printed
// and the files of sources.list.d afterwards.
function run(files) {
  const etc = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-apt-'));
  try {
    fs.mkdirSync(path.join(etc, 'sources.list.d'));
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(etc, name), text);
    const printed = execFileSync(script, { env: { ...process.env, ANTIPODES_APT_ETC: etc }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const listed = {};
    for (const name of fs.readdirSync(path.join(etc, 'sources.list.d'))) {
      listed[name] = fs.readFileSync(path.join(etc, 'sources.list.d', name), 'utf8');
    }
    return { printed: printed.trim(), listed };
  } finally {
    fs.rmSync(etc, { recursive: true, force: true });
  }
}

const debianStanza = `Types: deb
URIs: http://mirror.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
`;
const otherStanza = `Types: deb
URIs: http://other.invalid/repo
Suites: nodistro
Components: main
Signed-By: /usr/share/keyrings/other.gpg
`;

test('deb-src: copies the Debian stanzas of a deb822 file, as deb-src', () => {
  const { printed, listed } = run({ 'sources.list.d/debian.sources': debianStanza, 'sources.list.d/other.sources': otherStanza });
  assert.equal(printed, 'added');
  const ours = listed['antipodes-web-deb-src.sources'];
  assert.match(ours, /^Types: deb-src$/m);
  assert.doesNotMatch(ours, /^Types: deb$/m);
  assert.match(ours, /^URIs: http:\/\/mirror\.invalid\/debian$/m);
  assert.match(ours, /^Suites: bookworm bookworm-updates$/m);
  assert.doesNotMatch(ours, /other\.invalid/);
});

test('deb-src: leaves out a disabled Debian stanza', () => {
  const { listed } = run({
    'sources.list.d/debian.sources': `${debianStanza}\n${debianStanza.replace('bookworm bookworm-updates', 'trixie')}Enabled: no\n`,
  });
  const ours = listed['antipodes-web-deb-src.sources'];
  assert.match(ours, /bookworm/);
  assert.doesNotMatch(ours, /trixie/);
});

test('deb-src: an existing source entry is left as it is', () => {
  const existing = debianStanza.replace('Types: deb', 'Types: deb deb-src');
  const { printed, listed } = run({ 'sources.list.d/debian.sources': existing });
  assert.equal(printed, '');
  assert.deepEqual(Object.keys(listed), ['debian.sources']);
});

test('deb-src: the one-line sources.list format', () => {
  const { printed, listed } = run({
    'sources.list': 'deb http://mirror.invalid/debian bookworm main\n# deb-src http://mirror.invalid/debian bookworm main\n' +
      'deb cdrom:[Debian GNU/Linux 12]/ bookworm main\n',
  });
  assert.equal(printed, 'added');
  assert.equal(listed['antipodes-web-deb-src.list'].trim(), 'deb-src http://mirror.invalid/debian bookworm main');
});

test('deb-src: nothing to copy is an error, not an empty entry', () => {
  assert.throws(() => run({ 'sources.list.d/other.sources': otherStanza }));
});
