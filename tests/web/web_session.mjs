// The web page in the system's headless Chromium: a whole dialogue typed as
// key presses, the screens read back from #screen and compared with the
// expected screens of the terminal tests, the beep's Web Audio calls, the
// paper view against the terminal build's report bytes, the run-time errors,
// a paste, the end and a new start.
//
//   node web_session.mjs SITE_DIR PROGRAM
//
// SITE_DIR is the built page (make web), PROGRAM the terminal build, whose
// --report gives the bytes it sends to the printer. Exits 77 (skipped) when
// no Chromium is installed, except in CI.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { check, chromiumOrSkip, fail, finish } from './checks.mjs';
import { serveSite } from './static_site.mjs';

const [site, program] = process.argv.slice(2);
const screens = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'screens');

const browserPath = chromiumOrSkip();
const server = await serveSite(site);
const { url } = server;


// The report bytes that the terminal build sends to the printer.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dualreflex-web-'));
function terminalReport(...options) {
  const file = path.join(work, 'report.prn');
  execFileSync(program, [...options, '--name', 'TEST', '--report', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(file);
}
const metricReport = terminalReport('--vb', '60', '--f1', '40', '--d', '5');
const imperialReport = terminalReport('--vb', '2', '--f1', '30', '--d', '3', '--imperial');
const expectedScreen = name => fs.readFileSync(path.join(screens, `${name}.txt`), 'utf8').replace(/\n$/, '');

const browser = await chromium.launch({ executablePath: browserPath });
const context = await browser.newContext({ acceptDownloads: true });
await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
const page = await context.newPage();
page.setDefaultTimeout(5000);
page.on('pageerror', error => fail(`error on the page: ${error}`));

// Records each oscillator the page starts, and whether the page kept each key from the browser.
await page.addInitScript(() => {
  window.tones = [];
  window.keys = [];
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function createOscillator() {
    const oscillator = create.call(this);
    const tone = {};
    const start = oscillator.start.bind(oscillator);
    const stop = oscillator.stop.bind(oscillator);
    oscillator.start = when => {
      Object.assign(tone, { type: oscillator.type, frequency: oscillator.frequency.value, start: when });
      start(when);
    };
    window.audio = this;
    oscillator.stop = when => {
      tone.stop = when;
      window.tones.push(tone);
      stop(when);
    };
    return oscillator;
  };
  window.addEventListener('keydown', e => window.keys.push({ key: e.key, kept: e.defaultPrevented }));
  // The audio clock when the page says that the program has ended.
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => {
      if (document.getElementById('status').textContent === 'The program has ended.' && window.audio) {
        window.endedAt = window.audio.currentTime;
      }
    }).observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
  });
});

const screenText = () => page.evaluate(() =>
  Array.from(document.querySelectorAll('#screen > .line'), line => line.textContent.trimEnd()).join('\n'));
const lineText = async n => (await screenText()).split('\n')[n - 1];
const statusText = () => page.locator('#status').textContent();
// The reports on the paper, without the dates beside them.
const paperText = (on = page) => on.evaluate(() =>
  Array.from(document.querySelectorAll('#paper .report'), report => report.textContent).join(''));
const toneCount = () => page.evaluate(() => window.tones.length);

async function waitFor(what, predicate, milliseconds = 5000) {
  for (let i = 0; i < milliseconds / 50; i += 1) {
    if (await predicate()) return true;
    await page.waitForTimeout(50);
  }
  fail(`never came: ${what}`, await screenText());
  return false;
}
const waitForLine = (n, text) => waitFor(`line ${n}: ${text}`, async () => (await lineText(n)) === text);
async function expectScreen(name) {
  const expected = expectedScreen(name);
  if (!(await waitFor(`the screen ${name}`, async () => (await screenText()) === expected))) {
    console.log(`expected:\n${expected}`);
  }
}
async function answer(...answers) {
  for (const a of answers) {
    if (a) await page.keyboard.type(a);
    await page.keyboard.press('Enter');
  }
}
async function startAgain() {
  await page.locator('#restart').click();
  await expectScreen('menu');
  check(await page.locator('#restart').isHidden(), 'the start-again button stays after a new start');
}

// The menu: 25 lines of 80 cells, the input cursor an inverted cell after the prompt.
await page.goto(url);
await expectScreen('menu');
const layout = await page.evaluate(() => ({
  lines: document.querySelectorAll('#screen > .line').length,
  widths: Array.from(document.querySelectorAll('#screen > .line'), l => [...l.textContent].length),
  cursor: Array.from(document.querySelectorAll('#screen .inverted'), cell => {
    const line = cell.parentElement;
    const nodes = Array.from(line.childNodes);
    const before = nodes.slice(0, nodes.indexOf(cell)).map(node => node.textContent).join('');
    const number = Array.from(line.parentElement.children).indexOf(line) + 1;
    return { line: number, column: [...before].length + 1, text: cell.textContent };
  }),
  font: getComputedStyle(document.getElementById('screen')).fontFamily,
}));
check(layout.lines === 25 && layout.widths.every(w => w === 80), 'the screen is 25 lines of 80 cells',
  JSON.stringify(layout.widths));
check(JSON.stringify(layout.cursor) === JSON.stringify([{ line: 4, column: 22, text: ' ' }]),
  'the input cursor is the inverted cell at line 4, column 22', JSON.stringify(layout.cursor));
check(layout.font.includes('DejaVu Sans Mono'), 'the screen font', layout.font);
check(await page.evaluate(() => document.fonts.check('16px "DejaVu Sans Mono"')), 'the shipped font is loaded');

// Editing keys as in the terminal: Left arrow and Backspace erase, Escape clears, Ctrl+A is ☺.
await page.keyboard.type('ABCD');
await page.keyboard.press('ArrowLeft');
await page.keyboard.press('Backspace');
await waitForLine(4, 'SELECTION (1 - 2) >? AB');
await page.keyboard.press('Escape');
await page.keyboard.type('XY');
await page.keyboard.press('Control+a');
await page.keyboard.press('Home');
await page.keyboard.type('Q');
await waitForLine(4, 'SELECTION (1 - 2) >? XY☺ Q');
await page.keyboard.press('Escape');
// The browser keeps its own shortcuts; the program takes Ctrl+letter and the editing keys.
for (const key of ['Control+r', 'F5', 'Control+Shift+i']) await page.keyboard.press(key);
const keys = await page.evaluate(() => window.keys);
const kept = name => keys.filter(k => k.key === name).map(k => k.kept);
check(kept('r').join() === 'false' && kept('F5').join() === 'false' && kept('i').join() === 'false',
  'the browser keeps Ctrl+R, F5 and Ctrl+Shift+I', JSON.stringify(keys));
check(kept('a').join() === 'true' && kept('Backspace').join() === 'true' && kept('Escape').every(k => k),
  'the program takes Ctrl+A, Backspace and Escape', JSON.stringify(keys));
await waitForLine(4, 'SELECTION (1 - 2) >?');
// Ctrl+G beeps in the line, and writes nothing.
await page.keyboard.press('Control+g');
await waitFor('the beep of Ctrl+G', async () => (await toneCount()) === 1);
await page.keyboard.press('Backspace');
await waitForLine(4, 'SELECTION (1 - 2) >?');

// A wrong choice beeps, the 800 Hz square wave of 0.247 s, and the menu comes again.
const tonesBefore = await toneCount();
await answer('3');
await expectScreen('menu');
await waitFor('the beep', async () => (await toneCount()) === tonesBefore + 1);
const [beep] = (await page.evaluate(() => window.tones)).slice(-1);
check(beep && beep.type === 'square' && Math.abs(beep.frequency - 1193182 / 1492) < 0.01 &&
  Math.abs(beep.stop - beep.start - 144 * 2048 / 1193182) < 1e-6, 'the beep tone', JSON.stringify(beep));

// The metric worked design, printed.
await answer('1', 'Y', 'TEST', '60', '40');
await page.keyboard.type('5');
await expectScreen('dialogue-metric');
await answer('');
await expectScreen('results-metric');
await answer('Y');
await waitForLine(18, 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?');
check(await paperText() === metricReport.toString('latin1'), 'the paper holds the metric report',
  JSON.stringify(await paperText()));
await answer('');
await expectScreen('menu');

// The imperial worked design, printed: the paper holds both reports in order.
await answer('1', 'N', 'TEST', '2', '30', '3');
await expectScreen('results-imperial');
await answer('Y', '');
const bothReports = Buffer.concat([metricReport, imperialReport]);
await waitFor('the imperial report', async () => (await paperText()) === bothReports.toString('latin1'));
await expectScreen('menu');
// Saved, the file holds the reports' bytes.
const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
const saved = fs.readFileSync(await download.path());
check(saved.equals(bothReports), 'the saved reports', JSON.stringify(saved.toString('latin1')));
check(await page.locator('#print').isEnabled(), 'the print button is there for the reports');

// A paste goes in as typed keys: ☺ is code 1, Ctrl+G's code beeps, the glyphs
// of codes 13, 27 and 8 (♪ ← ◘) are left out, the line end is Enter.
await answer('1', 'Y');
await page.evaluate(text => navigator.clipboard.writeText(text), 'A☺♪B←\u0007C◘D\n');
const tonesBeforePaste = await toneCount();
await page.keyboard.press('Control+v');
await waitForLine(10, 'ENTER TOTAL VOLUME, VB?');
check(await lineText(8) === 'ENTER SYSTEM NAME? A☺BCD', 'the pasted name', await lineText(8));
await waitFor('the pasted beep', async () => (await toneCount()) === tonesBeforePaste + 1);

// Error 11 after the diameter when VB is 0; the page offers a new start, the paper stays.
await answer('0', '40', '5');
await waitForLine(19, 'Error 11  at pgm-ctr: 15');
check(await lineText(17) === 'ENTER PORT DIAMETER, D? 5', 'the line before error 11', await screenText());
await waitFor('the stop message', async () => (await statusText()).startsWith('The program stopped'));
check(await page.locator('#restart').isVisible(), 'a new start is offered after error 11');
await startAgain();
check(await paperText() === bothReports.toString('latin1'), 'the paper survives a run-time error');

// Error 6 for a number beyond the single range, right after the menu choice.
await answer('1E39');
await waitForLine(6, 'Error 6  at pgm-ctr: 2');
check(await lineText(4) === 'SELECTION (1 - 2) >? 1E39', 'the line before error 6', await screenText());
await startAgain();

// More beeps than the queue holds (one sounding and 32 waiting): the program
// waits inside the beep for a place, typing goes on after it, and every beep
// sounds in order, one after the other.
{
  const before = await toneCount();
  for (let n = 0; n < 35; n += 1) await page.keyboard.press('Control+g');
  await page.keyboard.type('2');
  await waitFor('35 beeps', async () => (await toneCount()) === before + 35, 15000);
  const beeps = (await page.evaluate(() => window.tones)).slice(before);
  check(beeps.every((tone, n) => n === 0 || Math.abs(tone.start - beeps[n - 1].stop) < 1e-6),
    'a full queue of beeps, in order', JSON.stringify(beeps.slice(0, 3)));
  await waitForLine(4, 'SELECTION (1 - 2) >? 2');
  await page.keyboard.press('Backspace');
  await waitForLine(4, 'SELECTION (1 - 2) >?');
  // (They sound for about 9 s; what follows waits for a quiet queue.)
  await page.waitForFunction(stop => window.audio.currentTime >= stop, beeps[beeps.length - 1].stop, { timeout: 15000 });
}

// The end, with two beeps queued: they sound one after the other, and the
// end waits for them. The page says that the program ended and starts it
// again on request.
await page.keyboard.press('Control+g');
await page.keyboard.press('Control+g');
await page.keyboard.press('Escape');
await answer('2');
await waitFor('the end message', async () => (await statusText()) === 'The program has ended.');
const [first, second] = (await page.evaluate(() => window.tones)).slice(-2);
const endedAt = await page.evaluate(() => window.endedAt);
check(Math.abs(second.start - first.stop) < 1e-6 && endedAt >= second.stop,
  'queued beeps in order, the end after them', JSON.stringify({ first, second, endedAt }));
await page.keyboard.type('1');
await page.waitForTimeout(100);
check(!(await screenText()).includes('>? 1'), 'keys are not typed into an ended program');
await startAgain();
check(await paperText() === bothReports.toString('latin1'), 'the paper survives the end');
await answer('1');
await waitForLine(4, 'METRIC SYSTEM (Y)?');

// A phone: a tap on the screen brings up the on-screen keyboard (its text
// area takes the focus), whose text reaches the program as typed keys.
const phone = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
const tablet = await phone.newPage();
tablet.setDefaultTimeout(5000);
await tablet.goto(url);
await tablet.waitForFunction(() => document.querySelectorAll('#screen > .line')[3].textContent.startsWith('SELECTION'));
await tablet.tap('#screen');
check(await tablet.evaluate(() => document.activeElement.id) === 'keys', 'a tap focuses the on-screen keyboard');
await tablet.keyboard.insertText('1');  // text from an on-screen keyboard: an input event, no key event
await tablet.keyboard.press('Enter');
await tablet.waitForFunction(() => document.querySelectorAll('#screen > .line')[3].textContent.startsWith('METRIC SYSTEM (Y)?'))
  .catch(() => fail('the on-screen keyboard\'s text did not reach the program'));
await phone.close();

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
finish('all web sessions passed');
