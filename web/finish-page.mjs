// Finishes a built page folder for any static host and for offline play:
//   - the icons (from the asset generator's --icons folder) and the manifest
//     that make the page installable;
//   - the code's sizes written into index.html, for its progress bar, and
//     the hash of online play's controls, which it loads only if they match;
//   - sw.js, the service worker, with the build's name (a hash of the
//     contents of the page's files) and each file's own hash;
//   - beside each file that compresses, FILE.br and FILE.gz, for a server
//     that sends them with their Content-Encoding (web/serve.mjs does; see
//     web/README.md for other hosts). A copy that would be no smaller is left out.
// Usage: node web/finish-page.mjs PAGE_FOLDER ICON_FOLDER

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const webDir = path.dirname(fileURLToPath(import.meta.url));
const [page, icons] = process.argv.slice(2);
if (!page || !icons || process.argv.length !== 4) {
  console.error('usage: node web/finish-page.mjs PAGE_FOLDER ICON_FOLDER');
  process.exit(2);
}
const at = (name) => path.join(page, name);

// The favicon is asked for by every visit; the larger two only by a browser
// installing the page (the manifest names them).
const iconSizes = [32, 192, 512];
for (const size of iconSizes) fs.copyFileSync(path.join(icons, `antipodes-${size}.png`), at(`icon-${size}.png`));
fs.copyFileSync(path.join(webDir, 'manifest.webmanifest'), at('manifest.webmanifest'));

// The progress bar's sizes. emcc writes index.html anew at each link, with
// the mark in place.
const html = fs.readFileSync(at('index.html'), 'utf8');
const mark = '/*ANTIPODES_CODE_BYTES*/{}';
if (html.includes(mark)) {
  const sizes = {};
  for (const name of ['index.js', 'index.wasm']) if (fs.existsSync(at(name))) sizes[name] = fs.statSync(at(name)).size;
  fs.writeFileSync(at('index.html'), html.replace(mark, JSON.stringify(sizes)));
}

// Online play's controls load when first asked for (never at a visit), and
// only if they are this build's: the page names their hash.
if (fs.existsSync(at('online.js'))) {
  const digest = crypto.createHash('sha384').update(fs.readFileSync(at('online.js'))).digest('base64');
  const shell = fs.readFileSync(at('index.html'), 'utf8');
  // (the mark, or the hash of an earlier finish when only online.js changed)
  fs.writeFileSync(at('index.html'), shell.replace(/(var onlineIntegrity = ')[^']*'/, `$1sha384-${digest}'`));
}

// What the worker keeps: everything a visit loads. The install-only icons stay
// out: the browser keeps its own copy of an installed page's icons.
const kept = ['index.html', 'index.js', 'index.wasm', 'music.ogg', 'manifest.webmanifest', 'icon-32.png']
  .filter((name) => fs.existsSync(at(name)));
// The page is kept under its folder's own address, './', the one a visit
// opens and the browser's cache already holds.
const files = kept.map((name) => {
  const digest = crypto.createHash('sha256').update(fs.readFileSync(at(name))).digest();
  return { name, url: name === 'index.html' ? './' : name, integrity: `sha256-${digest.toString('base64')}`, hex: digest.toString('hex') };
});
const build = crypto.createHash('sha256').update(files.map((f) => `${f.hex} ${f.name}\n`).join('')).digest('hex').slice(0, 16);
// Its comment lines are for the reader of web/sw.js, not for every visit.
const worker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8')
  .replace(/^[ \t]*\/\/.*\n/gm, '')
  .replace('BUILD_HASH', build)
  .replace('BUILD_FILES', JSON.stringify(files.map(({ url, integrity }) => ({ url, integrity }))));
fs.writeFileSync(at('sw.js'), worker);

// Compressed copies: PNG is compressed already; Ogg Vorbis too, but its
// framing still gives a few per cent.
for (const name of [...kept.filter((n) => !n.endsWith('.png')), 'sw.js']) {
  const body = fs.readFileSync(at(name));
  const copies = {
    '.gz': zlib.gzipSync(body, { level: 9 }),
    '.br': zlib.brotliCompressSync(body, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length,
      },
    }),
  };
  for (const [suffix, copy] of Object.entries(copies)) {
    if (copy.length < body.length) fs.writeFileSync(at(name + suffix), copy);
    else fs.rmSync(at(name + suffix), { force: true });
  }
}
console.log(`page finished: build ${build}, ${files.length} files kept for offline play`);
