'use strict';
// The page's own charts of a response, drawn as the command line draws its
// chart of one (its size, its panels of 680 x 140 on a logarithmic
// frequency axis, its ticks and text): the phase and the group delay, and
// designs overlaid, each design in a colour of its own, named in a legend.
// And the readout of either kind of chart: the panels (a plot-area in a
// group of class "panel") and the frequency of a point under the pointer.
window.dualreflexPlot = (() => {
  const width = 800;
  const left = 90;
  const right = 770;
  const top = 60;
  const high = 140;
  const step = 168;  // from one panel's top to the next
  const colours = ['#1f5fbf', '#c02020', '#008a00', '#b07000', '#8040c0', '#008a8a', '#e06000', '#505050'];
  const dashes = ['', '7 4', '2 3', '10 3 2 3'];
  const escaped = text => String(text).replace(/[&<>"]/g, c => `&#${c.charCodeAt(0)};`);
  const at = n => n.toFixed(1);
  const label = n => String(Number(n.toPrecision(6)));
  const least = values => values.reduce((a, b) => (b < a ? b : a), Infinity);
  const most = values => values.reduce((a, b) => (b > a ? b : a), -Infinity);

  // Ticks of a linear axis: a step of 1, 2 or 5 times a power of ten, about
  // four of them, the ends on ticks.
  function ticks(lo, hi) {
    if (!(hi > lo)) {
      lo -= 1;
      hi += 1;
    }
    const raw = (hi - lo) / 4;
    const power = 10 ** Math.floor(Math.log10(raw));
    const by = [1, 2, 5, 10].map(m => m * power).find(s => s >= raw * 0.999);
    const first = Math.floor(lo / by + 1e-9);
    const last = Math.ceil(hi / by - 1e-9);
    return Array.from({ length: last - first + 1 }, (_, n) => (first + n) * by);
  }
  // The frequency axis: where a frequency is drawn, and the lines of 1 to 9
  // times each power of ten, 1, 2 and 5 labelled.
  function frequencyAxis(low, highest) {
    const span = Math.log(highest / low) || 1;
    const x = f => left + (Math.log(f / low) / span) * (right - left);
    const lines = [];
    for (let power = 10 ** Math.floor(Math.log10(low)); power <= highest; power *= 10) {
      for (let m = 1; m < 10; m += 1) {
        const f = m * power;
        if (f >= low * 0.9999 && f <= highest * 1.0001) lines.push({ f, x: x(f), labelled: [1, 2, 5].includes(m) });
      }
    }
    return { x, lines };
  }

  // The chart: `panels` each { id, name, column }, `designs` each { name,
  // rows } (rows of the response: F and the columns), as SVG text.
  function chart(title, panels, designs) {
    const rows = designs.flatMap(design => design.rows);
    const frequencies = rows.map(row => row.F);
    const axis = frequencyAxis(least(frequencies), most(frequencies));
    // The legend's entries, in rows across the plot's width.
    const entries = [];
    let x = left;
    let row = 0;
    for (const design of designs.length > 1 ? designs : []) {
      const wide = 40 + 7.5 * design.name.length;
      if (x > left && x + wide > right) {
        x = left;
        row += 1;
      }
      entries.push({ x, y: 50 + 18 * row, design });
      x += wide;
    }
    const legend = entries.length > 0;
    const first = top + (legend ? 24 + 18 * row : 0);
    const height = first + panels.length * step - 28 + 60;
    const parts = [`<svg xmlns="http://www.w3.org/2000/svg" width="${width}.0" height="${height}.0" ` +
      `viewBox="0 0 ${width}.0 ${height}.0" font-family="DejaVu Sans, Verdana, sans-serif" font-size="12">`,
    `<title>${escaped(title)}</title>`, '<rect width="100%" height="100%" fill="white"/>',
    `<text class="title" x="400.0" y="26.0" text-anchor="middle" font-size="16">${escaped(title)}</text>`];
    // Past the colours, they come again with dashes: 32 designs each a
    // stroke of its own.
    const stroke = (design, n) => {
      const k = design.colour === undefined ? n : design.colour;
      const dash = dashes[Math.floor(k / colours.length) % dashes.length];
      return `stroke="${colours[k % colours.length]}"${dash ? ` stroke-dasharray="${dash}"` : ''}`;
    };
    if (legend) {
      parts.push('<g class="legend">', ...entries.map((entry, n) =>
        `<line x1="${at(entry.x)}" y1="${at(entry.y)}" x2="${at(entry.x + 20)}" y2="${at(entry.y)}" ` +
        `${stroke(entry.design, n)} stroke-width="3"/>` +
        `<text x="${at(entry.x + 26)}" y="${at(entry.y + 4)}">${escaped(entry.design.name)}</text>`), '</g>');
    }
    panels.forEach((panel, n) => {
      const y0 = first + n * step;
      const values = rows.map(row => row[panel.column]).filter(Number.isFinite);
      const marks = ticks(least(values), most(values));
      const lo = marks[0];
      const hi = marks[marks.length - 1];
      const y = v => y0 + high - ((v - lo) / (hi - lo)) * high;
      parts.push(`<g class="panel" id="${panel.id}">`,
        `<rect class="plot-area" x="${left}.0" y="${at(y0)}" width="${right - left}.0" height="${high}.0" fill="none" stroke="black"/>`,
        '<g class="grid" fill="none">',
        ...axis.lines.map(line => `<line x1="${at(line.x)}" y1="${at(y0)}" x2="${at(line.x)}" y2="${at(y0 + high)}" stroke="#e4e4e4"/>`),
        ...marks.map(v => `<line x1="${left}.0" y1="${at(y(v))}" x2="${right}.0" y2="${at(y(v))}" stroke="#e4e4e4"/>`),
        '</g><g class="y-ticks">',
        ...marks.map(v => `<line x1="85.0" y1="${at(y(v))}" x2="90.0" y2="${at(y(v))}" stroke="black"/>` +
          `<text x="82.0" y="${at(y(v) + 4)}" text-anchor="end">${label(v)}</text>`),
        '</g>',
        `<text class="y-name" transform="translate(24 ${at(y0 + high / 2)}) rotate(-90)" text-anchor="middle">${escaped(panel.name)}</text>`);
      designs.forEach((design, d) => {
        // A phase that wraps round starts a new line.
        const lines = [[]];
        let before = null;
        for (const row of design.rows) {
          const v = row[panel.column];
          if (!Number.isFinite(v)) continue;
          if (panel.wraps && before !== null && Math.abs(v - before) > 180) lines.push([]);
          lines[lines.length - 1].push(`${at(axis.x(row.F))},${at(y(v))}`);
          before = v;
        }
        for (const points of lines.filter(line => line.length > 0)) {
          parts.push(`<polyline class="${panel.id}" points="${points.join(' ')}" fill="none" ` +
            `${stroke(design, d)} stroke-width="2" stroke-linejoin="round"/>`);
        }
      });
      if (n === panels.length - 1) {
        parts.push('<g class="x-ticks">',
          ...axis.lines.map(line => `<line x1="${at(line.x)}" y1="${at(y0 + high)}" x2="${at(line.x)}" y2="${at(y0 + high + 3)}" stroke="black"/>` +
            (line.labelled ? `<text x="${at(line.x)}" y="${at(y0 + high + 19)}" text-anchor="middle">${label(line.f)}</text>` : '')),
          '</g>',
          `<text class="x-name" x="430.0" y="${at(y0 + high + 40)}" text-anchor="middle">Frequency (Hz)</text>`);
      }
      parts.push('</g>');
    });
    parts.push('</svg>');
    return `${parts.join('\n')}\n`;
  }

  // Where a chart's panels are, in its own units: { width, panels: [{ id,
  // name, top, bottom }] }, from its SVG text.
  function layout(svg) {
    const size = /<svg[^>]* width="([\d.]+)"/.exec(svg);
    const panels = [];
    const panel = /<g class="panel" id="([\w-]+)">\s*<rect class="plot-area" x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"[^]*?class="y-name"[^>]*>([^<]*)</g;
    for (let m = panel.exec(svg); m; m = panel.exec(svg)) {
      panels.push({ id: m[1], left: +m[2], right: +m[2] + +m[4], top: +m[3], bottom: +m[3] + +m[5],
        name: new DOMParser().parseFromString(m[6], 'text/html').body.textContent });
    }
    const points = [];
    const point = /<circle cx="([\d.]+)" cy="([\d.]+)"[^>]*>\s*<title>([^<]*)<\/title>/g;
    for (let m = point.exec(svg); m; m = point.exec(svg)) {
      points.push({ x: +m[1], y: +m[2], title: new DOMParser().parseFromString(m[3], 'text/html').body.textContent });
    }
    return { width: size ? +size[1] : width, panels, points };
  }

  return { chart, layout, colours };
})();
