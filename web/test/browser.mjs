// Starts Debian's Chromium (or the one in $CHROMIUM) headless for the tests,
// with WebGL through SwiftShader, the CPU renderer: the machines that run
// these tests have no GPU, and the pages need WebGL all the same.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// $CHROMIUM if set, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here; keep looking
      }
    }
  }
  throw new Error('no chromium on PATH; install Debian\'s chromium package or set CHROMIUM');
}

// autoplay: Chromium's --autoplay-policy. The tests' default lets a page play
// sound before any gesture; 'user-gesture-required' is what a player's browser does.
export function chromiumFlags(userDataDir, { autoplay = 'no-user-gesture-required' } = {}) {
  const flags = [
    '--headless',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    // This machine reaches no network but the package registries: without
    // these Chromium keeps trying to reach its own services.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    `--autoplay-policy=${autoplay}`,
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium's sandbox refuses to start as root; as anyone else it stays on.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return flags;
}

// Resolves to { browser, close }; close() also removes the fresh profile.
export async function launchChromium({ width = 800, height = 600, autoplay } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'antipodes-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      // Our own --headless is in the flags, so puppeteer adds none of its own.
      headless: false,
      args: [...chromiumFlags(userDataDir, { autoplay }), `--window-size=${width},${height}`],
      ignoreDefaultArgs: ['--disable-gpu'],
      defaultViewport: { width, height },
    });
  } catch (error) {
    fs.rmSync(userDataDir, { recursive: true, force: true });
    throw error;
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}
