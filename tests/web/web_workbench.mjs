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

import { check, chromiumOrSkip, fail, finish, waitUntil } from './checks.mjs';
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

// 2. Never frozen: a sweep's response of about 234,000 rows computes in the
// panel's worker while the page's main thread stays free (no long gap
// between its ticks) and the screen takes keys; the results (94,000 rows), more rows
// than the page lays out, show their first lines and are offered whole as a
// file, the terminal's bytes; the next command runs in a module whose
// memory is back to its first size; Stop ends a long command, and the next
// one is computed as before.
{
  const large = `vb=40:80:1&f1=40&d=5&${driverQuery}&response=1&po=400`;
  const largeArgs = ['--vb', '40:80:1', '--f1', '40', '--d', '5', ...driver, '--per-octave', '400', '--response',
    '--format', 'csv'];
  const server = await serveSite(site);
  const { context, page } = await open(server.url);
  await screenRuns(page);
  await page.waitForFunction(() => document.querySelectorAll('#screen > .line')[3].textContent.startsWith('SELECTION'));
  const firstMemory = await (async () => {
    await page.getByLabel('VB, total volume').fill('60');
    await page.getByLabel('F1, lower tuning (Hz)').fill('40');
    await page.getByLabel('D, port diameter').fill('5');
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(() => document.getElementById('outcome').textContent === 'Computed.');
    return page.evaluate(() => window.dualreflexPanel.memory);
  })();
  await page.goto(`${server.url}?${large.replace('po=400', 'po=1000')}&format=csv`);
  await screenRuns(page);
  // The main thread's longest gap between ticks while the panel computes,
  // and whether a key typed meanwhile reached the screen before the end.
  const watched = await page.evaluate(() => new Promise(resolve => {
    let last = performance.now();
    let longest = 0;
    let typed = false;
    let ticks = 0;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      ticks += 1;
      const computing = !document.getElementById('computing').hidden;
      if (ticks === 5) {
        const screen = document.getElementById('screen');
        screen.focus();
        screen.dispatchEvent(new KeyboardEvent('keydown', { key: '1', bubbles: true }));
      }
      if (ticks > 5 && !typed) typed = document.querySelectorAll('#screen > .line')[3].textContent.includes('>? 1');
      if (ticks > 2 && !computing) resolve({ longest, typed, ticks, seenComputing: ticks > 3 });
      else setTimeout(tick, 10);
    };
    setTimeout(tick, 0);
  }));
  check(watched.seenComputing && watched.longest < 250, 'the page is not frozen while the panel computes',
    JSON.stringify(watched));
  check(watched.typed, 'the screen takes keys while the panel computes', JSON.stringify(watched));
  await computed(page);
  await page.goto(`${server.url}?${large}&format=csv`);
  await computed(page);
  const expected = terminal(largeArgs);
  const lines = expected.out.toString().split('\n');
  const shown = await page.evaluate(() => ({ out: document.getElementById('output').textContent,
    more: document.getElementById('more').hidden ? '' : document.getElementById('more').textContent }));
  check(lines.length > 90000 && shown.out === `${lines.slice(0, 200).join('\n')}\n`,
    'a large result shows its first 200 lines', shown.out.slice(0, 300));
  check(shown.more.includes(`of ${(lines.length - 1).toLocaleString('en')} lines`), 'the page says how many there are',
    shown.more);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#more a').click()]);
  check(download.suggestedFilename() === 'dualreflex-results.csv' && same(fs.readFileSync(await download.path()), expected.out),
    'the whole result is offered as the terminal\'s file', download.suggestedFilename());
  // Few lines of many bytes (as JSON the same sweep is 41 lines of 13 MB)
  // and many lines of messages (96,001 designs that fail) are more than the
  // page lays out in one go: their first whole lines (200 at most, no more
  // than a megabyte) are shown, the page not frozen, and the whole offered
  // as the terminal's file.
  for (const { what, query, args, stream, shownIn, place, file } of [
    { what: 'a large JSON', query: `${large}&format=json`, args: [...largeArgs.slice(0, -1), 'json'], stream: 'out',
      shownIn: 'output', place: 'more', file: 'dualreflex-results.json' },
    { what: 'the messages of 96,001 failed designs', query: 'vb=0&f1=40:1000:0.01&d=5', stream: 'err',
      args: ['--vb', '0', '--f1', '40:1000:0.01', '--d', '5'], shownIn: 'errors', place: 'more-errors', file: 'dualreflex-messages.txt' }]) {
    const bytes = terminal(args)[stream];
    await page.goto(`${server.url}?${query}`);
    await screenRuns(page);
    const gap = await page.evaluate(() => new Promise(resolve => {
      let last = performance.now();
      let longest = 0;
      let ticks = 0;
      const tick = () => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        ticks += 1;
        if (ticks > 2 && document.getElementById('computing').hidden) resolve(longest);
        else setTimeout(tick, 10);
      };
      setTimeout(tick, 0);
    }));
    await computed(page);
    const part = await page.evaluate(([shownIn, place]) => {
      const offer = document.getElementById(place);
      return { text: document.getElementById(shownIn).textContent, more: !offer || offer.hidden ? '' : offer.textContent };
    }, [shownIn, place]);
    const lines = bytes.toString().split('\n').length - 1;
    const shownLines = part.text.split('\n').length - 1;
    check(bytes.length > 8e6 && part.text !== '' && part.text.endsWith('\n') && part.text.length <= 1e6 && shownLines <= 200 &&
      bytes.toString().startsWith(part.text), `${what}: its first whole lines shown, a megabyte at most`,
    `${part.text.length} characters of ${bytes.length}, ${shownLines} lines`);
    check(part.more.includes(`The first ${shownLines} of ${lines.toLocaleString('en')} lines`) && gap < 250,
      `${what}: the page says how many, and is not frozen`, `${part.more}, ${gap} ms`);
    if (part.more === '') continue;
    const [whole] = await Promise.all([page.waitForEvent('download'), page.locator(`#${place} a`).click()]);
    check(whole.suggestedFilename() === file && same(fs.readFileSync(await whole.path()), bytes),
      `${what}: the whole offered as the terminal's file`, whole.suggestedFilename());
  }
  await page.goto(`${server.url}?${large}&format=csv`);
  await computed(page);
  await page.getByLabel('VB, total volume').fill('60');
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.waitForFunction(() => new URLSearchParams(location.search).get('vb') === '60');
  const after = await page.evaluate(() => window.dualreflexPanel.memory);
  check(after > 0 && after <= firstMemory, 'after a large result the module\'s memory is back to its first size',
    `${after} after, ${firstMemory} at first`);
  // Stop: the long command ends, the page says so, and the next is computed.
  await page.getByLabel('VB, total volume').fill('40:80:1');
  await page.getByLabel('Points per octave').fill('1000');
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.locator('#stop').waitFor({ state: 'visible' });
  await page.locator('#stop').click();
  check(await page.locator('#outcome').textContent() === 'Stopped.' && await page.locator('#computing').isHidden(),
    'Stop ends the command and says so', await page.locator('#outcome').textContent());
  check(new URL(page.url()).searchParams.get('vb') === '60', 'a stopped design is not a step of the history', page.url());
  await page.getByLabel('VB, total volume').fill('50');
  await page.getByLabel('Points per octave').fill('6');
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.waitForFunction(() => new URLSearchParams(location.search).get('vb') === '50');
  const small = terminal(['--vb', '50', '--f1', '40', '--d', '5', ...driver, '--per-octave', '6', '--response',
    '--format', 'csv']);
  check(await page.locator('#output').textContent() === small.out.toString(), 'after a stop the next design is computed',
    await page.locator('#output').textContent());
  // A command that the worker cannot run gets an error for an answer, not
  // silence (which would leave the panel computing), and the command after
  // it runs in a fresh module.
  const replies = await page.evaluate(() => new Promise(resolve => {
    const worker = new Worker('panel_worker.js');
    const got = [];
    worker.onmessage = ({ data }) => {
      got.push(data.error !== undefined ? { error: data.error } : { status: data.status, out: new TextDecoder().decode(data.out) });
      if (got.length === 1) worker.postMessage({ args: ['--vb', '50', '--f1', '40', '--d', '5'], files: [] });
      else {
        worker.terminate();
        resolve(got);
      }
    };
    setTimeout(() => resolve(got), 10000);
    worker.postMessage({ args: null, files: [] });
  }));
  const plain = terminal(['--vb', '50', '--f1', '40', '--d', '5']);
  check(replies.length === 2 && typeof replies[0].error === 'string' && replies[0].error !== '',
    'a command the worker cannot run is answered with its error', JSON.stringify(replies));
  check(replies.length === 2 && replies[1].status === 0 && replies[1].out === plain.out.toString(),
    'the worker runs the next command after one that failed', JSON.stringify(replies));
  await context.close();
  server.close();
}

// 3. A chart you can read: drawn no smaller than its own width (its text
// 12 px) in the panel, whose column scrolls it; the panel widened (and
// remembered) takes it whole; full window it fills the window, a phone's
// too, and Esc closes it; the readout under the pointer or a tap is the
// terminal's row of the response nearest in frequency; the page's panels
// of the phase and the group delay draw the terminal's values.
{
  const responseArgs = ['--vb', '60', '--f1', '40', '--d', '5', ...driver, '--freq', '20:200', '--per-octave', '12',
    '--response'];
  const query = `?vb=60&f1=40&d=5&${driverQuery}&response=1&freq=20:200&po=12`;
  const rows = terminal([...responseArgs, '--format', 'json']).out.toString().split('\n')[0];
  const response = JSON.parse(rows).response;
  const server = await serveSite(site);
  // The chart's text size in CSS px (its SVG's 12 units at its drawn width),
  // and whether its view scrolls sideways.
  const drawn = (page, id = 'chart') => page.evaluate(id => {
    const figure = document.getElementById(id);
    const image = figure.querySelector('img');
    const view = figure.querySelector('.view');
    const box = image.getBoundingClientRect();
    return { text: (12 * box.width) / 800, scrolls: view.scrollWidth > view.clientWidth + 1, left: box.left, top: box.top,
      width: box.width, height: box.height, window: [innerWidth, innerHeight] };
  }, id);
  // Where the point (x, y) of a chart (in its own units) is in the window,
  // scrolled into view.
  const shownAt = (page, id, x, y) => page.evaluate(([id, x, y]) => {
    const canvas = document.querySelector(`#${id} .canvas`);
    const mark = document.createElement('div');
    const width = canvas.getBoundingClientRect().width;
    mark.style.cssText = `position: absolute; width: 1px; height: 1px; left: ${(x / 800) * width}px; top: ${(y / 800) * width}px`;
    canvas.append(mark);
    mark.scrollIntoView({ block: 'center', inline: 'center' });
    const box = mark.getBoundingClientRect();
    mark.remove();
    return { x: box.left, y: box.top };
  }, [id, x, y]);
  // Where the row `n` of the response is drawn in the panel whose plot-area
  // begins at `top`.
  const pointAt = (page, n, top, id = 'chart') => {
    const span = Math.log(response[response.length - 1].F / response[0].F);
    return shownAt(page, id, 90 + (Math.log(response[n].F / response[0].F) / span) * 680, top + 70);
  };
  const { context, page } = await open(`${server.url}${query}`);
  await computed(page);
  await page.evaluate(() => localStorage.removeItem('dualreflex.wide'));
  let d = await drawn(page);
  check(d.text >= 12 && d.scrolls, 'in the panel\'s column the chart keeps its size and scrolls', JSON.stringify(d));
  // The readout: SPL, then the impedance's two columns.
  for (const [n, top, expected] of [[5, 60, r => `${r.F} Hz: SPL (dB) ${r.SPL}`],
    [20, 564, r => `${r.F} Hz: Z (Ω) Z ${r.Z}, ZPHASE ${r.ZPHASE}`]]) {
    const point = await pointAt(page, n, top);
    await page.mouse.move(point.x, point.y);
    const text = await page.locator('#readout').textContent();
    check(text === expected(response[n]), `the readout at row ${n} is the terminal's`, `${text}\nexpected ${expected(response[n])}`);
  }
  await page.locator('#chart .view').evaluate(view => { view.scrollLeft = 0; });
  // Wide, at 1280 and 1920 px: the chart whole in the column; remembered.
  await page.locator('#wide').click();
  for (const width of [1280, 1920]) {
    await page.setViewportSize({ width, height: 900 });
    d = await drawn(page);
    check(d.text >= 12 && !d.scrolls && d.left >= 0 && d.left + d.width <= width, `${width} px, wide: the chart whole`,
      JSON.stringify(d));
  }
  await page.reload();
  await computed(page);
  check(await page.locator('#wide').getAttribute('aria-pressed') === 'true' && !(await drawn(page)).scrolls,
    'the wide panel is remembered');
  await page.locator('#wide').click();
  // Full window: the window's width, Esc back.
  await page.locator('#full').click();
  d = await drawn(page);
  check(await page.locator('#full-window').evaluate(w => w.open) && d.width >= 1920 - 60 && d.text >= 12,
    'full window, the chart takes the window\'s width', JSON.stringify(d));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('#results #charts') !== null).catch(() => {});
  const closed = await page.evaluate(() => ({ open: document.getElementById('full-window').open,
    back: document.querySelector('#results #charts') !== null, focus: document.activeElement.id }));
  check(!closed.open && closed.back && closed.focus === 'full', 'Esc closes the full window, the chart back in the panel',
    JSON.stringify(closed));
  // Phase and group delay: the page's panels, with the terminal's values.
  await page.locator('#phase').check();
  await page.locator('#phase-chart img').evaluate(img => img.decode());
  const svg = await page.locator('#phase-chart img').evaluate(async img => (await fetch(img.src)).text());
  const drawnPoints = id => Array.from(svg.matchAll(new RegExp(`<polyline class="${id}" points="([^"]*)"`, 'g')),
    m => m[1].split(' ')).flat().map(p => p.split(',').map(Number));
  for (const [id, column, top] of [['phase', 'PHASE', 60], ['delay', 'GD', 228]]) {
    const points = drawnPoints(id);
    const values = response.map(r => r[column]);
    const ticks = Array.from(svg.split(`id="${id}"`)[1].split('</g>')[1].matchAll(/y1="([\d.]+)"[^>]*\/><text[^>]*>([-\d.]+)</g),
      m => [Number(m[1]), Number(m[2])]);
    const [[y0, v0], [y1, v1]] = [ticks[0], ticks[ticks.length - 1]];
    const back = points.map(([, y]) => v0 + ((y - y0) / (y1 - y0)) * (v1 - v0));
    const worst = Math.max(...back.map((v, n) => Math.abs(v - values[n])));
    check(points.length === response.length && worst <= Math.abs(v1 - v0) / 1000 + 1e-9 && y0 >= top && y1 <= top + 140,
      `the ${id} panel draws the terminal's ${column}`, `${points.length} points of ${response.length}, worst ${worst}`);
  }
  const point = await pointAt(page, 7, 228, 'phase-chart');
  await page.mouse.move(point.x, point.y);
  check(await page.locator('#readout').textContent() === `${response[7].F} Hz: Group delay (ms) ${response[7].GD}`,
    'the readout on the group delay', await page.locator('#readout').textContent());
  await page.reload();
  await computed(page);
  check(await page.locator('#phase-chart').isVisible(), 'the phase and group delay switch is remembered');
  await page.locator('#phase').uncheck();
  // A sweep's chart: the readout is the design point's own.
  await page.goto(`${server.url}?vb=40:80:10&f1=40&d=5`);
  await computed(page);
  const title = /<circle cx="([\d.]+)" cy="([\d.]+)"[^>]*>\s*<title>[^<]*<\/title>[^]*?<circle cx="([\d.]+)" cy="([\d.]+)"[^>]*>\s*<title>([^<]*)</
    .exec(terminal(['--vb', '40:80:10', '--f1', '40', '--d', '5'], { plot: true }).svg.toString());
  const designPoint = await shownAt(page, 'chart', Number(title[3]) + 3, Number(title[4]));
  await page.mouse.move(designPoint.x, designPoint.y);
  check(await page.locator('#readout').textContent() === title[5], 'the readout of a sweep\'s design point',
    `${await page.locator('#readout').textContent()}\nexpected ${title[5]}`);
  await context.close();
  // A phone on its side: the panel a strip, the chart full window instead,
  // all of it reached by scrolling, the readout on a tap.
  const phone = await open(`${server.url}${query}`, { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true });
  await computed(phone.page);
  await phone.page.locator('#full').scrollIntoViewIfNeeded();
  await phone.page.locator('#full').tap();
  const whole = await phone.page.evaluate(() => {
    const dialog = document.getElementById('full-window').getBoundingClientRect();
    const full = document.getElementById('full-window');
    return { dialog: [dialog.left, dialog.top, dialog.width, dialog.height], window: [innerWidth, innerHeight],
      reach: full.scrollHeight, image: document.querySelector('#chart img').getBoundingClientRect().height };
  });
  d = await drawn(phone.page);
  check(whole.dialog[0] <= 0.5 && whole.dialog[1] <= 0.5 && whole.dialog[2] >= whole.window[0] - 1 &&
    whole.dialog[3] >= whole.window[1] - 1, 'a phone: the chart full window', JSON.stringify(whole));
  check(d.text >= 12 && whole.reach >= whole.image, 'a phone: the chart at its size, all of it within reach',
    JSON.stringify({ d, whole }));
  const tap = await pointAt(phone.page, 9, 60);
  await phone.page.touchscreen.tap(tap.x, tap.y);
  check(await phone.page.locator('#readout').textContent() === `${response[9].F} Hz: SPL (dB) ${response[9].SPL}`,
    'a phone: a tap reads the curve', await phone.page.locator('#readout').textContent());
  await phone.context.close();
  server.close();
}

// 4. Small mends: twelve lines of the screen at 300 % and 400 % zoom and at
// a large text size (the page scrolls instead); no layout shift at load on
// a phone with a slow network; a failed design's verdict names its error,
// not a warning before it; the field of a usage error marked invalid (and
// focused when the form asked); a heading; the paper focusable where it
// scrolls; the manifest's id and a maskable icon.
{
  const server = await serveSite(site);
  const cases = [
    { what: '300 %', options: { viewport: { width: 427, height: 267 }, deviceScaleFactor: 3 } },
    { what: '400 %', options: { viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 } },
    { what: 'text size 48 px', options: { viewport: { width: 1280, height: 720 } }, fontSize: 48 },
  ];
  for (const { what, options, fontSize } of cases) {
    const { context, page } = await open(null, options);
    if (fontSize) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Page.setFontSizes', { fontSizes: { standard: fontSize } });
    }
    await page.goto(server.url);
    await screenRuns(page);
    const g = await page.evaluate(() => {
      const box = document.getElementById('screen-box');
      const line = parseFloat(getComputedStyle(document.getElementById('screen')).fontSize) * 1.25;
      const restart = document.getElementById('mute').getBoundingClientRect();
      return { lines: box.clientHeight / line, pageScrolls: document.documentElement.scrollHeight > innerHeight,
        below: restart.bottom <= document.documentElement.scrollHeight + 0.5 };
    });
    check(g.lines >= 12, `${what}: twelve lines of the screen in view`, JSON.stringify(g));
    check(g.below, `${what}: the controls below the screen within the page's reach`, JSON.stringify(g));
    await context.close();
  }
  // The builder's panel below them, where the window is short (zoomed, or
  // a phone on its side): its title whole, closed, and opened at least half
  // the window's height of it, the page scrolling to it rather than the
  // panel squeezed to a strip.
  for (const { what, options } of [...cases.filter(c => !c.fontSize),
    { what: 'a phone on its side', options: { viewport: { width: 640, height: 360 }, isMobile: true, hasTouch: true } }]) {
    const { context, page } = await open(server.url, options);
    await screenRuns(page);
    const panelBox = () => page.evaluate(() => {
      const panel = document.getElementById('panel');
      const box = panel.getBoundingClientRect();
      const summary = panel.querySelector('summary').getBoundingClientRect();
      return { open: panel.open, height: box.height, title: summary.height, titleBottom: summary.bottom - box.top,
        rem: parseFloat(getComputedStyle(document.documentElement).fontSize), window: innerHeight,
        reach: document.documentElement.scrollHeight - (box.bottom + scrollY) };
    });
    let b = await panelBox();
    check(!b.open && b.titleBottom <= b.height + 0.5 && b.reach >= -0.5, `${what}: the closed panel's title whole, within reach`,
      JSON.stringify(b));
    await page.locator('#panel > summary').scrollIntoViewIfNeeded();
    await page.locator('#panel > summary').click();
    b = await panelBox();
    check(b.open && b.height >= Math.max(6 * b.rem, b.window / 2) - 0.5 && b.reach >= -0.5, `${what}: the open panel no strip`,
      JSON.stringify(b));
    await context.close();
  }
  {
    const { context, page } = await open(null, { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    await page.addInitScript(() => {
      window.shifted = 0;
      new PerformanceObserver(list => {
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifted += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.route(/\.(woff2|wasm)$/, async route => {
      await new Promise(resolve => setTimeout(resolve, 600));
      await route.continue();
    });
    await page.goto(server.url);
    await screenRuns(page);
    await page.waitForTimeout(500);
    const shifted = await page.evaluate(() => window.shifted);
    check(shifted < 0.1, 'a phone: the load does not shift the layout', String(shifted));
    await context.close();
  }
  const { context, page } = await open(null);
  const failed = ['--imperial', '--vb', '2:0:-2', '--f1', '30:40:10', '--slot', '4x2.5'];
  const expectedFailure = terminal(failed);
  const errorLine = expectedFailure.err.toString().split('\n').find(line => line.includes(': error '));
  check(expectedFailure.status === 1 && errorLine !== undefined && /: warning: /.test(expectedFailure.err.toString()),
    'the terminal warns beside the design that fails', expectedFailure.err.toString());
  await page.goto(`${server.url}?units=imperial&vb=2:0:-2&f1=30:40:10&slot=4x2.5`);
  await computed(page);
  check(await page.locator('#outcome').textContent() === `The design failed: ${errorLine}`,
    'a failed design\'s verdict names its error', await page.locator('#outcome').textContent());
  const invalid = () => page.evaluate(() => Array.from(document.querySelectorAll('#design [aria-invalid="true"]'),
    field => field.name).join());
  await page.goto(`${server.url}?vb=abc&f1=40&d=5`);
  await computed(page);
  check(await invalid() === 'vb' && await page.evaluate(() => document.activeElement.id) === 'screen',
    'a link\'s usage error marks its field, the focus left on the screen', await invalid());
  await page.getByLabel('VB, total volume').fill('60');
  await page.getByLabel('D, port diameter').fill('5');
  await page.locator('#driver > summary').click();
  await page.getByLabel('fs (Hz)').fill('30');
  await page.getByLabel('The response, one row a frequency').check();
  await page.locator('#driver > summary').click();
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.waitForFunction(() => document.getElementById('outcome').textContent.includes('Vas'));
  check(await invalid() === 'vas' && await page.evaluate(() => document.activeElement.name) === 'vas' &&
    await page.locator('#driver').evaluate(d => d.open), 'the form\'s usage error marks its field and focuses it',
  `${await invalid()} ${await page.evaluate(() => document.activeElement.name)}`);
  await page.getByLabel('Vas (l, or 3.35ft3)').fill('95');
  await page.getByLabel('Re (Ω)').fill('6');
  await page.getByLabel('Sd (cm², or 51in2)').fill('350');
  await page.getByLabel('Qts').fill('0.4');
  await page.getByLabel('Qes').fill('0.45');
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.waitForFunction(() => document.getElementById('outcome').textContent.startsWith('Computed'));
  check(await invalid() === '', 'a design computed clears the marks', await invalid());
  check(await page.locator('h1').count() === 1, 'the page has its heading');
  const sheet = { date: new Date().toISOString(), bytes: 'X\r\n', text: Array.from({ length: 60 }, (_, n) => `LINE ${n}`).join('\n'),
    saved: true };
  await page.evaluate(s => localStorage.setItem('dualreflex.reports', JSON.stringify([s, s])), sheet);
  await page.reload();
  await screenRuns(page);
  check(await page.locator('#paper').getAttribute('tabindex') === '0', 'the paper, where it scrolls, takes the focus');
  await page.evaluate(() => localStorage.setItem('dualreflex.reports', '[]'));
  await page.reload();
  await screenRuns(page);
  check(await page.locator('#paper').getAttribute('tabindex') === null, 'the empty paper does not');
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const json = await (await fetch(link.href)).json();
    const icon = json.icons.find(i => (i.purpose || '').split(' ').includes('maskable'));
    if (!icon) return { id: json.id };
    const image = new Image();
    image.src = new URL(icon.src, link.href);
    await image.decode();
    const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
    const draw = canvas.getContext('2d');
    draw.drawImage(image, 0, 0);
    const { data, width, height } = draw.getImageData(0, 0, image.naturalWidth, image.naturalHeight);
    let outside = 0;
    let drawn = 0;
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        if (data[4 * (y * width + x)] < 128) continue;
        drawn += 1;
        if (Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) > 0.4 * width) outside += 1;
      }
    }
    return { id: json.id, sizes: icon.sizes, width, outside, drawn };
  });
  check(manifest.id === './', 'the manifest has its id', JSON.stringify(manifest));
  check(manifest.sizes === '512x512' && manifest.width === 512 && manifest.drawn > 1000 && manifest.outside === 0,
    'a maskable icon, drawn within the safe circle', JSON.stringify(manifest));
  await context.close();
  server.close();
}

// The values that a panel of the page's own charts draws: for each curve
// its colour and its points read back through the panel's y ticks, and how
// near that reading can be (a thousandth of the axis, the points' 0.1).
function drawnValues(svg, id) {
  const panel = svg.split(`<g class="panel" id="${id}">`)[1].split('<g class="panel"')[0];
  const ticks = Array.from(panel.split('<g class="y-ticks">')[1].split('</g>')[0]
    .matchAll(/y1="([\d.]+)"[^>]*\/><text[^>]*>([-\d.]+)</g), m => [Number(m[1]), Number(m[2])]);
  const [[y0, v0], [y1, v1]] = [ticks[0], ticks[ticks.length - 1]];
  const lines = Array.from(panel.matchAll(new RegExp(`<polyline class="${id}" points="([^"]*)" fill="none" stroke="([^"]*)"`, 'g')),
    m => ({ colour: m[2], values: m[1].split(' ').map(point => v0 + ((Number(point.split(',')[1]) - y0) / (y1 - y0)) * (v1 - v0)) }));
  return { lines, tolerance: Math.abs(v1 - v0) / 1000 + 1e-9 };
}
const legendOf = svg => Array.from((svg.split('<g class="legend">')[1] || '').split('</g>')[0].matchAll(/stroke="([^"]*)"[^>]*\/><text[^>]*>([^<]*)</g),
  m => ({ colour: m[1], name: m[2] }));
// Whether `values` are the terminal's `expected` within the drawing's reach.
const sameCurve = (values, expected, tolerance) => values.length === expected.length &&
  values.every((v, n) => Math.abs(v - expected[n]) <= tolerance);
const svgOf = (page, id) => page.locator(`#${id} img`).evaluate(async img => (await fetch(img.src)).text());
const driverText = '# a woofer\nfs = 30\nqes = 0.45\nqts = 0.4\nvas = 95L\nre = 6\nsd = 350\nxmax = 6\n';

// 5. Drivers and projects: a driver file pasted or loaded is the terminal's
// --driver FILE (its results and its errors); drivers and designs kept stay
// across a reload, go out as one JSON project and come back from it; the
// installed app opens with the last design.
{
  const server = await serveSite(site);
  const folder = fs.mkdtempSync(path.join(work, 'driver-'));
  fs.writeFileSync(path.join(folder, 'driver.txt'), driverText);
  const inFolder = args => spawnSync(path.resolve(program), args, { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  const { context, page } = await open(server.url);
  await screenRuns(page);
  await page.getByLabel('VB, total volume').fill('60');
  await page.getByLabel('F1, lower tuning (Hz)').fill('40');
  await page.getByLabel('D, port diameter').fill('5');
  await page.locator('#driver > summary').click();
  // A file loaded is given as its own bytes, which the text box cannot
  // hold: a byte that is no UTF-8, line ends of CR alone, a NUL.
  for (const [what, file, format, loaded] of [['a pasted driver file', driverText, 'csv', false],
    ['a loaded driver file with a byte that is no UTF-8', Buffer.from('fs = 30\nqes = 0.45\xff\nqts = 0.4\n', 'latin1'), 'text', true],
    ['a loaded driver file with line ends of CR alone', Buffer.from(driverText.replace(/\n/g, '\r')), 'text', true],
    ['a loaded driver file with a NUL', Buffer.from('fs = 30\nqes = 0.45\nqts = 0\0.4\n'), 'text', true],
    ['a driver file in error', 'fs = 30\nbogus = 1\n', 'text', false]]) {
    // (The text as the text box holds it.)
    const text = Buffer.from(file).toString().replace(/\r\n?/g, '\n');
    if (loaded) {
      await page.locator('#f-load').setInputFiles({ name: 'loaded.txt', mimeType: 'text/plain', buffer: file });
      await page.waitForFunction(t => document.getElementById('f-driverfile').value === t, text);
    } else {
      await page.getByLabel('The driver file\'s text').fill(file);
    }
    await page.getByLabel('Results as').selectOption(format);
    fs.writeFileSync(path.join(folder, 'driver.txt'), file);
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(f => new URLSearchParams(location.search).get('format') === (f === 'text' ? null : f) &&
      document.getElementById('outcome').textContent !== '', format);
    await page.waitForFunction(t => new URLSearchParams(location.search).get('driverfile') === t, text);
    const expected = inFolder(['--vb', '60', '--f1', '40', '--d', '5', '--driver', 'driver.txt',
      ...(format === 'text' ? [] : ['--format', format])]);
    const shown = await page.evaluate(() => ({ out: document.getElementById('output').hidden ? '' : document.getElementById('output').textContent,
      err: document.getElementById('errors').hidden ? '' : document.getElementById('errors').textContent,
      command: document.getElementById('command').textContent }));
    check(shown.out === expected.stdout.toString() && shown.err === expected.stderr.toString(), `${what}: the terminal's --driver FILE`,
      differ(shown.out + shown.err, Buffer.concat([expected.stdout, expected.stderr])));
    check(shown.command.includes('--driver driver.txt'), `${what}: the command line names the file`, shown.command);
  }
  check(await page.evaluate(() => document.activeElement.id) === 'f-driverfile' &&
    await page.locator('#f-driverfile').getAttribute('aria-invalid') === 'true', 'the driver file in error is marked');
  // Loaded from a file, kept, and chosen again after a reload.
  await page.locator('#f-load').setInputFiles({ name: 'woofer.txt', mimeType: 'text/plain', buffer: Buffer.from(driverText) });
  await page.waitForFunction(t => document.getElementById('f-driverfile').value === t, driverText);
  await page.locator('#keep-driver').click();
  await page.reload();
  await screenRuns(page);
  await page.locator('#driver').evaluate(details => { details.open = true; });
  await page.getByLabel('The driver file\'s text').fill('');
  await page.getByLabel('or a kept driver').selectOption({ label: 'woofer.txt' });
  check(await page.getByLabel('The driver file\'s text').inputValue() === driverText, 'a kept driver, chosen after a reload');
  // Two designs kept, exported, forgotten, imported again.
  await page.getByLabel('Results as').selectOption('text');
  for (const vb of ['60', '40']) {
    await page.getByLabel('VB, total volume').fill(vb);
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(v => new URLSearchParams(location.search).get('vb') === v &&
      !document.getElementById('keep').disabled, vb);
    await page.locator('#keep').click();
  }
  await page.waitForFunction(() => !document.getElementById('overlay-chart').hidden);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#export').click()]);
  const exported = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
  check(download.suggestedFilename() === 'dualreflex-project.json' && exported.designs.length === 2 &&
    exported.drivers.length === 1 && exported.drivers[0].text === driverText &&
    new URLSearchParams(exported.designs[1].query).get('vb') === '40', 'the project exported', JSON.stringify(exported));
  await page.evaluate(() => localStorage.removeItem('dualreflex.project'));
  await page.reload();
  await screenRuns(page);
  check(await page.locator('#kept-list li').count() === 0, 'a project forgotten');
  const file = path.join(work, 'project.json');
  fs.writeFileSync(file, JSON.stringify(exported));
  await page.locator('#import').setInputFiles(file);
  await page.waitForFunction(() => document.querySelectorAll('#kept-list li').length === 2);
  await page.waitForFunction(() => !document.getElementById('overlay-chart').hidden);
  check((await page.locator('#project').textContent()).includes('Imported 2 designs and 1 drivers'), 'the project imported',
    await page.locator('#project').textContent());
  await page.locator('#import').setInputFiles({ name: 'other.json', mimeType: 'application/json', buffer: Buffer.from('{"designs": 1}') });
  await page.waitForFunction(() => document.getElementById('project').textContent.includes('not a dualreflex project'));
  check(await page.locator('#kept-list li').count() === 2, 'a file that is no project leaves the project as it was');
  // A project imported over kept designs replaces them only when the builder says so.
  const other = { dualreflex: 'project', version: 1, designs: [{ name: 'Other', query: 'vb=50&f1=40&d=5' }], drivers: [] };
  let asked = '';
  page.once('dialog', dialog => { asked = dialog.message(); dialog.dismiss(); });
  await page.locator('#import').setInputFiles({ name: 'other.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(other)) });
  await page.waitForFunction(() => document.getElementById('project').textContent.startsWith('Nothing imported'));
  check(asked.startsWith('Replace the 2 kept designs and 1 drivers') && await page.locator('#kept-list li').count() === 2 &&
    JSON.parse(await page.evaluate(() => localStorage.getItem('dualreflex.project'))).designs.length === 2,
    'an import declined keeps the project', asked);
  page.once('dialog', dialog => dialog.accept());
  await page.locator('#import').setInputFiles({ name: 'other.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(other)) });
  await page.waitForFunction(() => document.querySelectorAll('#kept-list li').length === 1);
  check(await page.locator('#kept-list li input:not([type])').first().inputValue() === 'Other', 'an import accepted replaces the project');
  page.once('dialog', dialog => dialog.accept());
  await page.locator('#import').setInputFiles(file);
  await page.waitForFunction(() => document.querySelectorAll('#kept-list li').length === 2);
  // The installed app (standalone) opens with the last design; the page in
  // a tab opens as its address says.
  const last = `vb=40&f1=40&d=5&driverfile=${encodeURIComponent(driverText)}`;
  check(new URLSearchParams(await page.evaluate(() => JSON.parse(localStorage.getItem('dualreflex.project')).last)).get('vb') === '40',
    'the last design is kept');
  await page.goto(server.url);
  await screenRuns(page);
  await page.waitForTimeout(300);
  check(await page.locator('#outcome').textContent() === '' && new URL(page.url()).search === '',
    'in a tab the page opens as its address says');
  const app = await context.newPage();
  await app.addInitScript(() => {
    const own = window.matchMedia;
    window.matchMedia = query => (query === '(display-mode: standalone)' ? { matches: true, addEventListener() {} } : own(query));
  });
  await app.goto(server.url);
  await computed(app);
  check(new URLSearchParams(new URL(app.url()).search).toString() === new URLSearchParams(last).toString() &&
    await app.getByLabel('VB, total volume').inputValue() === '40', 'the installed app opens with the last design', app.url());
  await context.close();
  server.close();
}

// 5b. A driver file's bytes: kept with a driver loaded from a file, across
// a reload and in the exported project; a text box edited or pasted into
// is the driver file as its text (its UTF-8) again; a kept driver of a
// project without bytes is its text.
{
  const server = await serveSite(site);
  const folder = fs.mkdtempSync(path.join(work, 'bytes-'));
  const inFolder = args => spawnSync(path.resolve(program), args, { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  const { context, page } = await open(`${server.url}?vb=60&f1=40&d=5`);
  await computed(page);
  const crOnly = Buffer.from(driverText.replace(/\n/g, '\r'));
  const computeAgain = async () => {
    await page.evaluate(() => { document.getElementById('outcome').textContent = ''; });
    await page.getByRole('button', { name: 'Compute' }).click();
  };
  const asShown = async (what, bytes, text) => {
    await computeAgain();
    await page.waitForFunction(t => new URLSearchParams(location.search).get('driverfile') === t, text);
    await computed(page);
    fs.writeFileSync(path.join(folder, 'driver.txt'), bytes);
    const expected = inFolder(['--vb', '60', '--f1', '40', '--d', '5', '--driver', 'driver.txt']);
    const shown = await page.evaluate(() => ({ out: document.getElementById('output').hidden ? '' : document.getElementById('output').textContent,
      err: document.getElementById('errors').hidden ? '' : document.getElementById('errors').textContent }));
    check(shown.out === expected.stdout.toString() && shown.err === expected.stderr.toString(), `${what}: the terminal's --driver FILE`,
      differ(shown.out + shown.err, Buffer.concat([expected.stdout, expected.stderr])));
  };
  await page.locator('#driver > summary').click();
  await page.locator('#f-load').setInputFiles({ name: 'cr.txt', mimeType: 'text/plain', buffer: crOnly });
  await page.waitForFunction(t => document.getElementById('f-driverfile').value === t, driverText);
  await page.locator('#keep-driver').click();
  // Pasted over with the same text, the box is its text.
  await page.getByLabel('The driver file\'s text').fill(driverText);
  await asShown('a loaded file pasted over', driverText, driverText);
  await page.reload();
  await computed(page);
  await page.locator('#driver').evaluate(details => { details.open = true; });
  await page.getByLabel('or a kept driver').selectOption({ label: 'cr.txt' });
  await asShown('a kept driver loaded from a file, after a reload', crOnly, driverText);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#export').click()]);
  const exported = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
  check(exported.drivers.length === 1 && exported.drivers[0].text === driverText &&
    typeof exported.drivers[0].bytes === 'string' && same(Buffer.from(exported.drivers[0].bytes, 'base64'), crOnly), 'the exported project keeps the loaded bytes', JSON.stringify(exported));
  // A project of a page that kept no bytes: its driver is its text.
  page.once('dialog', dialog => dialog.accept());
  await page.locator('#import').setInputFiles({ name: 'old.json', mimeType: 'application/json',
    buffer: Buffer.from(JSON.stringify({ dualreflex: 'project', version: 1, designs: [], drivers: [{ name: 'old', text: driverText }] })) });
  await page.waitForFunction(() => document.getElementById('project').textContent.startsWith('Imported'));
  await page.getByLabel('or a kept driver').selectOption({ label: 'old' });
  await page.getByLabel('VB, total volume').fill('50');
  await computeAgain();
  await page.waitForFunction(() => new URLSearchParams(location.search).get('vb') === '50');
  await computed(page);
  fs.writeFileSync(path.join(folder, 'driver.txt'), driverText);
  const expected = inFolder(['--vb', '50', '--f1', '40', '--d', '5', '--driver', 'driver.txt']);
  check(await page.locator('#output').textContent() === expected.stdout.toString(), 'a kept driver of an older project is its text');
  await context.close();
  server.close();
}

// 6. Designs compared: a sweep with the response ticked is its designs
// overlaid, each in its colour and named in the legend, each curve the
// terminal's response of its design; the kept designs are overlaid the
// same way, named, shown or hidden.
{
  const server = await serveSite(site);
  const sweepArgs = ['--vb', '50:70:10', '--f1', '40', '--d', '5', ...driver, '--per-octave', '6', '--response'];
  const perDesign = terminal([...sweepArgs, '--format', 'json']).out.toString().trim().split('\n').map(line => JSON.parse(line).response);
  const { context, page } = await open(`${server.url}?vb=50:70:10&f1=40&d=5&${driverQuery}&response=1&po=6`);
  await computed(page);
  const expected = terminal(sweepArgs);
  const verdict = expected.err.length > 0 ? 'Computed, with warnings.' : 'Computed.';
  check(expected.status === 0 && await page.locator('#outcome').textContent() === verdict &&
    await page.locator('#output').textContent() === expected.out.toString(), 'a sweep\'s response computes as on the terminal',
  await page.locator('#outcome').textContent());
  check(await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight &&
    document.getElementById('screen-box').getBoundingClientRect().bottom <= innerHeight),
  'long results in the panel beside the screen leave the page its window\'s height');
  let svg = await svgOf(page, 'chart');
  check(JSON.stringify(legendOf(svg).map(e => e.name)) === JSON.stringify(['VB 50', 'VB 60', 'VB 70']),
    'the sweep\'s designs in the legend', JSON.stringify(legendOf(svg)));
  for (const [id, column] of [['spl', 'SPL'], ['excursion', 'X'], ['impedance', 'Z']]) {
    const { lines, tolerance } = drawnValues(svg, id);
    check(lines.length === 3 && new Set(lines.map(l => l.colour)).size === 3 &&
      lines.every((line, n) => sameCurve(line.values, perDesign[n].map(r => r[column]), tolerance)),
    `the sweep's ${id} curves are the terminal's, one colour each`, JSON.stringify(lines.map(l => l.values.slice(0, 3))));
  }
  // Kept designs: two, renamed, one hidden.
  for (const vb of ['60', '40']) {
    await page.getByLabel('VB, total volume').fill(vb);
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(v => new URLSearchParams(location.search).get('vb') === v && !document.getElementById('keep').disabled, vb);
    await page.locator('#keep').click();
  }
  await page.getByLabel('The name of kept design 2').fill('Small box');
  await page.getByLabel('The name of kept design 2').press('Enter');
  await page.waitForFunction(() => document.getElementById('overlay-chart').querySelector('img').src !== '');
  await waitUntil(page, async () => {
    const img = document.querySelector('#overlay-chart img');
    return (await (await fetch(img.src)).text()).includes('Small box');
  });
  svg = await svgOf(page, 'overlay-chart');
  const kept = [60, 40].map(vb => JSON.parse(terminal(['--vb', String(vb), '--f1', '40', '--d', '5', ...driver, '--per-octave', '6',
    '--response', '--format', 'json']).out.toString()).response);
  let legend = legendOf(svg);
  let spl = drawnValues(svg, 'spl');
  check(JSON.stringify(legend.map(e => e.name)) === JSON.stringify(['Design 1', 'Small box']) && legend[0].colour !== legend[1].colour,
    'the kept designs in the legend, named, each its colour', JSON.stringify(legend));
  check(spl.lines.length === 2 && spl.lines.every((line, n) => line.colour === legend[n].colour &&
    sameCurve(line.values, kept[n].map(r => r.SPL), spl.tolerance)), 'the kept designs\' curves are the terminal\'s',
  JSON.stringify(spl.lines.map(l => l.values.slice(0, 3))));
  await page.getByLabel('Show Design 1').uncheck();
  await waitUntil(page, async () => !(await (await fetch(document.querySelector('#overlay-chart img').src)).text())
    .includes('Design 1'));
  svg = await svgOf(page, 'overlay-chart');
  spl = drawnValues(svg, 'spl');
  check(spl.lines.length === 1 && sameCurve(spl.lines[0].values, kept[1].map(r => r.SPL), spl.tolerance) &&
    spl.lines[0].colour === legend[1].colour, 'a hidden design leaves the chart, the other keeps its colour');
  await page.reload();
  await screenRuns(page);
  check(await page.locator('#kept-list li').count() === 2 && !(await page.getByLabel('Show Design 1').isChecked()) &&
    await page.getByLabel('The name of kept design 2').inputValue() === 'Small box', 'the kept designs across a reload');
  await context.close();
  server.close();
}

// Kept from a search: the box that it found (read from its output in each
// format, the same digits), as a design of that box with the search's
// driver and ends, named after the search and drawn in the overlay like
// any kept design: its curve the terminal's response of that box, whose F3
// and L0 are the search's own; opened, it is the terminal's design of it.
// A search that finds no box leaves nothing to keep, and says so.
{
  const server = await serveSite(site);
  const { context, page } = await open(server.url);
  await screenRuns(page);
  const keptQueries = {};
  let keptCount = 0;
  for (const { align, format, vb, k } of [
    { align: 'design', format: 'text' }, { align: 'design', format: 'json' }, { align: 'design', format: 'table' },
    { align: 'design', format: 'text', k: 'flanged' }, { align: 'free', format: 'csv', vb: '60:80' }]) {
    const what = `a search of the ${align} box as ${format}${k ? ` with --end-correction ${k}` : ''}`;
    const free = align === 'free';
    const searchArgs = [...(vb ? ['--vb', vb] : []), ...(k ? ['--end-correction', k] : []), ...driver,
      free ? '--align=free' : '--align'];
    const { L0 } = JSON.parse(terminal([...searchArgs, '--format', 'json']).out.toString());
    const csv = terminal([...searchArgs, '--format', 'csv']).out.toString().trim().split('\n').map(line => line.split(','));
    const best = Object.fromEntries(csv[0].map((key, n) => [key, csv.find(row => row[0] === 'best')[n]]));
    const keptArgs = ['--vb', best.VB, '--f1', free ? best.F1_BUILT : best.F1, '--d', best.D, '--end-correction', k || 'mixed',
      ...driver, ...(free ? ['--share', best.SHARE, '--tune', `${best.FP1},${best.FP2},${best.FP3}`] : [])];
    // The kept box is the search's: its F3 and L0 (the ports cut for the
    // ends they are simulated with; the search's digits are rounded, the
    // figures of the box they give agree to F3's last digit).
    const summary = JSON.parse(terminal([...keptArgs, '--format', 'json']).out.toString()).summary;
    check(Math.abs(summary.F3 - Number(best.F3)) <= 0.0101 && summary.L0 === L0,
      `${what}: the kept box's F3 is the search's`, `F3 ${summary.F3} against ${best.F3}, L0 ${summary.L0} against ${L0}`);
    await page.goto(`${server.url}?${[vb && `vb=${vb}`, k && `k=${k}`, driverQuery, `align=${align}`,
      format !== 'text' && `format=${format}`].filter(Boolean).join('&')}`);
    await page.waitForFunction(() => document.getElementById('outcome').textContent !== '', null, { timeout: 60000 });
    check(await page.locator('#outcome').textContent() === 'Computed.' && !(await page.locator('#keep').isDisabled()) &&
      await page.locator('#keep-why').isHidden(), `${what}: its box can be kept`, await page.locator('#outcome').textContent());
    await page.locator('#keep').click();
    keptCount += 1;
    const name = `found: the ${free ? 'free' : 'design\'s'} box of ${best.VB} L, F3 ${best.F3} Hz`;
    await page.waitForFunction(([n, text]) => document.querySelectorAll('#kept-list li').length === n &&
      document.querySelector(`#kept-list li:nth-child(${n}) input:not([type])`).value === text, [keptCount, name])
      .catch(() => {});
    check(await page.getByLabel(`The name of kept design ${keptCount}`).inputValue() === name, `${what}: named after the search`,
      await page.getByLabel(`The name of kept design ${keptCount}`).inputValue());
    keptQueries[what] = await page.evaluate(() => JSON.parse(localStorage.getItem('dualreflex.project')).designs.at(-1).query);
    await waitUntil(page, async ([n, text]) => {
      const img = document.querySelector('#overlay-chart img');
      const svg = img.src && await (await fetch(img.src)).text();
      return svg && svg.split('<polyline class="spl"').length - 1 === n;
    }, [keptCount, name], { timeout: 30000 }).catch(() => {});
    const svg = await svgOf(page, 'overlay-chart');
    const response = JSON.parse(terminal([...keptArgs, '--response', '--format', 'json']).out.toString()).response;
    const spl = drawnValues(svg, 'spl');
    const legend = legendOf(svg);
    // (A legend from two designs on.)
    const entry = keptCount === 1 ? { name, colour: spl.lines[0].colour } : legend[keptCount - 1];
    check(spl.lines.length === keptCount && legend.length === (keptCount === 1 ? 0 : keptCount) &&
      sameCurve(spl.lines[keptCount - 1].values, response.map(r => r.SPL), spl.tolerance) &&
      spl.lines[keptCount - 1].colour === entry.colour && entry.name === name,
    `${what}: the kept box drawn in the overlay, the terminal's response of that box`,
    JSON.stringify({ legend, lines: spl.lines.length }));
    // Opened, the kept design is the terminal's design of the box found.
    await page.locator('#kept-list li').nth(keptCount - 1).getByRole('button', { name: 'Open' }).click();
    await page.waitForFunction(v => document.getElementById('command').textContent.startsWith(`dualreflex --vb ${v} `), best.VB)
      .catch(() => {});
    const expected = terminal(keptArgs);
    const shown = await page.evaluate(() => ({ out: document.getElementById('output').textContent,
      err: document.getElementById('errors').hidden ? '' : document.getElementById('errors').textContent,
      command: document.getElementById('command').textContent }));
    check(expected.status === 0 && shown.out === expected.out.toString() && shown.err === expected.err.toString(),
      `${what}: the kept design opened is the terminal's`, `${shown.command}\n${differ(shown.out + shown.err,
        Buffer.concat([expected.out, expected.err]))}`);
  }
  check(new Set(Object.values(keptQueries).slice(0, 3)).size === 1, 'the box found is the same read from the text, JSON and table',
    JSON.stringify(keptQueries));
  // A search that finds no box: nothing to keep, and why.
  await page.goto(`${server.url}?${driverQuery.replace('xmax=6', 'xmax=1')}&align=design`);
  await page.waitForFunction(() => document.getElementById('outcome').textContent !== '', null, { timeout: 60000 });
  check((await page.locator('#outcome').textContent()).startsWith('The design failed: ') && await page.locator('#keep').isDisabled() &&
    await page.locator('#keep-why').textContent() === 'Nothing to keep: the search found no box.' &&
    await page.locator('#keep-why').isVisible(), 'a search that finds no box leaves nothing to keep, and says why',
  await page.locator('#keep-why').textContent());
  await context.close();
  server.close();
}

// 7. What an audit of the page checks, with every new part in view (the
// charts, the readout, the kept designs, the driver's, the search's and the
// build plan's fields), beside the screen and on a phone: each control
// named, each image described, each id once, one main heading, each region
// that scrolls reachable by the keyboard, no tab order of its own.
{
  const server = await serveSite(site);
  for (const options of [{ viewport: { width: 1280, height: 800 } },
    { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }]) {
    const { context, page } = await open(`${server.url}?vb=50:70:10&f1=40&d=5&${driverQuery}&response=1&po=6`, options);
    await computed(page);
    await page.locator('#keep').click();
    await page.locator('#phase').check();
    await page.locator('#box').evaluate(details => { details.open = true; });
    await page.waitForFunction(() => !document.getElementById('overlay-chart').hidden);
    const audit = await page.evaluate(() => {
      const shown = element => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
      const nameOf = element => (element.getAttribute('aria-label') || Array.from(element.labels || [], l => l.textContent).join(' ') ||
        element.textContent || element.title || '').trim();
      const unnamed = Array.from(document.querySelectorAll('button, input, select, textarea, a[href]'))
        .filter(element => shown(element) && nameOf(element) === '').map(element => element.outerHTML.slice(0, 80));
      const undescribed = Array.from(document.querySelectorAll('img')).filter(img => shown(img) && !img.alt)
        .map(img => img.outerHTML.slice(0, 80));
      const ids = Array.from(document.querySelectorAll('[id]'), element => element.id);
      const twice = ids.filter((id, n) => ids.indexOf(id) !== n);
      const focusable = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';
      const unreachable = Array.from(document.querySelectorAll('body *')).filter(element => {
        if (!shown(element)) return false;
        const style = getComputedStyle(element);
        const scrolls = (/(auto|scroll)/.test(style.overflowY) && element.scrollHeight > element.clientHeight + 1) ||
          (/(auto|scroll)/.test(style.overflowX) && element.scrollWidth > element.clientWidth + 1);
        return scrolls && !element.matches(focusable) && !element.querySelector(focusable);
      }).map(element => element.id || element.className);
      const ordered = Array.from(document.querySelectorAll('[tabindex]')).filter(element => element.tabIndex > 0).length;
      return { unnamed, undescribed, twice, unreachable, ordered, headings: document.querySelectorAll('h1').length,
        lang: document.documentElement.lang };
    });
    const where = `${options.viewport.width}x${options.viewport.height}`;
    check(audit.unnamed.length === 0, `${where}: every control has a name`, audit.unnamed.join('\n'));
    check(audit.undescribed.length === 0, `${where}: every image is described`, audit.undescribed.join('\n'));
    check(audit.twice.length === 0, `${where}: every id once`, audit.twice.join());
    check(audit.unreachable.length === 0, `${where}: every region that scrolls is reachable by the keyboard`,
      audit.unreachable.join());
    check(audit.ordered === 0 && audit.headings === 1 && audit.lang === 'en', `${where}: the tab order, the heading, the language`,
      JSON.stringify(audit));
    await context.close();
  }
  server.close();
}

// 8. The search and the build plan in the panel: a search typed into the
// form computes in the worker ("Computing..." meanwhile) and is the
// terminal's same command, its output, its CSV and its chart; a link's build
// plan is the terminal's, its drawing the terminal's SVG, shown at its own
// size and full window; an invalid combination gets the terminal's message,
// the field it names marked and focused.
{
  const server = await serveSite(site);
  const folder = fs.mkdtempSync(path.join(work, 'build-'));
  // The terminal build in a folder of its own, and the drawing it wrote.
  const inFolder = args => {
    const drawing = path.join(folder, 'box.svg');
    fs.rmSync(drawing, { force: true });
    const run = spawnSync(path.resolve(program), args, { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
    return { out: run.stdout, err: run.stderr, status: run.status, drawing: fs.existsSync(drawing) ? fs.readFileSync(drawing) : null };
  };
  const shownText = page => page.evaluate(() => ({ out: document.getElementById('output').textContent,
    err: document.getElementById('errors').hidden ? '' : document.getElementById('errors').textContent,
    outcome: document.getElementById('outcome').textContent, command: document.getElementById('command').textContent }));
  const { context, page } = await open(server.url);
  await screenRuns(page);
  await page.getByLabel('VB, total volume').fill('30:150');
  await page.locator('#driver > summary').click();
  for (const [label, value] of [['fs (Hz)', '30'], ['Qes', '0.45'], ['Qts', '0.4'], ['Vas (l, or 3.35ft3)', '95'], ['Re (Ω)', '6'],
    ['Sd (cm², or 51in2)', '350'], ['Xmax (mm, or 0.3in)', '6']]) await page.getByLabel(label, { exact: true }).fill(value);
  await page.locator('#box > summary').click();
  await page.getByLabel('Search, with a driver').selectOption('free');
  await page.getByLabel('Ripple ±R (dB)').fill('2');
  await page.getByLabel('Passband up to (Hz)').fill('150');
  await page.getByLabel('Longest port (cm, or in)').fill('40');
  await page.getByRole('button', { name: 'Compute' }).click();
  check(await page.locator('#computing').isVisible(), 'the search says that it computes');
  await page.waitForFunction(() => document.getElementById('outcome').textContent !== '', null, { timeout: 60000 });
  const search = ['--vb', '30:150', ...driver, '--align=free', '--ripple', '2', '--up-to', '150', '--max-port', '40'];
  const expected = terminal(search, { plot: true });
  let shown = await shownText(page);
  check(expected.status === 0 && shown.outcome === 'Computed.' && shown.out === expected.out.toString() && shown.err === '',
    'the search is the terminal\'s', differ(shown.out + shown.err, expected.out));
  check(shown.command === `dualreflex ${search.join(' ')}`, 'the search\'s command line, in the order of the help', shown.command);
  check(same(Buffer.from(await svgOf(page, 'chart')), expected.svg), 'the search\'s chart is the terminal\'s --plot');
  const [csv] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), page.locator('#csv').click()]);
  check(same(fs.readFileSync(await csv.path()), terminal([...search, '--format', 'csv']).out),
    'the search\'s CSV is the terminal\'s --format csv');
  // The build plan from a link, its drawing.
  const plan = ['--vb', '60', '--f1', '40', '--d', '5', '--build', '--wall', '19mm', '--inside', '30:?:25', '--brace', '5',
    '--vd', '1', '--drawing', 'box.svg'];
  await page.goto(`${server.url}?vb=60&f1=40&d=5&build=1&wall=19mm&brace=5&vd=1&inside=30:?:25&drawing=1`);
  await computed(page);
  const built = inFolder(plan);
  shown = await shownText(page);
  check(built.status === 0 && built.drawing && shown.out === built.out.toString() && shown.err === built.err.toString(),
    'the build plan is the terminal\'s', differ(shown.out + shown.err, Buffer.concat([built.out, built.err])));
  check(shown.command === "dualreflex --vb 60 --f1 40 --d 5 --build --wall 19mm --inside '30:?:25' --brace 5 --vd 1 --drawing box.svg",
    'the build plan\'s command line writes the drawing shown', shown.command);
  check(same(Buffer.from(await svgOf(page, 'box-drawing')), built.drawing), 'the drawing is the terminal\'s --drawing');
  const drawingBox = () => page.locator('#box-drawing img').evaluate(async img => {
    await img.decode().catch(() => {});
    const box = img.getBoundingClientRect();
    return { width: box.width, alt: img.alt, window: innerWidth };
  });
  check(await page.locator('#box-drawing').isVisible(), 'the drawing shown');
  let d = await drawingBox();
  check(d.width >= 960 && d.alt === 'The drawing: the box to cut', 'the drawing shown at its own size (its text 12 px), described',
    JSON.stringify(d));
  check(await page.locator('#readout').isHidden(), 'no readout offered for the drawing');
  await page.locator('#full').click();
  d = await drawingBox();
  check(d.width >= d.window - 60, 'full window, the drawing takes the window\'s width', JSON.stringify(d));
  await page.keyboard.press('Escape');
  // Invalid combinations: the terminal's message, the field marked.
  const invalid = () => page.evaluate(() => ({ marked: Array.from(document.querySelectorAll('#design [aria-invalid="true"]'),
    field => field.name).join(), focus: document.activeElement.name }));
  for (const { what, label, value, args, field } of [
    { what: 'two sizes of the box', label: 'or the outside', value: '40:?:30', field: 'inside',
      args: [...plan.slice(0, 11), '--outside', '40:?:30', ...plan.slice(11)] },
    { what: 'a ripple without a search', label: 'Ripple ±R (dB)', value: '2', field: 'ripple', args: [...plan, '--ripple', '2'] },
    { what: 'a build plan without VB', label: 'VB, total volume', value: '', field: 'vb', args: plan.slice(2) },
    { what: 'an F1 that is no number', label: 'F1, lower tuning (Hz)', value: 'abc', field: 'f1',
      args: [...plan.slice(0, 3), 'abc', ...plan.slice(4)] }]) {
    const before = await page.getByLabel(label).inputValue();
    const refused = inFolder(args);
    const verdict = `The options are wrong: ${refused.err.toString().split('\n')[0]}`;
    await page.getByLabel(label).fill(value);
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(v => document.getElementById('outcome').textContent === v, verdict).catch(() => {});
    shown = await shownText(page);
    check(refused.status === 2 && shown.outcome === verdict && shown.err === refused.err.toString() && shown.out === '',
      `${what}: the terminal's message`, `${shown.outcome}\n${refused.err}`);
    const marked = await invalid();
    check(marked.marked === field && marked.focus === field, `${what}: its field marked and focused`, JSON.stringify(marked));
    check(await page.locator('#box-drawing').isHidden(), `${what}: no drawing shown`);
    await page.getByLabel(label).fill(before);
  }
  await context.close();
  server.close();
}

// 9. The kept designs by the keyboard: a name changed, a design shown or
// hidden, the focus stays where it was (Tab goes on to the next control);
// a design removed leaves the focus on the one that takes its place. A
// name is text, never markup; a name emptied is the design's number. And
// where the browser keeps nothing (its storage turned off, or full), the
// page still computes and keeps designs for the visit, and says that they
// will not stay.
{
  const server = await serveSite(site);
  const { context, page } = await open(`${server.url}?vb=60&f1=40&d=5&${driverQuery}&po=6`);
  await computed(page);
  for (const vb of ['60', '40', '50']) {
    await page.getByLabel('VB, total volume').fill(vb);
    await page.getByRole('button', { name: 'Compute' }).click();
    await page.waitForFunction(v => new URLSearchParams(location.search).get('vb') === v && !document.getElementById('keep').disabled, vb);
    await page.locator('#keep').click();
  }
  await page.waitForFunction(() => document.querySelectorAll('#kept-list li').length === 3);
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.id);
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('dualreflex.project')).designs.map(d => [d.name, d.shown]));
  await page.getByLabel('The name of kept design 1').focus();
  await page.keyboard.press('End');
  await page.keyboard.type(' renamed');
  await page.keyboard.press('Tab');
  check(await focused() === 'Open Design 1 renamed', 'Tab from a name changed goes on to the next control', await focused());
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  check(await focused() === 'Show Design 1 renamed', 'Shift+Tab back to the design\'s switch', await focused());
  await page.keyboard.press('Space');
  check(await focused() === 'Show Design 1 renamed', 'a design hidden by the keyboard keeps the focus', await focused());
  check(JSON.stringify(await stored()) === JSON.stringify([['Design 1 renamed', false], ['Design 2', true], ['Design 3', true]]),
    'the name and the switch kept', JSON.stringify(await stored()));
  // Opened by the keyboard, a design is computed and the focus stays on it.
  await page.getByRole('button', { name: 'Open Design 2' }).focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('vb') === '40');
  await computed(page);
  check(await focused() === 'Open Design 2', 'a design opened by the keyboard keeps the focus', await focused());
  await page.getByRole('button', { name: 'Remove Design 2' }).focus();
  await page.keyboard.press('Enter');
  check(await focused() === 'Remove Design 3', 'a design removed leaves the focus on the next', await focused());
  await page.keyboard.press('Enter');
  check(await focused() === 'Remove Design 1 renamed', 'the last removed leaves it on the one before', await focused());
  // Names: markup stays text, in the list and the legend; emptied, the number.
  for (const [typed, name] of [['<img src=x onerror="window.injected = 1">', '<img src=x onerror="window.injected = 1">'],
    ['', 'Design 1'], ['  ', 'Design 1']]) {
    await page.getByLabel('The name of kept design 1').fill(typed);
    await page.getByLabel('The name of kept design 1').press('Enter');
    await page.getByLabel(`Show ${name}`).check();
    await waitUntil(page, async text => {
      const img = document.querySelector('#overlay-chart img');
      return img.src !== '' && new DOMParser().parseFromString(await (await fetch(img.src)).text(), 'image/svg+xml')
        .querySelector('title').textContent === 'The kept designs' && document.querySelector('#kept-list input:not([type])').value === text;
    }, name).catch(() => {});
    const shown = await page.evaluate(() => ({ name: document.querySelector('#kept-list input:not([type])').value,
      labels: Array.from(document.querySelectorAll('#kept-list [aria-label]'), e => e.getAttribute('aria-label')),
      injected: window.injected === 1 || document.querySelector('#kept-list img, #kept-list [onerror]') !== null }));
    check(!shown.injected && shown.name === name && shown.labels.includes(`Show ${name}`) && shown.labels.includes(`Remove ${name}`),
      `a name typed as ${JSON.stringify(typed)} is ${JSON.stringify(name)}, as text`, JSON.stringify(shown));
  }
  // A name of its own next to another design: the legend names both.
  await page.locator('#keep').click();
  await waitUntil(page, async () => {
    const img = document.querySelector('#overlay-chart img');
    return (await (await fetch(img.src)).text()).includes('<g class="legend">');
  }).catch(() => {});
  const svg = await svgOf(page, 'overlay-chart');
  check(JSON.stringify(legendOf(svg).map(e => e.name)) ===
    JSON.stringify(['Design 1', 'Design 2']), 'the legend names the designs', JSON.stringify(legendOf(svg)));
  // Thirty designs kept (a project imported): each its own stroke, colour
  // and dashes, its curve drawn as its legend shows it, the terminal's.
  const many = Array.from({ length: 30 }, (_, n) => ({ name: `Box ${n + 1}`, query: `vb=${30 + 2 * n}&f1=40&d=5&${driverQuery}&po=3`,
    shown: true }));
  page.once('dialog', dialog => dialog.accept());  // over the designs kept above
  await page.locator('#import').setInputFiles({ name: 'many.json', mimeType: 'application/json',
    buffer: Buffer.from(JSON.stringify({ dualreflex: 'project', version: 1, designs: many, drivers: [] })) });
  await waitUntil(page, async () => {
    const img = document.querySelector('#overlay-chart img');
    return img.src !== '' && (await (await fetch(img.src)).text()).split('<polyline class="spl"').length - 1 === 30;
  }, undefined, { timeout: 30000 }).catch(() => {});
  const manySvg = await svgOf(page, 'overlay-chart');
  const strokes = text => Array.from(text.matchAll(/ stroke="([^"]*)"(?: stroke-dasharray="([^"]*)")?/g), m => `${m[1]} ${m[2] || ''}`);
  const legendStrokes = strokes((manySvg.split('<g class="legend">')[1] || '').split('</g>')[0]);
  const splPanel = manySvg.split('<g class="panel" id="spl">')[1].split('<g class="panel"')[0];
  const curveStrokes = strokes(Array.from(splPanel.matchAll(/<polyline class="spl"[^>]*>/g), m => m[0]).join(''));
  const splValues = drawnValues(manySvg, 'spl');
  const expectedSpl = n => JSON.parse(terminal(['--vb', String(30 + 2 * n), '--f1', '40', '--d', '5', ...driver, '--per-octave', '3',
    '--response', '--format', 'json']).out.toString()).response.map(r => r.SPL);
  check(legendStrokes.length === 30 && new Set(legendStrokes).size === 30 && JSON.stringify(curveStrokes) === JSON.stringify(legendStrokes),
    'thirty kept designs: each its own stroke, the legend\'s', JSON.stringify({ legendStrokes, curveStrokes }));
  check(splValues.lines.length === 30 && [0, 9, 29].every(n => sameCurve(splValues.lines[n].values, expectedSpl(n), splValues.tolerance)),
    'thirty kept designs: their curves the terminal\'s');
  await context.close();
  // No storage: turned off (as private windows may), or full.
  for (const [what, prepare] of [
    ['storage turned off', () => Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The storage is turned off.', 'SecurityError'); } })],
    ['storage full', () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'dualreflex.project') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    }]]) {
    const own = await open(null);
    await own.page.addInitScript(prepare);
    await own.page.goto(`${server.url}?vb=60&f1=40&d=5&${driverQuery}&po=6`);
    await computed(own.page);
    const expected = terminal(['--vb', '60', '--f1', '40', '--d', '5', ...driver, '--per-octave', '6']);
    check(await own.page.locator('#output').textContent() === expected.out.toString(), `${what}: the design computed`);
    await own.page.locator('#keep').click();
    await own.page.waitForFunction(() => !document.getElementById('overlay-chart').hidden).catch(() => {});
    const says = await own.page.locator('#project').textContent();
    check(await own.page.locator('#kept-list li').count() === 1 && await own.page.locator('#overlay-chart').isVisible(),
      `${what}: the design kept for the visit and drawn`);
    check(says === 'This browser does not keep the designs (its storage is full or turned off): export the project to keep them.',
      `${what}: the page says that they will not stay`, says);
    await own.context.close();
  }
  server.close();
}

await browser.close();
fs.rmSync(work, { recursive: true, force: true });
finish('all workbench checks passed');
