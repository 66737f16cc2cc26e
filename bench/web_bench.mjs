// The web page's figures, run by hand with `make bench-web`: the time from
// navigation to the drawn menu in headless Chromium (median of 9 fresh
// loads; target under 500 ms), and every file that the page loads (the
// service worker fetches them all on a first visit), the font included,
// gzip-compressed as a server would send them (target under 130 KB in all).
//
//   node web_bench.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

import { findChromium, serveSite } from '../tests/web/static_site.mjs';

const site = process.argv[2];
// All but the font's licence, which ships beside the page but is never loaded.
const pageFiles = fs.readdirSync(site).filter(name => !name.endsWith('-LICENSE.txt'));
let gzipped = 0;
for (const name of pageFiles) {
  const size = zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
  console.log(`${name}: ${fs.statSync(path.join(site, name)).size} bytes, ${size} gzip-compressed`);
  gzipped += size;
}
console.log(`the page in all, with the font: ${(gzipped / 1024).toFixed(1)} KB gzip-compressed (target < 130 KB)`);

const server = await serveSite(site);
const browser = await chromium.launch({ executablePath: findChromium() });
const times = [];
for (let run = 0; run < 9; run += 1) {
  const context = await browser.newContext();  // nothing cached from the run before
  const page = await context.newPage();
  // Notes the page's own clock (0 = navigation start) when the menu's prompt is drawn.
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      const line = document.querySelectorAll('#screen > .line')[3];
      if (line && line.textContent.startsWith('SELECTION (1 - 2) >?')) {
        window.menuDrawnAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.menuDrawnAt !== undefined);
  times.push(await page.evaluate(() => window.menuDrawnAt));
  await context.close();
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
console.log(`navigation to drawn menu: median ${times[4].toFixed(0)} ms, ` +
  `range ${times[0].toFixed(0)} to ${times[8].toFixed(0)} ms (target < 500 ms)`);
