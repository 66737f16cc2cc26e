// The response chart, and the build plan's drawing, rendered by librsvg
// (rsvg-convert) and by headless Chromium must be the same drawing: the
// same size, and for the colour of each stroke (a curve, limit or marker of
// the chart; the walls, partition, driver, ports and dimensions of the
// drawing) the same pixels, give or take one pixel of antialiasing. Drawn
// in device coordinates the two agree; a stroke scaled by a transform, which
// the two renderers treat differently, or a stroke one of them leaves out,
// does not. To show that the comparison can fail, a copy with one stroke
// twice as wide and one with a stroke left out must each be told apart from
// librsvg's drawing.
//
//   node svg_renderers.mjs PLOT_TOOL            the response chart
//   node svg_renderers.mjs PLOT_TOOL overlay    eight designs' responses on it
//   node svg_renderers.mjs DRAWING_TOOL drawing  the build plan's drawing
//   node svg_renderers.mjs PROGRAM cli           the program's --drawing file
//
// Exits 77 (skipped) when Chromium or rsvg-convert is missing, except in CI.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

import { findChromium } from '../web/static_site.mjs';

const [tool, kind = 'response'] = process.argv.slice(2);
// What each drawing is made with: the tool's arguments, the elements whose
// class and stroke colour are compared, the classes that must be there, and
// the two changes the comparison must tell.
const drawings = {
  response: {
    what: 'the response chart',
    args: ['response', 'svg'],
    stroked: /<polyline class="([a-z0-9-]+)"[^>]* stroke="(#[0-9a-f]{6})"/g,
    names: ['spl', 'excursion', 'vp1', 'vp2', 'vp3', 'impedance', 'limit', 'marker'],
    wider: ['a wider impedance stroke', svg => svg.replace(/(<polyline class="impedance"[^>]* stroke-width=")2"/, '$14"')],
    without: ['port 2 left out', svg => svg.replace(/<polyline class="vp2"[^>]*\/>\n/, '')],
  },
  // Each design's colour is compared over all of its curves, solid and dashed
  // (the map keeps a colour's last class: the impedance panel's).
  overlay: {
    what: 'the overlay of responses',
    args: ['overlay', 'svg'],
    stroked: /<polyline class="([a-z0-9-]+)"[^>]* stroke="(#[0-9a-f]{6})"/g,
    names: ['impedance', 'limit'],
    colours: 7,
    wider: ['a wider impedance stroke', svg => svg.replace(/(<polyline class="impedance"[^>]* stroke-width=")2"/, '$14"')],
    without: ["the first design's fastest port left out", svg => svg.replace(/<polyline class="vp-max"[^>]*\/>\n/, '')],
  },
  drawing: {
    what: "the build plan's drawing",
    args: ['metric'],
    stroked: /<g class="([a-z0-9-]+)" stroke="(#[0-9a-f]{6})"/g,
    names: ['walls', 'partition', 'driver', 'ports', 'dimensions'],
    wider: ['wider port strokes', svg => svg.replace(/(<g class="ports"[^>]* stroke-width=")2"/, '$14"')],
    without: ['the driver left out', svg => svg.replace(/<g class="driver"[^>]*>\n<circle[^>]*\/>\n<\/g>\n/, '')],
  },
};
// The same drawing as the program writes it (--build --drawing=FILE) for the
// README's design: its file is what is rendered.
drawings.cli = {
  ...drawings.drawing,
  what: "the program's drawing of the README's box",
  args: ['--vb', '60', '--f1', '40', '--d', '5', '--build', '--vd', '2'],
  file: true,
};
const chosen = drawings[kind];
if (!chosen) {
  console.log(`unknown drawing ${kind}`);
  process.exit(2);
}
const skip = what => {
  console.log(`SKIP: ${what}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
};
const browserPath = findChromium();
if (!browserPath) skip('no chromium on PATH');
try {
  execFileSync('rsvg-convert', ['--version'], { stdio: 'ignore' });
} catch {
  skip('no rsvg-convert on PATH (Debian librsvg2-bin)');
}

let failures = 0;
function fail(what) {
  failures += 1;
  console.log(`FAIL: ${what}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dualreflex-svg-'));
const drawn = path.join(work, 'drawn.svg');
const svg = chosen.file
  ? (execFileSync(tool, [...chosen.args, `--drawing=${drawn}`], { stdio: 'ignore' }), fs.readFileSync(drawn, 'utf8'))
  : execFileSync(tool, chosen.args, { stdio: ['ignore', 'pipe', 'ignore'] }).toString();

// The colour of every stroke compared.
const strokes = new Map();
for (const match of svg.matchAll(chosen.stroked)) {
  strokes.set(match[2], match[1]);
}
for (const name of chosen.names) {
  if (![...strokes.values()].includes(name)) fail(`no element of class ${name} with its own colour`);
}
if (chosen.colours && strokes.size < chosen.colours) {
  fail(`${strokes.size} stroke colours, ${chosen.colours} expected`);
}

function rsvg(text, name) {
  const file = path.join(work, `${name}.svg`);
  fs.writeFileSync(file, text);
  const png = path.join(work, `${name}.png`);
  execFileSync('rsvg-convert', ['--background-color=white', '-o', png, file]);
  return fs.readFileSync(png).toString('base64');
}

const [, width, height] = svg.match(/<svg [^>]*width="([\d.]+)" height="([\d.]+)"/).map(Number);
const browser = await chromium.launch({ executablePath: browserPath });
try {
  const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
  async function chromiumPng(text, name) {
    const file = path.join(work, `${name}.svg`);
    fs.writeFileSync(file, text);
    await page.goto(`file://${file}`);
    return (await page.screenshot({ type: 'png' })).toString('base64');
  }

  // Each colour's pixels in both drawings, and how far they agree.
  async function compare(a, b) {
    await page.goto('about:blank');
    return page.evaluate(async ({ a, b, colours }) => {
      async function pixels(base64) {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, canvas.width, canvas.height);
      }
      // A pixel of the colour: on the way from white to it, at least half way
      // (and not darker: the black of the texts and axes is no colour's).
      function mask(image, hex) {
        const c = [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
        const out = new Uint8Array(image.width * image.height);
        for (let i = 0; i < out.length; i += 1) {
          const alphas = [];
          for (let k = 0; k < 3; k += 1) {
            if (255 - c[k] > 40) alphas.push((255 - image.data[4 * i + k]) / (255 - c[k]));
            else if (Math.abs(image.data[4 * i + k] - c[k]) > 60) alphas.push(-1);
          }
          const least = Math.min(...alphas), most = Math.max(...alphas);
          out[i] = least >= 0.5 && most <= 1.15 && most - least < 0.3 ? 1 : 0;
        }
        return out;
      }
      function covered(from, to, w, h) {
        let count = 0, near = 0;
        for (let y = 0; y < h; y += 1) {
          for (let x = 0; x < w; x += 1) {
            if (!from[y * w + x]) continue;
            count += 1;
            let found = false;
            for (let dy = -1; dy <= 1 && !found; dy += 1) {
              for (let dx = -1; dx <= 1 && !found; dx += 1) {
                const yy = y + dy, xx = x + dx;
                found = yy >= 0 && yy < h && xx >= 0 && xx < w && to[yy * w + xx] === 1;
              }
            }
            near += found;
          }
        }
        return { count, near };
      }
      const [one, two] = [await pixels(a), await pixels(b)];
      const result = { sizes: [[one.width, one.height], [two.width, two.height]], colours: {} };
      if (one.width !== two.width || one.height !== two.height) return result;
      for (const hex of colours) {
        const [m1, m2] = [mask(one, hex), mask(two, hex)];
        const ab = covered(m1, m2, one.width, one.height);
        const ba = covered(m2, m1, one.width, one.height);
        result.colours[hex] = { pixels: [ab.count, ba.count], covered: [ab.near / ab.count, ba.near / ba.count] };
      }
      return result;
    }, { a, b, colours: [...strokes.keys()] });
  }

  // The same drawing: same size; each colour's pixels as many within 15 %,
  // and 97 % of each within a pixel of the other's.
  function differences(result) {
    const [[w1, h1], [w2, h2]] = result.sizes;
    if (w1 !== w2 || h1 !== h2) return [`sizes ${w1}x${h1} and ${w2}x${h2}`];
    const found = [];
    for (const [hex, { pixels, covered }] of Object.entries(result.colours)) {
      const what = `${strokes.get(hex)} (${hex}): ${pixels[0]} and ${pixels[1]} pixels, ` +
        `${covered.map(c => (100 * c).toFixed(1)).join(' and ')} % covered`;
      if (!(pixels[0] > 50 && pixels[1] > 50 && pixels[0] / pixels[1] > 1 / 1.15 &&
            pixels[0] / pixels[1] < 1.15 && covered[0] >= 0.97 && covered[1] >= 0.97)) {
        found.push(what);
      } else if (process.env.VERBOSE) {
        console.log(`same: ${what}`);
      }
    }
    return found;
  }

  const byRsvg = rsvg(svg, 'chart-rsvg');
  const byChromium = await chromiumPng(svg, 'chart-chromium');
  for (const d of differences(await compare(byRsvg, byChromium))) fail(`librsvg and Chromium differ: ${d}`);

  // The comparison tells a stroke twice as wide, and a stroke left out.
  const [widerName, widen] = chosen.wider;
  const [withoutName, leaveOut] = chosen.without;
  const wider = widen(svg);
  const without = leaveOut(svg);
  if (wider === svg) fail(`${chosen.what} has nothing to change for ${widerName}`);
  if (without === svg) fail(`${chosen.what} has nothing to change for ${withoutName}`);
  for (const [name, changed] of [[widerName, wider], [withoutName, without]]) {
    const found = differences(await compare(byRsvg, await chromiumPng(changed, name.replace(/ /g, '-'))));
    if (found.length === 0) fail(`the comparison does not tell ${name}`);
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures === 0) console.log(`librsvg and Chromium draw ${chosen.what} alike`);
process.exit(failures ? 1 : 0);
