// The builder's panel in the system's headless Chromium, against the terminal
// build run with the same options: links that open a design, the panel's CSV
// and JSON downloads and its SVG charts byte for byte, its text results and
// messages, the back button through the designs computed, a design typed into
// the form, the labels, the panel on a phone, and the screen's dialogue still
// right around a design of the panel.
//
//   node web_panel.mjs SITE_DIR PROGRAM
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

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
const differ = (a, b) => `got:\n${Buffer.from(a).toString()}\nexpected:\n${Buffer.from(b).toString()}`;

// The terminal build run with `args`: its standard output and error, exit
// status, and the SVG of --plot=FILE when asked for.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dualreflex-web-panel-'));
function terminal(args, { plot = false } = {}) {
  const file = path.join(work, 'chart.svg');
  fs.rmSync(file, { force: true });
  const run = spawnSync(program, plot ? [...args, `--plot=${file}`] : args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return { out: run.stdout, err: run.stderr, status: run.status, svg: plot ? fs.readFileSync(file) : null };
}

const server = await serveSite(site);
const { url } = server;
const browser = await chromium.launch({ executablePath: browserPath });

async function open(query = '', options = { viewport: { width: 1280, height: 800 } }) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  page.on('pageerror', error => fail(`error on the page: ${error}`));
  await page.goto(`${url}${query}`);
  return { context, page };
}
// Waits until the panel has computed (its outcome said) and the screen runs.
async function computed(page) {
  await page.waitForFunction(() => document.getElementById('outcome').textContent !== '' &&
    document.querySelectorAll('#screen .inverted').length > 0);
}
const panelText = page => page.evaluate(() => ({
  out: document.getElementById('output').hidden ? '' : document.getElementById('output').textContent,
  err: document.getElementById('errors').hidden ? '' : document.getElementById('errors').textContent,
  outcome: document.getElementById('outcome').textContent,
}));
async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator(button).click()]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}
// The bytes of the chart the panel shows.
const shownChart = page => page.evaluate(async () => {
  const figure = document.getElementById('chart');
  if (figure.hidden) return null;
  const response = await fetch(figure.querySelector('img').src);
  return Array.from(new Uint8Array(await response.arrayBuffer()));
});

const driver = ['--fs', '30', '--qes', '0.45', '--qts', '0.4', '--vas', '95', '--re', '6', '--sd', '350', '--xmax', '6'];
const driverQuery = 'fs=30&qes=0.45&qts=0.4&vas=95&re=6&sd=350&xmax=6';

// 1. A link opens its design: the panel's CSV and JSON downloads are the
// terminal build's --format csv and --format json bytes, and what it shows is
// the terminal's output and messages for the link's format.
{
  const cases = [
    { query: '?vb=60&f1=40&d=5&k=mixed&format=csv', args: ['--vb', '60', '--f1', '40', '--d', '5', '--end-correction', 'mixed'],
      format: 'csv' },
    { query: '?units=imperial&name=Den%20%C3%A9t%C3%A9&vb=2&f1=30&slot=4x2.5&t=25', format: 'text',
      args: ['--imperial', '--vb', '2', '--f1', '30', '--name', 'Den été', '--temperature', '25', '--slot', '4x2.5'] },
    { query: `?vb=60&f1=40&d=5&${driverQuery}&power=1&format=json`, format: 'json',
      args: ['--vb', '60', '--f1', '40', '--d', '5', ...driver, '--power', '1'] },
    { query: '?vb=60&f1=4&d=15&k=0.8&format=table', format: 'table',
      args: ['--vb', '60', '--f1', '4', '--d', '15', '--end-correction', '0.8'] },
    { query: '?vb=40:80:20&f1=35:45:5&d=5', format: 'text', args: ['--vb', '40:80:20', '--f1', '35:45:5', '--d', '5'] },
  ];
  for (const { query, args, format } of cases) {
    const { context, page } = await open(query);
    await computed(page);
    const shown = await panelText(page);
    const expected = terminal(format === 'text' ? args : [...args, '--format', format]);
    check(shown.out === expected.out.toString() && shown.err === expected.err.toString(),
      `${query}: the panel shows the terminal's output and messages`,
      differ(shown.out + shown.err, Buffer.concat([expected.out, expected.err])));
    for (const type of ['csv', 'json']) {
      const file = await downloaded(page, `#${type}`);
      const bytes = terminal([...args, '--format', type]).out;
      check(file.name === `dualreflex.${type}`, `${query}: the ${type} file's name`, file.name);
      check(same(file.bytes, bytes), `${query}: the ${type} download is the terminal's --format ${type}`,
        differ(file.bytes, bytes));
    }
    await context.close();
  }
}

// Every field of the form gives its option under the name of the module's
// own option table, in the order of the command line's help.
{
  const query = '?units=imperial&vb=2&f1=30&d=3&name=All&k=free&t=20&slot=4x2&fs=30&qes=0.45&qms=4&qts=0.4' +
    '&vas=95&re=6&le=0.5&sd=350&xmax=6&voltage=4&power=2&ql=7&qp=50&freq=20:200&po=6&response=1&format=csv';
  const args = ['--imperial', '--vb', '2', '--f1', '30', '--d', '3', '--name', 'All', '--end-correction', 'free',
    '--temperature', '20', '--slot', '4x2', '--fs', '30', '--qes', '0.45', '--qms', '4', '--qts', '0.4', '--vas', '95',
    '--re', '6', '--le', '0.5', '--sd', '350', '--xmax', '6', '--voltage', '4', '--power', '2', '--ql', '7',
    '--qp', '50', '--freq', '20:200', '--per-octave', '6', '--response', '--format', 'csv'];
  const { context, page } = await open(query);
  await page.waitForFunction(() => document.getElementById('outcome').textContent !== '');
  const command = await page.locator('#command').textContent();
  check(command === `dualreflex ${args.join(' ')}`, 'every field: the options in the order of the help', command);
  const shown = await panelText(page);
  const expected = terminal(args);
  check(shown.out === expected.out.toString() && shown.err === expected.err.toString(),
    'every field: the panel shows the terminal\'s output and messages',
    differ(shown.out + shown.err, Buffer.concat([expected.out, expected.err])));
  await context.close();
}

// 2. The charts: a sweep of one quantity gets the command line's SVG of LVD,
// a driver's response its four panels; a design of no sweep gets none.
{
  const cases = [
    { query: '?vb=40:80:10&f1=40&d=5', args: ['--vb', '40:80:10', '--f1', '40', '--d', '5'], title: 'LVD' },
    { query: '?vb=60&f1=40&slot=4:8:1x3', args: ['--vb', '60', '--f1', '40', '--slot', '4:8:1x3'], title: 'LVD' },
    { query: `?vb=60&f1=40&d=5&${driverQuery}&response=1&freq=20:200&po=6`, title: 'DOUBLE-CHAMBER REFLEX DESIGN',
      args: ['--vb', '60', '--f1', '40', '--d', '5', ...driver, '--freq', '20:200', '--per-octave', '6', '--response'] },
    { query: '?vb=60&f1=40&d=5', args: null },
  ];
  for (const { query, args, title } of cases) {
    const { context, page } = await open(query);
    await computed(page);
    const svg = await shownChart(page);
    if (!args) {
      check(svg === null, `${query}: no chart without a sweep`);
    } else {
      const expected = terminal(args, { plot: true });
      check(svg && same(svg, expected.svg), `${query}: the chart is the terminal's --plot SVG`,
        svg ? differ(svg, expected.svg) : 'no chart');
      check(expected.svg.toString().startsWith('<?xml'), `${query}: the terminal wrote an SVG`);
      const alt = await page.locator('#chart img').getAttribute('alt');
      check(alt.includes(title), `${query}: the chart's text alternative`, alt);
      const shown = await page.locator('#chart img').evaluate(img => img.complete && img.naturalWidth > 0);
      check(shown, `${query}: the chart is drawn`);
    }
    await context.close();
  }
}

// 3. Usage errors and failed designs: the command line's standard error and
// its verdict, no results.
{
  const cases = [
    { query: '?vb=60&f1=40&d=5&slot=10x5', args: ['--vb', '60', '--f1', '40', '--d', '5', '--slot', '10x5'], says: 'options are wrong' },
    { query: '?vb=abc&f1=40&d=5', args: ['--vb', 'abc', '--f1', '40', '--d', '5'], says: 'options are wrong' },
    { query: `?vb=60&f1=40&d=5&fs=30&response=1`, args: ['--vb', '60', '--f1', '40', '--d', '5', '--fs', '30', '--response'],
      says: 'options are wrong' },
    { query: '?f1=40&d=5', args: ['--f1', '40', '--d', '5'], says: 'options are wrong' },
  ];
  for (const { query, args, says } of cases) {
    const { context, page } = await open(query);
    await computed(page);
    const shown = await panelText(page);
    const expected = terminal(args);
    check(expected.status === 2, `${query}: a usage error for the terminal`, String(expected.status));
    check(shown.err === expected.err.toString() && shown.out === '', `${query}: the panel shows the terminal's message`,
      differ(shown.err, expected.err));
    check(shown.outcome.includes(says) && shown.outcome.includes(expected.err.toString().split('\n')[0]),
      `${query}: the verdict says what went wrong`, shown.outcome);
    check(await page.locator('#errors').evaluate(e => getComputedStyle(e).display !== 'none'), `${query}: the message shows`);
    await context.close();
  }
}

// Designs that fail: each design's run-time error is caught where the
// command line catches it, and a sweep goes on past it to the designs after,
// as in the terminal.
{
  const cases = [
    { query: '?vb=0&f1=40&d=5', args: ['--vb', '0', '--f1', '40', '--d', '5'] },
    { query: '?vb=0:40:20&f1=40&d=5&format=csv', args: ['--vb', '0:40:20', '--f1', '40', '--d', '5', '--format', 'csv'] },
  ];
  for (const { query, args } of cases) {
    const { context, page } = await open(query);
    await computed(page);
    const shown = await panelText(page);
    const expected = terminal(args);
    check(expected.status === 1, `${query}: a failed design for the terminal`, String(expected.status));
    check(shown.out === expected.out.toString() && shown.err === expected.err.toString(),
      `${query}: the panel shows the terminal's output and messages`,
      differ(shown.out + shown.err, Buffer.concat([expected.out, expected.err])));
    await context.close();
  }
}

// 4. A design typed into the form: Enter computes it and puts it in the
// address; another, and the back button steps back to the first (its
// fields, its results, its address), forward to the second again.
{
  const { context, page } = await open();
  await page.waitForFunction(() => document.querySelectorAll('#screen .inverted').length > 0);
  check(await page.locator('#panel').evaluate(p => p.open), 'the panel is open beside the screen on a wide window');
  await page.getByLabel('VB, total volume').fill('60');
  await page.getByLabel('F1, lower tuning (Hz)').fill('40');
  await page.getByLabel('D, port diameter').fill('5');
  await page.getByLabel('End correction').fill('mixed');
  await page.getByLabel('End correction').press('Enter');
  await page.waitForFunction(() => document.getElementById('outcome').textContent !== '');
  const first = await panelText(page);
  const firstExpected = terminal(['--vb', '60', '--f1', '40', '--d', '5', '--end-correction', 'mixed']);
  check(first.out === firstExpected.out.toString(), 'the typed design computed', differ(first.out, firstExpected.out));
  check(new URL(page.url()).search === '?vb=60&f1=40&d=5&k=mixed', 'the address holds the form', page.url());
  await page.getByLabel('imperial').check();
  await page.getByLabel('VB, total volume').fill('2');
  await page.getByRole('button', { name: 'Compute' }).click();
  await page.waitForFunction(text => document.getElementById('output').textContent !== text, first.out);
  const second = await panelText(page);
  const secondExpected = terminal(['--imperial', '--vb', '2', '--f1', '40', '--d', '5', '--end-correction', 'mixed']);
  check(second.out === secondExpected.out.toString(), 'the second design computed', differ(second.out, secondExpected.out));
  check(new URL(page.url()).search === '?units=imperial&vb=2&f1=40&d=5&k=mixed', 'the address holds the second', page.url());
  await page.goBack();
  await page.waitForFunction(text => document.getElementById('output').textContent === text, first.out)
    .catch(() => fail('back: the first design\'s results', ''));
  check(new URL(page.url()).search === '?vb=60&f1=40&d=5&k=mixed', 'back: the first design\'s address', page.url());
  check(await page.getByLabel('VB, total volume').inputValue() === '60' && await page.getByLabel('metric').isChecked(),
    'back: the first design\'s fields');
  await page.goForward();
  await page.waitForFunction(text => document.getElementById('output').textContent === text, second.out)
    .catch(() => fail('forward: the second design\'s results', ''));
  check(await page.getByLabel('VB, total volume').inputValue() === '2' && await page.getByLabel('imperial').isChecked(),
    'forward: the second design\'s fields');
  // Every field of the form has a label, and Tab reaches each from the one before.
  const unlabelled = await page.evaluate(() => Array.from(document.querySelectorAll('#design input, #design select'))
    .filter(field => field.labels.length === 0).map(field => field.name));
  check(unlabelled.length === 0, 'every field of the panel is labelled', unlabelled.join());
  await page.locator('#driver > summary').click();
  await page.getByLabel('Name').focus();
  const reached = [];
  for (let n = 0; n < 40; n += 1) {
    reached.push(await page.evaluate(() => document.activeElement.name || document.activeElement.textContent));
    await page.keyboard.press('Tab');
  }
  for (const name of ['vb', 'f1', 'd', 'slot', 'k', 't', 'format', 'fs', 'xmax', 'power', 'response', 'Compute']) {
    check(reached.includes(name), `Tab reaches ${name}`, reached.join());
  }
  check(await page.locator('#outcome').getAttribute('role') === 'status', 'the verdict is a status for screen readers');
  await context.close();
}

// 5. The screen's program runs on around the panel: a design computed while
// the dialogue waits for keys leaves the dialogue and its report as they are.
{
  const { context, page } = await open('?vb=40:80:10&f1=40&d=5');
  await computed(page);
  const steps = [['SELECTION (1 - 2) >?', '1'], ['METRIC SYSTEM (Y)?', 'Y'], ['ENTER SYSTEM NAME?', 'TEST'],
    ['ENTER TOTAL VOLUME, VB?', '60'], ['ENTER F1 IN HZ?', '40'], ['ENTER PORT DIAMETER, D?', '5'],
    ['LINE PRINT OUTPUT (Y)?', 'Y']];
  const promptOf = () => page.evaluate(() => {
    const line = Array.from(document.querySelectorAll('#screen > .line')).find(l => l.querySelector('.inverted'));
    return line ? line.textContent.trimEnd() : '';
  });
  for (const [n, [prompt, answer]] of steps.entries()) {
    await page.waitForFunction(p => Array.from(document.querySelectorAll('#screen > .line'))
      .some(l => l.querySelector('.inverted') && l.textContent.startsWith(p)), prompt)
      .catch(() => fail(`never came: ${prompt}`));
    if (n === 3) {
      // Half-way through the dialogue, a design of the panel, with its chart.
      await page.getByLabel('F1, lower tuning (Hz)').fill('45');
      await page.getByRole('button', { name: 'Compute' }).click();
      await page.waitForFunction(() => new URLSearchParams(location.search).get('f1') === '45');
      const expected = terminal(['--vb', '40:80:10', '--f1', '45', '--d', '5'], { plot: true });
      check((await panelText(page)).out === expected.out.toString() && same(await shownChart(page), expected.svg),
        'a design of the panel while the dialogue waits');
      await page.locator('#screen').click();
      check((await promptOf()).startsWith(prompt), 'the dialogue waits where it was', await promptOf());
    }
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  const report = spawnSync(program, ['--vb', '60', '--f1', '40', '--d', '5', '--name', 'TEST', '--report', '-']).stdout;
  await page.waitForFunction(() => document.querySelectorAll('#paper .sheet').length === 1)
    .catch(() => fail('the report never reached the paper'));
  const paper = await page.evaluate(() => document.querySelector('#paper .report').textContent);
  check(paper === report.toString('latin1'), 'the screen\'s report is the terminal\'s', paper);
  await context.close();
}

// 6. A phone: the panel below the screen and the paper, closed until asked
// for (or a link opens a design), inside the window; the page still does
// not scroll.
{
  const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
  const boxes = page => page.evaluate(() => {
    const box = id => document.getElementById(id).getBoundingClientRect();
    return { panel: box('panel'), screen: box('screen-box'), paper: box('paper'), height: innerHeight, width: innerWidth,
      open: document.getElementById('panel').open,
      scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth };
  });
  const small = { viewport: { width: 320, height: 480 }, isMobile: true, hasTouch: true };
  for (const [query, opened, device] of [['', false, phone], ['?vb=60&f1=40&d=5&format=csv', true, phone],
    ['?vb=60&f1=40&d=5', true, small]]) {
    const { context, page } = await open(query, device);
    await page.waitForFunction(() => document.querySelectorAll('#screen .inverted').length > 0);
    if (query) await computed(page);
    const b = await boxes(page);
    check(b.open === opened, `a phone${query}: the panel ${opened ? 'open' : 'closed'}`);
    check(b.panel.top >= b.screen.bottom - 0.5 && b.panel.top >= b.paper.bottom - 0.5 && b.panel.bottom <= b.height + 0.5 &&
      b.panel.left >= -0.5 && b.panel.right <= b.width + 0.5, `a phone${query}: the panel below the screen, in the window`,
    JSON.stringify(b));
    check(!b.scrolls, `a phone${query}: the page does not scroll`, JSON.stringify(b));
    check(b.screen.bottom - b.screen.top >= 5 * 15, `a phone${query}: five lines of the screen in view`, JSON.stringify(b));
    if (query) {
      await page.locator('#output').scrollIntoViewIfNeeded();
      check(await page.locator('#outcome').isVisible() && await page.locator('#output').isVisible(),
        `a phone${query}: the results can be seen`);
    } else {
      await page.locator('#panel > summary').tap();
      check(await page.locator('#panel').evaluate(p => p.open) && await page.getByLabel('VB, total volume').isVisible(),
        'a phone: a tap opens the panel');
    }
    await context.close();
  }
}

// The command line's files in the page, its argument vectors given to a fresh
// module straight: what it writes (-o, --report, --plot=FILE) is taken back
// by name and must be the terminal's file, run in a folder of the files
// `given` to both alone; outputs that name one file are the terminal's usage
// error; a file to read (--batch FILE, --driver FILE) is one that is not
// there, not the end of the module.
{
  const sweep = ['--vb', '40:80:10', '--f1', '40', '--d', '5'];
  const design = ['--vb', '60', '--f1', '40', '--d', '5'];
  // A name in /tmp that no other run takes.
  const inTmp = path.basename(work);
  const cases = [
    { args: [...design, '-o', 'out.txt', '--report', 'report.prn'], files: ['out.txt', 'report.prn'] },
    { args: [...sweep, '--plot=chart.svg', '-o', 'out.csv', '--format', 'csv'], files: ['chart.svg', 'out.csv'] },
    { args: [...design, '--report', 'x', '-o', 'x'], files: ['x'] },
    { args: [...sweep, '--plot=x', '-o', 'x'], files: ['x'] },
    { args: [...sweep, '--plot=x', '--report', 'x'], files: ['x'] },
    { args: ['--batch', 'designs.csv'], files: [] },
    { args: ['--batch', 'designs.csv', '-o', 'out.txt'], files: ['out.txt'] },
    { args: [...design, '--driver', 'driver.txt'], files: [] },
    { args: [...design, '--driver', 'driver.txt', '--response'], files: [] },
    { args: ['--batch', '-', '--format', 'json'], files: [] },
    // A folder that is not there; the folder itself and /tmp are.
    { args: [...design, '-o', 'nodir/x'], files: ['nodir/x'] },
    { args: [...sweep, '--plot=nodir/chart.svg'], files: ['nodir/chart.svg'] },
    { args: [...design, '--report', 'no/dir/report.prn', '-o', 'out.txt'], files: ['no/dir/report.prn', 'out.txt'] },
    { args: [...design, '-o', './out.txt'], files: ['./out.txt'] },
    // Its folders walked as a disk walks them: "." and ".." within the
    // folders that are there; /tmp the system's, a file of a name of its own.
    { args: [...design, '-o', '././out.txt'], files: ['././out.txt'] },
    { args: [...design, '-o', './/./out.txt'], files: ['.//./out.txt'] },
    { args: [...design, '-o', 'nodir/../out.txt'], files: ['nodir/../out.txt'] },
    { args: [...design, '-o', `/tmp/./${inTmp}.txt`], files: [`/tmp/./${inTmp}.txt`] },
    { args: [...sweep, `--plot=/./tmp/${inTmp}.svg`], files: [`/./tmp/${inTmp}.svg`] },
    { args: [...design, '--report', `/tmp/../tmp/${inTmp}.prn`], files: [`/tmp/../tmp/${inTmp}.prn`] },
    { args: [...design, '-o', `/tmp/${inTmp}-none/../x`], files: [`/tmp/${inTmp}-none/../x`] },
    { args: [...design, '-o', '/tmp/./'], files: [] },
    { args: [...design, '-o', '/tmp/../tmp'], files: [] },
    // A folder's own name is no file to write or read, as on a disk.
    { args: [...design, '-o', '.'], files: [] },
    { args: [...design, '-o', '/tmp/'], files: [] },
    { args: [...design, '--report', '//tmp', '-o', 'out.txt'], files: ['out.txt'] },
    { args: [...sweep, '--plot=./'], files: [] },
    { args: [...design, '--build', '--drawing', '..'], files: [] },
    { args: [...design, '--driver', '.'], files: [] },
    { args: ['--batch', '/tmp'], files: [] },
    // A path on through a file is no folder's, as on a disk.
    { args: [...design, '--driver', 'driver.txt/'], files: [], given: { 'driver.txt': 'fs = 30\n' } },
    { args: [...design, '--driver', './driver.txt/x'], files: [], given: { 'driver.txt': 'fs = 30\n' } },
    { args: [...design, '-o', 'driver.txt/out.txt'], files: ['driver.txt/out.txt'], given: { 'driver.txt': 'fs = 30\n' } },
    { args: [...design, '-o', 'nodir/driver.txt/out.txt'], files: [], given: { 'driver.txt': 'fs = 30\n' } },
    // An option of a character beyond ASCII is named whole.
    { args: ['-é'], files: [] },
    { args: [...design, '-éa'], files: [] },
    // The command line's messages as the terminal's: a letter that is no
    // ASCII, characters that reorder the text, a sweep's warnings by kind,
    // options that need --print or a driver; the side-by-side table.
    { args: ['-\u00e9'], files: [] },
    { args: ['--imperial', '-\u00e9x'], files: [] },
    { args: ['--vb', '6\u202e0\u200b', '--f1', '40', '--d', '5'], files: [] },
    { args: ['--vb', '1:300:1', '--f1', '40', '--d', '1:2:1', '-o', 'out.csv'], files: ['out.csv'] },
    { args: [...design, '--paper', 'x'], files: [] },
    { args: [...design, '--voltage', '10', '--ql', '3'], files: [] },
    { args: [...sweep, '--format', 'table'], files: [] },
    // The text charts on standard output as a terminal of a UTF-8 locale
    // draws them (the page shows the output as UTF-8): a sweep's, a
    // response's, the search's.
    { args: [...sweep, '--plot'], files: [], utf8: true },
    { args: [...design, ...driver, '--response', '--per-octave', '6', '--plot'], files: [], utf8: true },
    { args: [...driver, '--align', '--plot'], files: [], utf8: true },
  ];
  const { context, page } = await open();
  await page.waitForFunction(() => typeof createDualreflex === 'function');
  const results = await page.evaluate(async cases => {
    const results = [];
    for (const { args, files, given = {} } of cases) {
      const module = await createDualreflex({ page: {} });
      const withText = (text, call) => {
        const size = module.lengthBytesUTF8(text) + 1;
        const at = module._malloc(size);
        module.stringToUTF8(text, at, size);
        try {
          return call(at);
        } finally {
          module._free(at);
        }
      };
      const kept = which => Array.from(module.HEAPU8.slice(module._dualreflex_kept(which),
        module._dualreflex_kept(which) + module._dualreflex_kept_size(which)));
      for (const [file, text] of Object.entries(given)) {
        withText(file, at => withText(text, bytes => module._dualreflex_give_file(at, bytes, module.lengthBytesUTF8(text))));
      }
      try {
        const status = withText(args.map(arg => `${arg}\0`).join(''), at => module._dualreflex_command(at, args.length));
        const result = { status, out: kept(0), err: kept(1), files: {} };
        for (const file of files) {
          result.files[file] = withText(file, at => module._dualreflex_take_file(at)) >= 0 ? kept(2) : null;
        }
        results.push(result);
      } catch (error) {
        results.push({ thrown: String(error) });
      }
    }
    return results;
  }, cases);
  for (const [n, { args, files, utf8, given = {} }] of cases.entries()) {
    const folder = fs.mkdtempSync(path.join(work, 'files-'));
    for (const [file, text] of Object.entries(given)) fs.writeFileSync(path.join(folder, file), text);
    const env = utf8 ? { ...process.env, LC_ALL: 'C.UTF-8' } : process.env;
    const run = spawnSync(path.resolve(program), args, { cwd: folder, env, stdio: ['ignore', 'pipe', 'pipe'] });
    const got = results[n];
    const what = args.join(' ');
    if (got.thrown) {
      fail(`${what}: the module threw`, got.thrown);
      continue;
    }
    check(got.status === run.status && same(got.out, run.stdout) && same(got.err, run.stderr),
      `${what}: the page's status, output and messages are the terminal's`,
      `status ${got.status}, expected ${run.status}\n${differ(Buffer.concat([Buffer.from(got.out), Buffer.from(got.err)]),
        Buffer.concat([run.stdout, run.stderr]))}`);
    for (const file of files) {
      const written = path.isAbsolute(file) ? file : path.join(folder, file);
      const expected = fs.existsSync(written) ? fs.readFileSync(written) : null;
      if (path.isAbsolute(file)) fs.rmSync(written, { force: true });
      const taken = got.files[file];
      check(expected === null ? taken === null : taken !== null && same(taken, expected),
        `${what}: the page's ${file} is the terminal's`,
        `${taken === null ? 'none' : Buffer.from(taken).toString()}\nexpected:\n${expected === null ? 'none' : expected}`);
    }
  }
  await context.close();
}

// A design's run-time error passes the functions between it and its catch
// without their destructors: after a first long run of failed designs and a
// second (the output of one and the buffers of the next side by side), three
// more must leave the module's memory as it was.
{
  const { context, page } = await open();
  await page.waitForFunction(() => typeof createDualreflex === 'function');
  const sizes = await page.evaluate(async () => {
    const module = await createDualreflex({ page: {} });
    const args = ['--vb', '0', '--f1', '40:1000:0.01', '--d', '5', '--format', 'csv'];
    const packed = args.join('\0') + '\0';
    const run = () => {
      const size = module.lengthBytesUTF8(packed) + 1;
      const at = module._malloc(size);
      module.stringToUTF8(packed, at, size);
      const status = module._dualreflex_command(at, args.length);
      module._free(at);
      return [status, module.HEAPU8.length];
    };
    return [run(), run(), run(), run(), run()];
  });
  check(sizes.every(([status]) => status === 1), 'a sweep of failed designs fails', JSON.stringify(sizes));
  check(sizes.slice(2).every(([, size]) => size === sizes[1][1]), '96,001 failed designs a run, five times, leak nothing that adds up',
    JSON.stringify(sizes));
  await context.close();
}

// The module's memory used up (the most that it can grow to, all but a
// little taken first): the command says that memory ran out, keeps the
// output written before it (the terminal's first bytes), and does not end
// the module; given the room, the same command is the terminal's.
{
  const args = ['--vb', '40:80:0.0005', '--f1', '40', '--d', '5', '--format', 'csv'];
  const expected = spawnSync(program, args, { stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30 });
  const { context, page } = await open();
  await page.waitForFunction(() => typeof createDualreflex === 'function');
  const runs = [];
  for (const room of [0, 1, 2, 64]) {
    runs.push(await page.evaluate(async ([args, room]) => {
      const module = await createDualreflex({ page: {} });
      const taken = [];
      for (let size = 64 << 20; size >= 1 << 16;) {
        const at = module._malloc(size);
        if (at) taken.push([at, size]);
        else size /= 2;
      }
      for (let given = 0; given < room << 20;) {
        const [at, size] = taken.pop();
        module._free(at);
        given += size;
      }
      const packed = args.map(arg => `${arg}\0`).join('');
      const at = module._malloc(packed.length + 1);
      module.stringToUTF8(packed, at, packed.length + 1);
      // (Its bytes as text: the CSV is ASCII.)
      const kept = which => new TextDecoder().decode(module.HEAPU8.subarray(module._dualreflex_kept(which),
        module._dualreflex_kept(which) + module._dualreflex_kept_size(which)));
      try {
        const status = module._dualreflex_command(at, args.length);
        return { room, status, out: kept(0), err: kept(1) };
      } catch (error) {
        return { room, thrown: String(error) };
      }
    }, [args, room]));
  }
  const said = ['dualreflex: out of memory\n', 'dualreflex: write error: Out of memory\n'];
  for (const run of runs.slice(0, -1)) {
    check(run.thrown === undefined && run.status === 1 && said.includes(run.err), `${run.room} MB left: memory ran out, and it says so`,
      JSON.stringify({ ...run, out: run.out && run.out.length }));
    check(run.out !== undefined && expected.stdout.toString().startsWith(run.out),
      `${run.room} MB left: the output before it is the terminal's`);
  }
  check(runs.some(run => run.err === said[1] && run.out.length > 0), 'a result that outgrew the memory keeps its first rows',
    JSON.stringify(runs.map(run => [run.room, run.err, run.out && run.out.length])));
  const roomy = runs.at(-1);
  check(roomy.status === 0 && roomy.out === expected.stdout.toString() && roomy.err === '', 'with room, the terminal\'s result',
    JSON.stringify({ ...roomy, out: roomy.out && roomy.out.length }));
  await context.close();
}

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
finish('all panel checks passed');
