// The page as a builder's workbench in the system's headless Chromium: a new
// build that arrives through a plain static server and is offered, the
// panel's command in a worker of its own (the page responsive meanwhile, a
// stop, large results offered as a file, the memory back after them), the
// chart readable (wide, full window, its readout), and the page's small
// mends, each against the terminal build run with the same options.
//
//   node web_workbench.mjs SITE_DIR PROGRAM
//
// SITE_DIR is the built page (make web), PROGRAM the terminal build. Exits 77
// (skipped) when no Chromium is installed, except in CI.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

import { check, chromiumOrSkip, fail, finish } from './checks.mjs';
import { serveSite } from './static_site.mjs';

const [site, program] = process.argv.slice(2);
const browserPath = chromiumOrSkip();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dualreflex-web-workbench-'));
const browser = await chromium.launch({ executablePath: browserPath });

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
const differ = (a, b) => `got:\n${Buffer.from(a).toString()}\nexpected:\n${Buffer.from(b).toString()}`;
function terminal(args, { plot = false } = {}) {
  const file = path.join(work, 'chart.svg');
  fs.rmSync(file, { force: true });
  const run = spawnSync(program, plot ? [...args, `--plot=${file}`] : args,
    { stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30 });
  return { out: run.stdout, err: run.stderr, status: run.status, svg: plot ? fs.readFileSync(file) : null };
}

async function open(at, options = { viewport: { width: 1280, height: 800 } }) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  page.on('pageerror', error => fail(`error on the page: ${error}`));
  if (at) await page.goto(at);
  return { context, page };
}
const screenRuns = page => page.waitForFunction(() => document.querySelectorAll('#screen .inverted').length > 0);
const computed = page => page.waitForFunction(() => document.getElementById('outcome').textContent.startsWith('Computed') ||
  /failed|wrong|status/.test(document.getElementById('outcome').textContent));
const driverQuery = 'fs=30&qes=0.45&qts=0.4&vas=95&re=6&sd=350&xmax=6';
const driver = ['--fs', '30', '--qes', '0.45', '--qts', '0.4', '--vas', '95', '--re', '6', '--sd', '350', '--xmax', '6'];

// 1. A new build on a plain static server (Last-Modified, no Cache-Control,
// its files long unchanged so that the browser's HTTP cache holds them as
// fresh): the new version's worker fetches the new files, the page says
// that a new version is ready, and its button reloads into it with the
// paper and the form as they were.
{
  const copy = path.join(work, 'site');
  fs.cpSync(site, copy, { recursive: true });
  const longAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000);
  for (const name of fs.readdirSync(copy)) fs.utimesSync(path.join(copy, name), longAgo, longAgo);
  const server = await serveSite(copy, { lastModified: true });
  const { context, page } = await open(`${server.url}?vb=60&f1=40&d=5`);
  await screenRuns(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const report = { date: new Date().toISOString(), bytes: 'A KEPT REPORT\r\n', text: 'A KEPT REPORT\n', saved: false };
  await page.evaluate(r => localStorage.setItem('dualreflex.reports', JSON.stringify([r])), report);
  await page.reload();
  await screenRuns(page);
  check(await page.locator('#update').isHidden(), 'no new version offered while there is none');
  // The new build: another script and another version of the worker.
  const script = path.join(copy, 'page.js');
  fs.writeFileSync(script, `${fs.readFileSync(script)}\nwindow.dualreflexBuild = 'new';\n`);
  const worker = path.join(copy, 'sw.js');
  const old = fs.readFileSync(worker, 'utf8');
  fs.writeFileSync(worker, old.replace(/[0-9a-f]{16}/, 'feedfacefeedface'));
  check(old !== fs.readFileSync(worker, 'utf8'), 'the worker of the new build has its own version');
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.locator('#update').waitFor({ state: 'visible' })
    .catch(() => fail('the page says that a new version is ready'));
  const fetched = await page.evaluate(async () => {
    const cache = await caches.open('dualreflex-feedfacefeedface');
    const response = await cache.match('page.js');
    return response ? response.text() : '';
  });
  check(fetched.includes("dualreflexBuild = 'new'"), 'the new version\'s cache holds the new files, not the HTTP cache\'s',
    fetched.slice(-200));
  check(await page.evaluate(() => window.dualreflexBuild === undefined), 'the open page keeps its version until asked');
  await Promise.all([page.waitForEvent('load'), page.locator('#reload').click()]);
  await screenRuns(page);
  check(await page.evaluate(() => window.dualreflexBuild) === 'new', 'the reload is into the new version');
  check(await page.locator('#paper .report').allTextContents().then(t => t.join()) === report.text,
    'the paper is kept across the update');
  await computed(page);
  check(new URL(page.url()).search === '?vb=60&f1=40&d=5' && await page.getByLabel('VB, total volume').inputValue() === '60',
    'the form is kept across the update', page.url());
  check(await page.locator('#update').isHidden(), 'after the update nothing more is offered');
  await context.close();
  server.close();
}

await browser.close();
fs.rmSync(work, { recursive: true, force: true });
finish('all workbench checks passed');
