// The page around the program in the system's headless Chromium: the layout
// at every window size, the glyph size under zoom, text size and on a phone,
// a phone's soft keyboard and key strip, what a screen reader gets, the
// sound's first tap and mute switch, the offline app and the reports kept
// across reloads.
//
//   node web_app.mjs SITE_DIR PROGRAM
//
// SITE_DIR is the built page (make web), PROGRAM the terminal build, whose
// --report gives the bytes it sends to the printer. Exits 77 (skipped) when
// no Chromium is installed, except in CI.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

import { check, chromiumOrSkip, fail, finish } from './checks.mjs';
import { serveSite } from './static_site.mjs';

const [site, program] = process.argv.slice(2);
const browserPath = chromiumOrSkip();


const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dualreflex-web-app-'));
function terminalReport(...options) {
  const file = path.join(work, 'report.prn');
  execFileSync(program, [...options, '--name', 'TEST', '--report', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(file).toString('latin1');
}
const metricReport = terminalReport('--vb', '60', '--f1', '40', '--d', '5');
const imperialReport = terminalReport('--vb', '2', '--f1', '30', '--d', '3', '--imperial');

const server = await serveSite(site);
const { url } = server;
const browser = await chromium.launch({ executablePath: browserPath });

async function open(options = {}, at = url) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  page.on('pageerror', error => fail(`error on the page: ${error}`));
  if (at) await page.goto(at);
  return { context, page };
}

// The text of the input cursor's line, and of every screen line.
const promptOf = page => page.evaluate(() => {
  const line = Array.from(document.querySelectorAll('#screen > .line')).find(l => l.querySelector('.inverted'));
  return line ? line.textContent.trimEnd() : null;
});
const screenText = page => page.evaluate(() =>
  Array.from(document.querySelectorAll('#screen > .line'), line => line.textContent.trimEnd()).join('\n'));
async function waitFor(page, what, predicate) {
  for (let i = 0; i < 100; i += 1) {
    if (await predicate()) return true;
    await page.waitForTimeout(50);
  }
  fail(`never came: ${what}`, await screenText(page));
  return false;
}
const waitForPrompt = (page, prompt) =>
  waitFor(page, `the prompt ${prompt}`, async () => ((await promptOf(page)) || '').startsWith(prompt));
// Answers each prompt in turn, as typed keys.
async function dialogue(page, steps) {
  for (const [prompt, answer] of steps) {
    if (!(await waitForPrompt(page, prompt))) return;
    if (answer) await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
}
const metricDesign = [['SELECTION (1 - 2) >?', '1'], ['METRIC SYSTEM (Y)?', 'Y'], ['ENTER SYSTEM NAME?', 'TEST'],
  ['ENTER TOTAL VOLUME, VB?', '60'], ['ENTER F1 IN HZ?', '40'], ['ENTER PORT DIAMETER, D?', '5'],
  ['LINE PRINT OUTPUT (Y)?', 'Y'], ['ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?', '']];
const imperialDesign = [['SELECTION (1 - 2) >?', '1'], ['METRIC SYSTEM (Y)?', 'N'], ['ENTER SYSTEM NAME?', 'TEST'],
  ['ENTER TOTAL VOLUME, VB?', '2'], ['ENTER F1 IN HZ?', '30'], ['ENTER PORT DIAMETER, D?', '3'],
  ['LINE PRINT OUTPUT (Y)?', 'Y'], ['ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?', '']];
const paperText = page => page.evaluate(() =>
  Array.from(document.querySelectorAll('#paper .report'), report => report.textContent).join(''));

// Where the page's parts are, in CSS px, and the sizes of its glyphs.
const geometry = page => page.evaluate(() => {
  const box = element => {
    if (!element || element.offsetParent === null) return null;
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const paper = document.getElementById('paper');
  const sheets = paper.querySelectorAll('.sheet');
  const newest = sheets[sheets.length - 1];
  return {
    window: { width: innerWidth, height: innerHeight },
    controls: Object.fromEntries(['status', 'restart', 'mute', 'print', 'save', 'clear', 'screen-box']
      .map(id => [id, box(document.getElementById(id))])),
    keyStrip: Array.from(document.querySelectorAll('#keystrip button'), box),
    paper: box(paper),
    paperInside: (() => {
      const r = paper.getBoundingClientRect();
      return { top: r.top + paper.clientTop, bottom: r.top + paper.clientTop + paper.clientHeight };
    })(),
    newest: box(newest),
    newestFirstLine: newest ? parseFloat(getComputedStyle(newest.querySelector('.report')).lineHeight) : 0,
    cursor: box(document.querySelector('#screen .inverted')),
    screenGlyph: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
    paperGlyph: parseFloat(getComputedStyle(paper).fontSize),
    turnShown: document.getElementById('turn').offsetParent !== null,
    screenWider: document.getElementById('screen').getBoundingClientRect().width >
      document.getElementById('screen-box').clientWidth + 1,
    overflow: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
  };
});
const inWindow = (r, w) => r && r.right > r.left && r.bottom > r.top &&
  r.left >= -0.5 && r.top >= -0.5 && r.right <= w.width + 0.5 && r.bottom <= w.height + 0.5;
const show = r => (r ? `${r.left.toFixed(1)},${r.top.toFixed(1)} to ${r.right.toFixed(1)},${r.bottom.toFixed(1)}` : 'not shown');

// 1. At every window size the controls, the status and the newest report
// are in the window (after a printed design and the end, when the start-again
// button is there), and the page itself never scrolls.
{
  const { context, page } = await open({ viewport: { width: 1280, height: 800 } });
  await dialogue(page, [...metricDesign, ...imperialDesign, ['SELECTION (1 - 2) >?', '2']]);
  await waitFor(page, 'the end', async () => (await page.locator('#status').textContent()) === 'The program has ended.');
  const sizes = [[320, 480], [360, 640], [390, 844], [844, 390], [600, 800], [768, 1024], [1024, 768], [1280, 720],
    [1280, 800], [1366, 768], [1440, 900], [1920, 1080], [2560, 1440], [3840, 2160]];
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(50);
    const g = await geometry(page);
    const size = `${width}x${height}`;
    for (const [id, r] of Object.entries(g.controls)) check(inWindow(r, g.window), `${size}: #${id} in the window`, show(r));
    check(!g.overflow, `${size}: the page does not scroll`);
    check(inWindow(g.paper, g.window), `${size}: the paper in the window`, show(g.paper));
    // The newest report's date and first lines show on the paper; from 600 px
    // of height on, all of it.
    const top = g.newest && g.newest.top;
    check(g.newest && top >= g.paperInside.top - 0.5 && top + 3 * g.newestFirstLine <= g.paperInside.bottom + 0.5,
      `${size}: the newest report shows on the paper`, `${show(g.newest)} on ${JSON.stringify(g.paperInside)}`);
    if (height >= 600) {
      check(g.newest && g.newest.bottom <= g.paperInside.bottom + 0.5, `${size}: all of the newest report shows`,
        `${show(g.newest)} on ${JSON.stringify(g.paperInside)}`);
    }
    check(g.screenGlyph >= 12 && g.paperGlyph >= 12, `${size}: glyphs of at least 12 px`, JSON.stringify(g));
  }
  await context.close();
}

// A page that cannot run says what to do, over the screen: opened as a file,
// or served without its WebAssembly.
{
  const withoutWasm = path.join(work, 'without-wasm');
  fs.mkdirSync(withoutWasm);
  for (const name of fs.readdirSync(site)) {
    if (name !== 'dualreflex.wasm') fs.copyFileSync(path.join(site, name), path.join(withoutWasm, name));
  }
  const broken = await serveSite(withoutWasm);
  const cases = [
    { what: 'opened as a file', at: pathToFileURL(path.join(path.resolve(site), 'index.html')).href, says: 'make serve' },
    { what: 'without its WebAssembly', at: broken.url, says: 'dualreflex.wasm' },
  ];
  for (const { what, at, says } of cases) {
    for (const viewport of [{ width: 320, height: 480 }, { width: 1280, height: 800 }]) {
      const { context, page } = await open({ viewport }, null);
      await page.goto(at);
      const problem = page.locator('#problem');
      await problem.waitFor({ state: 'visible' }).catch(() => {});
      const text = await problem.textContent();
      const r = await problem.boundingBox();
      const screenBox = await page.locator('#screen-box').boundingBox();
      check(text.includes(says), `${what}: the page says what to do (${says})`, text);
      check(r && screenBox && r.y <= screenBox.y + 1 && r.x >= 0 && r.y >= 0 && r.x + r.width <= viewport.width &&
        r.y + r.height <= viewport.height, `${what}, ${viewport.width}x${viewport.height}: the message over the screen`,
        JSON.stringify({ r, screenBox }));
      check(await page.getByRole('alert').count() === 1, `${what}: the message is an alert`);
      await context.close();
    }
  }
  broken.close();
}

// 2. The glyphs: at least 12 CSS px at 100 % and 200 % zoom (where they are
// no smaller on the display than at 100 %), larger with a larger text size,
// and on phones either at least 12 px with the cursor in view, or the page
// says to turn the phone.
{
  const cases = [
    { what: '100 %', options: { viewport: { width: 1280, height: 800 } }, least: 12 },
    { what: '200 %', options: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }, least: 12 },
    { what: 'text size 32 px', options: { viewport: { width: 1280, height: 800 } }, fontSize: 32, least: 24 },
    { what: 'a phone', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }, least: 12 },
    { what: 'a small phone', options: { viewport: { width: 320, height: 480 }, isMobile: true, hasTouch: true }, least: 12 },
  ];
  const seen = {};
  for (const { what, options, fontSize, least } of cases) {
    const { context, page } = await open(options, null);
    if (fontSize) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Page.setFontSizes', { fontSizes: { standard: fontSize } });
    }
    await page.goto(url);
    await waitForPrompt(page, 'SELECTION (1 - 2) >?');
    await dialogue(page, [['SELECTION (1 - 2) >?', '1'], ['METRIC SYSTEM (Y)?', 'Y']]);
    await waitForPrompt(page, 'ENTER SYSTEM NAME?');
    await page.keyboard.type('A LONG NAME FOR A BOX, SO THAT THE CURSOR GOES FAR RIGHT');
    await waitForPrompt(page, 'ENTER SYSTEM NAME? A LONG NAME FOR A BOX, SO THAT THE CURSOR GOES FAR RIGHT');
    const g = await geometry(page);
    const dpr = options.deviceScaleFactor || 1;
    seen[what] = g.screenGlyph * dpr;
    check(g.screenGlyph >= least && g.paperGlyph >= least, `${what}: glyphs of at least ${least} px`,
      JSON.stringify({ screen: g.screenGlyph, paper: g.paperGlyph }));
    check(inWindow(g.cursor, g.window) && inWindow(g.controls['screen-box'], g.window) &&
      g.cursor.left >= g.controls['screen-box'].left && g.cursor.right <= g.controls['screen-box'].right,
    `${what}: the input cursor in view`, `${show(g.cursor)} in ${show(g.controls['screen-box'])}`);
    if (g.screenWider) check(g.turnShown, `${what}: the page says to turn the phone`);
    await context.close();
  }
  check(seen['200 %'] >= seen['100 %'], '200 % zoom does not shrink the glyphs on the display', JSON.stringify(seen));
  check(seen['text size 32 px'] > seen['100 %'], 'a larger text size enlarges the glyphs', JSON.stringify(seen));
}

// 3. A phone: the text area asks for capitals, the soft keyboard's text
// (Input.insertText) and its Backspace and Enter (key code 229 with the
// editor's commands, as beforeinput) reach the program, and so do the key
// strip's keys, which leave the soft keyboard up.
{
  const { context, page } = await open({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  const cdp = await context.newCDPSession(page);
  const softKey = async command => {
    const key = { windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: 'Unidentified', code: '' };
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key, commands: [command] });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  };
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.locator('#keys').getAttribute('autocapitalize') === 'characters', 'the text area asks for capitals');
  await page.tap('#screen');
  check(await page.evaluate(() => document.activeElement.id) === 'keys', 'a tap focuses the on-screen keyboard');
  check((await page.locator('#keystrip button').allTextContents()).join() === 'Esc,⌫,Enter', 'the key strip');
  check((await geometry(page)).keyStrip.every(r => r !== null), 'the key strip shows on a touch screen');
  await cdp.send('Input.insertText', { text: '12' });
  await waitForPrompt(page, 'SELECTION (1 - 2) >? 12');
  await softKey('deleteBackward');
  await waitForPrompt(page, 'SELECTION (1 - 2) >? 1');
  check(await promptOf(page) === 'SELECTION (1 - 2) >? 1', 'the soft Backspace erases one character', await promptOf(page));
  await softKey('insertNewline');
  await waitForPrompt(page, 'METRIC SYSTEM (Y)?');
  await cdp.send('Input.insertText', { text: 'Y' });
  await page.tap('#keystrip [data-key="Enter"]');
  await waitForPrompt(page, 'ENTER SYSTEM NAME?');
  await cdp.send('Input.insertText', { text: 'ABC' });
  await page.tap('#keystrip [aria-label="Backspace"]');
  await waitForPrompt(page, 'ENTER SYSTEM NAME? AB');
  await page.tap('#keystrip [data-key="Escape"]');
  await waitFor(page, 'Escape from the key strip', async () => (await promptOf(page)) === 'ENTER SYSTEM NAME?');
  check(await page.evaluate(() => document.activeElement.id) === 'keys', 'the key strip leaves the soft keyboard up');
  await context.close();
}

// 4. A screen reader: the focus on the screen at load and on "Start again"
// after the end, Tab a key of the line and Shift+Tab the way out, each
// prompt and each completed line announced (typing is not), and the screen
// as text in the accessibility tree.
{
  const { context, page } = await open({ viewport: { width: 1280, height: 800 } });
  const said = () => page.evaluate(() => Array.from(document.querySelectorAll('#announce > *'), p => p.textContent));
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'the focus is on the screen at load');
  check(await page.locator('#announce').getAttribute('aria-live') === 'polite', 'the announcements are polite');
  const menu = await said();
  check(menu.includes('1. DOUBLE-CHAMBER REFLEX DESIGN') && menu[menu.length - 1] === 'SELECTION (1 - 2) >?',
    'the menu and its prompt announced', JSON.stringify(menu));
  await page.keyboard.type('1');
  await waitForPrompt(page, 'SELECTION (1 - 2) >? 1');
  check((await said()).length === menu.length, 'typing is not announced', JSON.stringify((await said()).slice(menu.length)));
  await page.keyboard.press('Enter');
  await dialogue(page, metricDesign.slice(1, 6));
  await waitForPrompt(page, 'LINE PRINT OUTPUT (Y)?');
  const results = await said();
  const expected = ['DOUBLE-CHAMBER REFLEX DESIGN', 'TEST', 'V1 =  40', 'V2 =  20', 'F1 =  40  HZ',
    'F2 =  77.19999694824219  HZ', 'D =  5', 'LVD =  6.393235683441162 (DAMPED BOX)', 'ALL 3 PORTS', 'LINE PRINT OUTPUT (Y)?'];
  check(JSON.stringify(results.slice(-expected.length)) === JSON.stringify(expected),
    'the results and the print question announced', JSON.stringify(results.slice(-15)));
  const tree = await page.locator('#screen').ariaSnapshot();
  check(tree.includes('LINE PRINT OUTPUT (Y)?') && /F2 = +77\.19999694824219 +HZ/.test(tree) && tree.includes('ALL 3 PORTS'),
    'the accessibility tree holds the prompt and the results as text', tree);
  // Shift+Tab leaves the screen for the controls; Shift+Tab again comes back.
  await page.keyboard.press('Shift+Tab');
  const left = await page.evaluate(() => document.activeElement.id);
  check(left === 'mute', 'Shift+Tab leaves the screen for the first control', left);
  await page.keyboard.press('Shift+Tab');
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'Shift+Tab from the first control goes back');
  await dialogue(page, [['LINE PRINT OUTPUT (Y)?', ''], ['ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?', ''],
    ['SELECTION (1 - 2) >?', '2']]);
  await waitFor(page, 'the end', async () => (await page.locator('#status').textContent()) === 'The program has ended.');
  check(await page.evaluate(() => document.activeElement.id) === 'restart', 'the focus on "Start again" after the end');
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'the focus back on the screen after a new start');
  check((await page.locator('#leave').textContent()).includes('Shift+Tab'), 'the page tells the key that leaves the screen');
  await context.close();
}

// 5. Sound: a tap starts the audio as a key does; the mute switch silences
// the beep's way to the speakers and is remembered across a reload.
const hookAudio = () => {
  window.contexts = [];
  window.oscillators = [];
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      window.contexts.push(this);
    }
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    this.connectedTo = target;
    return connect.call(this, target, ...rest);
  };
  const create = BaseAudioContext.prototype.createOscillator;
  BaseAudioContext.prototype.createOscillator = function () {
    const oscillator = create.call(this);
    window.oscillators.push(oscillator);
    return oscillator;
  };
  // The gain from the newest oscillator to the speakers, or null when it never gets there.
  window.newestToneGain = () => {
    let gain = 1;
    for (let node = window.oscillators[window.oscillators.length - 1]; node; node = node.connectedTo) {
      if (node instanceof AudioDestinationNode) return gain;
      if (node instanceof GainNode) gain *= node.gain.value;
    }
    return null;
  };
};
{
  const { context, page } = await open({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }, null);
  await page.addInitScript(hookAudio);
  await page.goto(url);
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.evaluate(() => window.contexts.length) === 0, 'no audio before a gesture');
  await page.tap('#screen');
  await waitFor(page, 'the audio after a tap', () => page.evaluate(() =>
    window.contexts.length === 1 && window.contexts[0].state === 'running'));
  await context.close();
}
{
  const { context, page } = await open({ viewport: { width: 1280, height: 800 } }, null);
  await page.addInitScript(hookAudio);
  await page.goto(url);
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  const beep = async () => {
    const before = await page.evaluate(() => window.oscillators.length);
    await page.keyboard.press('Control+g');
    await waitFor(page, 'a beep', () => page.evaluate(n => window.oscillators.length === n + 1, before));
    return page.evaluate(() => window.newestToneGain());
  };
  check(await beep() > 0, 'the beep reaches the speakers');
  await page.locator('#mute').click();
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'after a click on the switch the keys go to the screen');
  check(await beep() === 0, 'muted, the beep is silent');
  await page.reload();
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.locator('#mute').isChecked(), 'the mute switch is remembered');
  check(await beep() === 0, 'muted after a reload, the beep is silent');
  await page.locator('#mute').click();
  check(await beep() > 0, 'unmuted, the beep sounds again');
  // Tab is a key of the line: the focus stays on the screen.
  const promptLine = () => page.evaluate(() => document.querySelectorAll('#screen > .line')[3].innerHTML);
  const beforeTab = await promptLine();
  await page.keyboard.press('Tab');
  await waitFor(page, 'Tab in the line', async () => (await promptLine()) !== beforeTab);
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'Tab stays on the screen, a key of the line');
  await context.close();
}

// 6. The offline app: a manifest with its icons, a service worker that keeps
// every file the page loads, and a reload with the network gone that runs
// the program in the shipped font.
{
  const own = await serveSite(site);
  const { context, page } = await open({ viewport: { width: 1280, height: 800 } }, own.url);
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const json = await (await fetch(link.href)).json();
    const icons = await Promise.all(json.icons.map(async icon => {
      const response = await fetch(new URL(icon.src, link.href));
      const image = new Image();
      image.src = URL.createObjectURL(await response.blob());
      await image.decode();
      return { sizes: icon.sizes, width: image.naturalWidth, height: image.naturalHeight };
    }));
    return { ...json, icons };
  });
  check(manifest.display === 'standalone' && manifest.start_url === './', 'the manifest', JSON.stringify(manifest));
  for (const size of [192, 512]) {
    check(manifest.icons.some(i => i.sizes === `${size}x${size}` && i.width === size && i.height === size),
      `an icon of ${size} px`, JSON.stringify(manifest.icons));
  }
  const cached = await page.evaluate(async () => {
    const ready = await Promise.race([navigator.serviceWorker.ready, new Promise(resolve => setTimeout(resolve, 5000))]);
    const name = (await caches.keys()).find(n => n.startsWith('dualreflex-'));
    if (!ready || !name) return [];
    return (await (await caches.open(name)).keys()).map(request => new URL(request.url).pathname.slice(1)).sort();
  });
  const pageFiles = fs.readdirSync(site).filter(name => name !== 'sw.js' && !name.endsWith('-LICENSE.txt'));
  check(JSON.stringify(cached) === JSON.stringify(['', ...pageFiles].sort()), 'the service worker keeps the page\'s files',
    JSON.stringify({ cached, pageFiles }));
  await context.setOffline(true);
  own.close();
  const reloaded = await page.reload().then(() => true, error => fail('offline, the page did not reload', String(error)));
  if (reloaded) {
    await waitForPrompt(page, 'SELECTION (1 - 2) >?');
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'offline, the service worker serves the page');
    check(await page.evaluate(() => document.fonts.check('16px "DejaVu Sans Mono"') &&
      Array.from(document.fonts).some(f => f.family.includes('DejaVu Sans Mono') && f.status === 'loaded')),
    'offline, the shipped font is loaded');
    await dialogue(page, [['SELECTION (1 - 2) >?', '1'], ['METRIC SYSTEM (Y)?', 'Y']]);
    await waitForPrompt(page, 'ENTER SYSTEM NAME?');
  }
  await context.close();
}

// 7. The reports kept: each with its date beside it, kept across a reload,
// leaving asks while one is unsaved, the saved file named with the date, and
// a clear button.
async function reportsKept(page) {
  const dialogs = [];
  let answerDialog = 'accept';
  page.on('dialog', dialog => {
    dialogs.push(dialog.type());
    if (answerDialog === 'accept') dialog.accept();
    else dialog.dismiss();
  });
  const dates = () => page.evaluate(() => Array.from(document.querySelectorAll('#paper .sheet'), sheet => ({
    datetime: sheet.querySelector('time').dateTime, shown: sheet.querySelector('.date').textContent,
  })));
  const before = Date.now();
  await dialogue(page, metricDesign);
  await waitFor(page, 'the report on the paper', async () => (await paperText(page)) === metricReport);
  const after = Date.now();
  const [printed] = await dates();
  check(printed && Date.parse(printed.datetime) >= before - 1000 && Date.parse(printed.datetime) <= after + 1000 &&
    /^Printed \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/.test(printed.shown), 'the date beside the report', JSON.stringify(printed));
  // Leaving with an unsaved report asks first; staying keeps the page.
  answerDialog = 'dismiss';
  await page.close({ runBeforeUnload: true });
  await new Promise(resolve => setTimeout(resolve, 200));
  if (page.isClosed() || dialogs.join() !== 'beforeunload') {
    fail('leaving with an unsaved report asks first', dialogs.join());
    return;
  }
  answerDialog = 'accept';
  await page.reload();
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await paperText(page) === metricReport, 'the report kept across a reload', await paperText(page));
  check(JSON.stringify(await dates()) === JSON.stringify([printed]), 'its date kept with it', JSON.stringify(await dates()));
  // Saved: the file is named with the date and holds the report's bytes; leaving then asks nothing.
  await dialogue(page, imperialDesign);
  await waitFor(page, 'both reports', async () => (await paperText(page)) === metricReport + imperialReport);
  check(await page.locator('#paper .sheet').count() === 2, 'each report on a sheet of its own');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
  const now = new Date();
  const day = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
  check(download.suggestedFilename() === `dualreflex-reports-${day}.txt`, 'the saved file named with the date',
    download.suggestedFilename());
  check(fs.readFileSync(await download.path()).toString('latin1') === metricReport + imperialReport, 'the saved bytes');
  const asked = dialogs.length;
  await page.reload();
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(dialogs.length === asked, 'after saving, leaving asks nothing', dialogs.join());
  // Cleared, the paper stays empty across a reload.
  await page.locator('#clear').click();
  check(await page.locator('#paper .sheet').count() === 0 && await page.locator('#save').isDisabled(), 'the paper cleared');
  await page.reload();
  await waitForPrompt(page, 'SELECTION (1 - 2) >?');
  check(await page.locator('#paper .sheet').count() === 0, 'the cleared paper stays empty after a reload');
  check(await page.evaluate(() => localStorage.getItem('dualreflex.reports')) === '[]', 'nothing kept once cleared');
  // Clearing an unsaved report asks first.
  await dialogue(page, metricDesign);
  await waitFor(page, 'a new report', async () => (await paperText(page)) === metricReport);
  answerDialog = 'dismiss';
  await page.locator('#clear').click();
  check(dialogs[dialogs.length - 1] === 'confirm' && await page.locator('#paper .sheet').count() === 1,
    'clearing an unsaved report asks first', dialogs.join());
}
{
  const { context, page } = await open({ viewport: { width: 1280, height: 800 } });
  await reportsKept(page);
  await context.close();
}

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
finish('all web app checks passed');
