'use strict';
// The builder's panel: a form of the command line's options, run by the
// command line's own code (dualreflex_command in web_command.cpp) in a
// module of its own in a worker (panel_worker.js), so that the page stays
// responsive while it computes, and Stop ends the worker (a fresh one takes
// the next command). The form makes the argument vector that a shell would
// pass; what the program writes to standard output and standard error, its
// exit status, its SVG chart and its drawing of the box are shown as they
// come, and results of more rows than the page lays out are offered as a
// file, their first rows shown. The form's state is the page's address, so
// a design is shared by its link and the back button steps through the
// designs computed. page.js calls dualreflexPanel.attach with the screen's
// module once it has loaded; the form's option names are those of the
// module's option table.
window.dualreflexPanel = (() => {
  const $ = id => document.getElementById(id);
  const panel = $('panel');
  const form = $('design');
  const outcome = $('outcome');
  const errors = $('errors');
  const output = $('output');
  const charts = $('charts');
  const chartsPlace = charts.nextElementSibling;
  const fullWindow = $('full-window');
  const readout = $('readout');
  const commandLine = $('command');
  const stopButton = $('stop');
  const more = $('more');
  let ready = false;
  const chartFile = '/tmp/chart.svg';
  // The build plan's drawing, under the name that the command shown gives.
  const drawingFile = 'box.svg';

  // The address's own short names of four options; every other field of the
  // form is named as the option it gives. The driver file's field holds the
  // file's text, which is given to the command line under this name: as its
  // UTF-8, or, for a file loaded (or a kept driver chosen) and not edited
  // since, as the file's own bytes, which the text box cannot hold (bytes
  // that are no UTF-8, line ends of CR alone), so that the command answers
  // as the terminal's does for that file.
  const fieldOf = { 'end-correction': 'k', temperature: 't', driver: 'driverfile', 'per-octave': 'po' };
  const driverFile = 'driver.txt';
  let loaded = null;  // the file loaded: { text (as the text box holds it), bytes }
  const givenOf = state => {
    const text = state.get('driverfile');
    if (text === null) return {};
    return { [driverFile]: loaded && loaded.text === text ? loaded.bytes : text };
  };
  // A kept driver's bytes in the project, as base64.
  const base64Of = bytes => {
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(binary);
  };
  const bytesOf = base64 => {
    try {
      return Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    } catch {
      return null;
    }
  };
  // The options that take a value and have a field (the format is chosen on
  // its own), and --build, as [field, option] in the order of the command
  // line's help: from the module's option table, once it is there.
  let valued = [];
  let fieldNames = [];
  const formFields = [...new Set([...form.elements].map(field => field.name).filter(name => name))];
  function valuedOptions(module) {
    const at = module._dualreflex_options();
    const table = new TextDecoder().decode(module.HEAPU8.subarray(at, module.HEAPU8.indexOf(0, at)));
    return table.split('\n').filter(line => line !== '').map(line => line.split('\t'))
      .filter(([option, argument]) => (argument !== '' || option === 'build') && option !== 'format')
      .map(([option]) => [fieldOf[option] || option, option])
      .filter(([field]) => form.elements[field]);
  }

  // The form's state: the fields that differ from their defaults.
  function formState() {
    const state = new URLSearchParams();
    for (const name of fieldNames) {
      const field = form.elements[name];
      if (name === 'units') {
        if (field.value === 'imperial') state.set(name, 'imperial');
      } else if (field.type === 'checkbox') {
        if (field.checked) state.set(name, '1');
      } else if (name === 'format') {
        if (field.value !== 'text') state.set(name, field.value);
      } else if (field.value !== '') {
        state.set(name, field.value);
      }
    }
    return state;
  }
  function showState(state) {
    for (const name of formFields) {
      const field = form.elements[name];
      const value = state.get(name);
      if (name === 'units') field.value = value === 'imperial' ? 'imperial' : 'metric';
      else if (field.type === 'checkbox') field.checked = value === '1';
      else if (name === 'format') field.value = ['table', 'csv', 'json'].includes(value) ? value : 'text';
      else field.value = value === null ? '' : value;
    }
    for (const part of form.querySelectorAll('details')) part.open = [...part.querySelectorAll('[name]')].some(f => state.has(f.name));
  }

  // The argument vector, as typed on the command line.
  function argumentsOf(state, format) {
    const args = [];
    if (state.get('units') === 'imperial') args.push('--imperial');
    for (const [field, option] of valued) {
      const value = state.get(field);
      if (value === null) continue;
      if (option === 'build') args.push('--build');
      else if (option === 'align') args.push(value === 'free' ? '--align=free' : '--align');
      else args.push(`--${option}`, { driverfile: driverFile, drawing: drawingFile }[field] || value);
    }
    if (state.get('response') === '1') args.push('--response');
    if (format !== 'text') args.push('--format', format);
    return args;
  }
  // The command line draws a chart of a sweep of one quantity, of the
  // response of one design with a driver, and of the search's boxes.
  function chartable(state) {
    if (state.has('align')) return true;
    const swept = ['vb', 'f1', 'd'].filter(name => (state.get(name) || '').includes(':')).length +
      (state.get('slot') || '').split(/x/i).filter(side => side.includes(':')).length;
    return state.get('response') === '1' ? swept === 0 : swept === 1;
  }
  // A word is quoted as a shell would need it.
  const quoted = word => (/^[\w.:,+=@%/-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`);

  const decoder = new TextDecoder();
  const stored = key => {
    try {
      return JSON.parse(localStorage.getItem(key));
    } catch {
      return null;
    }
  };
  // Whether it was stored: with the storage full or forbidden, the page
  // goes on without it.
  const store = (key, value) => {
    try {
      localStorage.setItem(key, JSON.stringify(value));
      return true;
    } catch {
      return false;
    }
  };
  // The worker that runs the command line, one command at a time: its
  // exit status, standard output and error as bytes, and the files that it
  // wrote of those named in `files` ({ path: bytes }).
  let worker = null;
  let waiting = null;  // the running command's promise
  let memory = 0;  // the size of the worker module's memory when the last command began
  const stopped = new Error('stopped');
  function startWorker() {
    worker = new Worker('panel_worker.js');
    worker.onmessage = ({ data }) => {
      const command = waiting;
      waiting = null;
      if (data.error !== undefined) {
        if (command) command.reject(new Error(data.error));
        return;
      }
      memory = data.memory;
      if (command) command.resolve(data);
    };
    worker.onerror = e => {
      e.preventDefault();
      const command = waiting;
      waiting = null;
      worker.terminate();
      startWorker();
      if (command) command.reject(new Error(e.message || 'the worker failed'));
    };
  }
  function stop() {
    const command = waiting;
    if (!command) return;
    waiting = null;
    worker.terminate();
    startWorker();
    command.reject(stopped);
  }
  function run(args, files, given) {
    stop();
    return new Promise((resolve, reject) => {
      waiting = { resolve, reject };
      worker.postMessage({ args, files, given });
    });
  }
  let latest = 0;  // the newest command asked for: only its results are shown
  // While a command computes, the page says so and offers to stop it; the
  // verdict and the results of the one before stay until it is done.
  function busy(on) {
    $('computing').hidden = !on;
    $('results').setAttribute('aria-busy', String(on));
  }
  // Runs `args` as the newest command: its result, or null when it was
  // stopped, failed or overtaken by a newer one (the outcome says which).
  async function newest(task) {
    const mine = ++latest;
    busy(true);
    try {
      const result = await task();
      return mine === latest ? result : null;
    } catch (error) {
      if (mine === latest) {
        outcome.textContent = error === stopped ? 'Stopped.' : `The command could not run: ${error.message}`;
      }
      return null;
    } finally {
      if (mine === latest) busy(false);
    }
  }

  // The charts: the command line's, and the page's own of the phase and the
  // group delay, each with a readout of the values under the pointer.
  let designs = [];  // the response's designs: { name, rows }
  const views = {};  // each chart's { svg layout, address }
  const chartNames = { spl: ['SPL'], excursion: ['X'], ports: ['VP1', 'VP2', 'VP3'], impedance: ['Z', 'ZPHASE'],
    phase: ['PHASE'], delay: ['GD'] };
  // The designs of a response's JSON, each named by its name and the
  // quantities that differ from one design to the next.
  function designsOf(bytes) {
    try {
      const all = decoder.decode(bytes).split('\n').filter(line => line.startsWith('{')).map(line => JSON.parse(line))
        .filter(design => Array.isArray(design.response) && design.response.length > 0);
      const differ = ['VB', 'F1', 'D', 'W', 'H'].filter(key => all.some(design => design[key] !== all[0][key]));
      return all.map((design, n) => ({
        name: [design.name, ...differ.map(key => `${key} ${design[key]}`)].filter(Boolean).join(' ') || `design ${n + 1}`,
        rows: design.response,
      }));
    } catch {
      return [];
    }
  }
  const overlayPanels = [{ id: 'spl', name: 'SPL (dB)', column: 'SPL' }, { id: 'excursion', name: 'X (mm)', column: 'X' },
    { id: 'impedance', name: 'Z (Ω)', column: 'Z' }];
  const titleOf = svg => {
    const title = /<title>([^<]*)<\/title>/.exec(svg);
    return title ? new DOMParser().parseFromString(title[1], 'text/html').body.textContent : 'the chart';
  };
  function showChart(id, svg, drawn = designs) {
    const figure = $(id);
    const view = views[id];
    if (view) URL.revokeObjectURL(view.address);
    delete views[id];
    figure.hidden = !svg;
    if (svg) {
      const address = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      const layout = window.dualreflexPlot.layout(svg);
      views[id] = { address, layout, designs: drawn };
      const image = figure.querySelector('img');
      image.src = figure.querySelector('a').href = address;
      image.alt = `${{ chart: 'The chart: ', 'box-drawing': 'The drawing: ' }[id] || ''}${titleOf(svg)}`;
      figure.querySelector('.canvas').style.minWidth = `${layout.width}px`;
    }
    charts.hidden = Object.keys(views).length === 0;
    $('phase-switch').hidden = designs.length === 0;
    // (The drawing and the search's chart have nothing to read.)
    readout.hidden = !Object.values(views).some(({ layout }) => layout.panels.length + layout.points.length > 0);
    readout.textContent = 'Point at a curve (or tap it) for its values.';
    for (const cursor of charts.querySelectorAll('.cursor')) cursor.remove();
  }
  const phaseSwitch = $('phase');
  function drawPhase() {
    showChart('phase-chart', phaseSwitch.checked && designs.length > 0 && window.dualreflexPlot.chart(
      'Phase and group delay', [{ id: 'phase', name: 'Phase (°)', column: 'PHASE', wraps: true },
        { id: 'delay', name: 'Group delay (ms)', column: 'GD' }], designs));
  }
  // The values under the pointer: the design point nearest in a sweep's
  // chart, the row of the response nearest in frequency in a panel.
  function readAt(figure, e) {
    const view = views[figure.id];
    if (!view) return;
    const image = figure.querySelector('img');
    const box = image.getBoundingClientRect();
    const scale = view.layout.width / box.width;
    const x = (e.clientX - box.left) * scale;
    const y = (e.clientY - box.top) * scale;
    let at = null;
    let text = '';
    const points = view.layout.points;
    if (points.length > 0) {
      const point = points.reduce((a, b) => (Math.abs(b.x - x) < Math.abs(a.x - x) ? b : a));
      at = point.x;
      text = point.title;
    } else {
      const area = view.layout.panels.find(p => y >= p.top - 14 && y <= p.bottom + 14 && x >= p.left - 8 && x <= p.right + 8);
      const designs = view.designs;
      if (!area || designs.length === 0) return;
      const all = designs.flatMap(design => [design.rows[0].F, design.rows[design.rows.length - 1].F]);
      const low = Math.min(...all);
      const high = Math.max(...all);
      const t = Math.min(1, Math.max(0, (x - area.left) / (area.right - area.left)));
      const f = low * (high / low) ** t;
      const nearest = rows => rows.reduce((a, b) => (Math.abs(Math.log(b.F / f)) < Math.abs(Math.log(a.F / f)) ? b : a));
      const columns = chartNames[area.id] || [];
      const first = nearest(designs[0].rows);
      at = area.left + (Math.log(first.F / low) / Math.log(high / low || 2)) * (area.right - area.left);
      const values = row => (columns.length === 1 ? String(row[columns[0]])
        : columns.map(column => `${column} ${row[column]}`).join(', '));
      text = designs.length === 1
        ? `${first.F} Hz: ${area.name} ${values(first)}`
        : `${area.name}: ${designs.map(design => { const row = nearest(design.rows); return `${design.name} ${values(row)} at ${row.F} Hz`; }).join('; ')}`;
    }
    readout.textContent = text;
    let cursor = figure.querySelector('.cursor');
    if (!cursor) {
      cursor = document.createElement('div');
      cursor.className = 'cursor';
      figure.querySelector('.canvas').append(cursor);
    }
    cursor.style.left = `${(at / view.layout.width) * 100}%`;
  }
  for (const figure of charts.querySelectorAll('figure')) {
    figure.querySelector('img').addEventListener('pointermove', e => readAt(figure, e));
    figure.querySelector('img').addEventListener('pointerdown', e => readAt(figure, e));
  }
  phaseSwitch.checked = stored('dualreflex.phase') === true;
  phaseSwitch.addEventListener('change', () => {
    store('dualreflex.phase', phaseSwitch.checked);
    drawPhase();
  });
  // A wider panel on a wide window, remembered; the charts full window
  // (Esc or the button closes it).
  const wideButton = $('wide');
  const widen = on => {
    document.documentElement.classList.toggle('wide-panel', on);
    wideButton.setAttribute('aria-pressed', String(on));
  };
  widen(stored('dualreflex.wide') === true);
  wideButton.addEventListener('click', () => {
    const on = wideButton.getAttribute('aria-pressed') !== 'true';
    widen(on);
    store('dualreflex.wide', on);
  });
  const fullButton = $('full');
  fullButton.addEventListener('click', () => {
    if (fullWindow.open) {
      fullWindow.close();
      return;
    }
    fullWindow.append(charts);
    fullButton.textContent = 'Close the full window (Esc)';
    fullWindow.showModal();
  });
  fullWindow.addEventListener('close', () => {
    chartsPlace.before(charts);
    fullButton.textContent = 'Full window';
    fullButton.focus();
  });

  // The project: the designs kept and the drivers, in the browser's storage
  // across visits, exported and imported as one JSON file; the installed
  // app opens with the last design computed.
  const project = { designs: [], drivers: [], last: '' };
  const keepButton = $('keep');
  const keptList = $('kept-list');
  const driverChoice = $('f-drivers');
  const projectSays = $('project');
  const keepWhy = $('keep-why');
  let keeping = null;  // the design that Keep keeps: { name, query }
  let loadedName = '';
  const text = value => typeof value === 'string';
  // A project's parts as the page keeps them, or null for what is none.
  function projectOf(data) {
    if (!data || typeof data !== 'object' || !Array.isArray(data.designs) || !Array.isArray(data.drivers)) return null;
    return {
      designs: data.designs.filter(d => d && text(d.name) && text(d.query))
        .map(d => ({ name: d.name, query: d.query, shown: d.shown !== false })),
      // (A driver kept by a page before its bytes were kept has its text alone.)
      drivers: data.drivers.filter(d => d && text(d.name) && text(d.text)).map(d => ({ name: d.name, text: d.text,
        ...(text(d.bytes) && bytesOf(d.bytes) ? { bytes: d.bytes } : {}) })),
      last: text(data.last) ? data.last : '',
    };
  }
  function takeProject(data) {
    const taken = projectOf(data);
    if (taken) Object.assign(project, taken);
    return taken !== null;
  }
  // Stored, or the page says that the browser keeps nothing.
  const projectHint = projectSays.textContent;
  const notKept = 'This browser does not keep the designs (its storage is full or turned off): export the project to keep them.';
  function storeProject() {
    if (!store('dualreflex.project', project)) projectSays.textContent = notKept;
    else if (projectSays.textContent === notKept) projectSays.textContent = projectHint;
  }
  function saveProject() {
    storeProject();
    showProject();
  }
  // The list of the kept designs. A name changed or a design shown or
  // hidden changes its own item only, so that the focus stays where it is;
  // a design removed leaves it on the one that takes its place.
  function showProject() {
    keptList.replaceChildren(...project.designs.map((design, n) => {
      const item = document.createElement('li');
      const shown = document.createElement('input');
      shown.type = 'checkbox';
      shown.checked = design.shown;
      shown.addEventListener('change', () => {
        design.shown = shown.checked;
        storeProject();
        drawOverlay();
      });
      const name = document.createElement('input');
      name.value = design.name;
      name.setAttribute('aria-label', `The name of kept design ${n + 1}`);
      const button = (label, act) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', act);
        return b;
      };
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      const open = button('Open', () => openDesign(design.query));
      const remove = button('Remove', () => {
        const at = project.designs.indexOf(design);
        project.designs.splice(at, 1);
        saveProject();
        drawOverlay();
        const items = keptList.children;
        const next = items[Math.min(at, items.length - 1)];
        (next ? next.lastElementChild : keepButton.disabled ? $('export') : keepButton).focus();
      });
      const label = () => {
        shown.setAttribute('aria-label', `Show ${design.name}`);
        open.setAttribute('aria-label', `Open ${design.name}`);
        remove.setAttribute('aria-label', `Remove ${design.name}`);
      };
      // (A name left empty is the design's number.)
      name.addEventListener('change', () => {
        design.name = name.value.trim() === '' ? `Design ${project.designs.indexOf(design) + 1}` : name.value;
        name.value = design.name;
        label();
        storeProject();
        drawOverlay();
      });
      label();
      item.append(shown, swatch, name, open, remove);
      return item;
    }));
    driverChoice.replaceChildren(driverChoice.options[0],
      ...project.drivers.map((driver, n) => new Option(driver.name, String(n))));
  }
  function openDesign(query) {
    const state = new URLSearchParams(query);
    showState(state);
    compute(formState()).then(done => {
      const address = `${location.pathname}?${query}`;
      if (done && address !== `${location.pathname}${location.search}`) history.pushState(null, '', address);
    });
  }
  // The kept designs with a driver, drawn over each other in their colours
  // (each design's rows of the response, as the command line computes them).
  const responses = new Map();  // a design's address: its designs' rows
  let drawing = Promise.resolve();
  function drawOverlay() {
    drawing = drawing.then(async () => {
      const drawn = [];
      let colour = 0;
      for (const design of project.designs) {
        const state = new URLSearchParams(design.query);
        if (!state.has('fs') && !state.has('driverfile')) continue;
        if (!responses.has(design.query)) {
          if (waiting) return;  // the panel computes: drawn again when it is done
          state.set('response', '1');
          try {
            const result = await run(argumentsOf(state, 'json'), [], givenOf(state));
            responses.set(design.query, result.status === 0 ? designsOf(result.out) : []);
          } catch {
            return;
          }
        }
        const own = responses.get(design.query);
        design.colour = colour;
        colour += own.length;
        if (design.shown) {
          drawn.push(...own.map((d, n) => ({ name: own.length > 1 ? `${design.name}: ${d.name}` : design.name, rows: d.rows,
            colour: design.colour + n })));
        }
      }
      const swatches = keptList.querySelectorAll('.swatch');
      project.designs.forEach((design, n) => {
        swatches[n].style.background = design.colour === undefined ? 'transparent'
          : window.dualreflexPlot.colours[design.colour % window.dualreflexPlot.colours.length];
      });
      showChart('overlay-chart', drawn.length > 0 && window.dualreflexPlot.chart('The kept designs', overlayPanels, drawn), drawn);
    });
  }
  keepButton.addEventListener('click', () => {
    if (!keeping) return;
    const { query } = keeping;
    project.designs.push({ name: keeping.name || `Design ${project.designs.length + 1}`, query, shown: true });
    saveProject();
    drawOverlay();
  });
  $('f-load').addEventListener('change', async e => {
    const file = e.target.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    form.elements.driverfile.value = decoder.decode(bytes);
    loaded = { text: form.elements.driverfile.value, bytes };
    loadedName = file.name;
  });
  // Typed or pasted into, the text box is the driver file.
  form.elements.driverfile.addEventListener('input', () => { loaded = null; });
  driverChoice.addEventListener('change', () => {
    const driver = project.drivers[Number(driverChoice.value)];
    if (!driver) return;
    form.elements.driverfile.value = driver.text;
    const bytes = driver.bytes && bytesOf(driver.bytes);
    loaded = bytes ? { text: form.elements.driverfile.value, bytes } : null;
  });
  $('keep-driver').addEventListener('click', () => {
    const driverText = form.elements.driverfile.value;
    if (driverText.trim() === '') {
      projectSays.textContent = 'No driver file to keep: paste its text or load one.';
      return;
    }
    project.drivers.push({ name: loadedName || `Driver ${project.drivers.length + 1}`, text: driverText,
      ...(loaded && loaded.text === driverText ? { bytes: base64Of(loaded.bytes) } : {}) });
    loadedName = '';
    saveProject();
    projectSays.textContent = `Kept the driver ${project.drivers[project.drivers.length - 1].name}.`;
  });
  $('export').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([`${JSON.stringify({ dualreflex: 'project', version: 1, ...project,
      designs: project.designs.map(({ name, query, shown }) => ({ name, query, shown })) }, null, 1)}\n`],
    { type: 'application/json' }));
    link.download = 'dualreflex-project.json';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });
  $('import').addEventListener('change', async e => {
    const file = e.target.files[0];
    if (!file) return;
    let data = null;
    try {
      data = JSON.parse(await file.text());
    } catch {}
    const imported = data && data.dualreflex === 'project' ? projectOf(data) : null;
    const kept = project.designs.length + project.drivers.length;
    if (!imported) {
      projectSays.textContent = `${file.name} is not a dualreflex project: nothing imported.`;
    } else if (kept > 0 && !confirm(`Replace the ${project.designs.length} kept designs and ` +
      `${project.drivers.length} drivers with the project in ${file.name}? (Export first to keep them.)`)) {
      projectSays.textContent = `Nothing imported from ${file.name}: the kept designs and drivers stay.`;
    } else {
      Object.assign(project, imported);
      projectSays.textContent = `Imported ${project.designs.length} designs and ${project.drivers.length} drivers from ${file.name}.`;
      saveProject();
      drawOverlay();
    }
    e.target.value = '';
  });
  takeProject(stored('dualreflex.project'));
  showProject();

  // Results of more lines than this, or more bytes (a JSON line is a whole
  // design), are offered as a file, their first whole lines shown.
  const mostLines = 5000;
  const mostBytes = 1e6;
  const linesShown = 200;
  const extension = { text: 'txt', table: 'txt', csv: 'csv', json: 'json' };
  // The result's text, or the messages' (`pre`), shown, or where they are
  // too large, their first lines, the whole offered in the paragraph
  // `place` as the file `name`.
  const addresses = new Map();  // each paragraph's file
  function showPart(pre, place, bytes, name) {
    let lines = 0;
    let cut = 0;
    let shown = 0;
    for (let n = 0; n < bytes.length; n += 1) {
      if (bytes[n] !== 10) continue;
      lines += 1;
      if (lines <= linesShown && n < mostBytes) {
        cut = n + 1;
        shown = lines;
      }
    }
    if (addresses.has(place)) URL.revokeObjectURL(addresses.get(place));
    addresses.delete(place);
    const whole = lines <= mostLines && bytes.length <= mostBytes;
    place.hidden = whole;
    const text = decoder.decode(whole ? bytes : bytes.subarray(0, cut));
    pre.textContent = text;
    pre.hidden = text === '';
    if (whole) return;
    const address = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    addresses.set(place, address);
    const link = place.querySelector('a');
    link.href = address;
    link.download = name;
    place.firstChild.textContent = shown > 0 ? `The first ${shown.toLocaleString('en')} of ${lines.toLocaleString('en')} lines. `
      : `Too large to show (${(bytes.length / 1e6).toFixed(1)} MB). `;
  }
  const showOutput = (bytes, format) => showPart(output, more, bytes, `dualreflex-results.${extension[format]}`);

  // The box that a search found, as its output states it (the text's KEY =
  // VALUE lines before the first blank line, the CSV's row "best", the
  // JSON's "best": the same digits in each): its values by key, as text,
  // or null when it has not those that its design needs.
  function foundBox(bytes, format, free) {
    const out = decoder.decode(bytes);
    let values = null;
    if (format === 'text') {
      values = {};
      for (const line of out.split('\n\n')[0].split('\n')) {
        const pair = /^([A-Z][A-Z\d_]*) = (\S+)/.exec(line);
        if (pair) values[pair[1]] = pair[2];
      }
    } else if (format === 'csv') {
      const [head, ...rows] = out.split('\n').map(line => line.split(','));
      const best = rows.find(row => row[0] === 'best');
      if (best) values = Object.fromEntries(head.map((key, n) => [key, best[n]]));
    } else if (format === 'json') {
      // (Its numbers' digits as written, not as JSON.parse would give them.)
      const best = /"best":\{([^}]*)\}/.exec(out);
      if (best) values = Object.fromEntries(Array.from(best[1].matchAll(/"(\w+)":(-?[\d.]+)/g), ([, key, value]) => [key, value]));
    }
    const number = key => values && /^[\d.]+$/.test(values[key] || '');
    return ['VB', 'D', 'F3', ...(free ? ['SHARE', 'FP1', 'FP2', 'FP3', 'F1_BUILT'] : ['F1'])].every(number)
      ? values : null;
  }
  // The box that a search found, to keep: a design of it with the search's
  // driver, drive and losses, as the command line states it: --vb, --f1 and
  // --d, and for the free box its share and its tunings (--f1 its lower
  // tuning as built). The search cuts its ports with the ends they are
  // simulated with; the command line cuts a design's for K = 1 D unless
  // --end-correction gives K, and then simulates them with K too. So the
  // kept box is given the search's K, or, when the search took the ports'
  // real ends, those of ports 1 and 3 (mixed, 0.732 D): cut as simulated,
  // the ports tune where they say, and the response is the search's box's
  // whatever K (only port 2's length, through the partition, is written
  // for 0.732 D in place of its 0.850 D).
  function foundDesign(state, box) {
    const free = state.get('align') === 'free';
    const kept = new URLSearchParams(state);
    for (const name of ['align', 'ripple', 'up-to', 'max-port', 'response', 'format']) kept.delete(name);
    kept.set('vb', box.VB);
    kept.set('f1', free ? box.F1_BUILT : box.F1);
    kept.set('d', box.D);
    if (free) {
      kept.set('share', box.SHARE);
      kept.set('tune', `${box.FP1},${box.FP2},${box.FP3}`);
    }
    if (!kept.has('k')) kept.set('k', 'mixed');
    const query = new URLSearchParams(fieldNames.filter(name => kept.has(name)).map(name => [name, kept.get(name)]));
    const unit = state.get('units') === 'imperial' ? 'ft3' : 'L';
    const name = state.get('name');
    return { name: `found: ${name ? `${name}, ` : ''}the ${free ? 'free' : 'design\'s'} box of ${box.VB} ${unit}, F3 ${box.F3} Hz`,
      query: query.toString() };
  }

  // The field of the option that a usage error names is marked invalid
  // (and, for a design asked for in the form, has the focus): of the options
  // it names, the first that the form gives, or else (and when one is
  // missing) the first.
  function markInvalid(message, focusing, state) {
    for (const field of form.querySelectorAll('[aria-invalid]')) field.removeAttribute('aria-invalid');
    const fields = Array.from(message.matchAll(/--([a-z][a-z\d-]*)/g), ([, option]) =>
      ({ imperial: 'units', response: 'response', format: 'format' }[option] ||
        (valued.find(([, name]) => name === option) || [])[0])).filter(Boolean);
    const named = (!message.includes('missing') && fields.find(name => state.has(name))) || fields[0];
    const field = named && (named === 'units' ? form.elements.units[0] : form.elements[named]);
    if (!field) return;
    field.setAttribute('aria-invalid', 'true');
    if (!focusing) return;
    for (let part = field.closest('details'); part; part = part.parentElement.closest('details')) part.open = true;
    field.focus();
  }

  async function compute(state, focusing = false) {
    const format = state.get('format') || 'text';
    const args = argumentsOf(state, format);
    const plotted = chartable(state);
    const response = state.get('response') === '1';
    // A chart of a response comes with the response's rows (its JSON) for
    // the readout and the page's own panels.
    const given = givenOf(state);
    const both = await newest(async () => {
      const files = [chartFile, drawingFile];
      const first = await run(plotted ? [...args, `--plot=${chartFile}`] : args, files, given);
      // (Not for more than the page would draw.) A search's box is read
      // from its own output, but from its JSON when that is the table.
      const data = (response || (state.has('align') && format === 'table')) && first.status === 0 &&
        format !== 'json' && first.out.length < 4e6 ? await run(argumentsOf(state, 'json'), [], given) : first;
      return [first, data];
    });
    if (!both) return false;
    const [result, data] = both;
    // Keep keeps the design computed, or the box that a search found.
    const searched = state.has('align');
    const found = searched && result.status === 0 &&
      foundBox(data.out, data === result ? format : 'json', state.get('align') === 'free');
    keeping = result.status !== 0 ? null
      : searched ? found && foundDesign(state, found) : { name: state.get('name'), query: state.toString() };
    keepButton.disabled = !keeping;
    keepWhy.hidden = !!keeping;
    keepWhy.textContent = keeping ? '' : `Nothing to keep: ${result.status === 2 ? 'the options are wrong'
      : searched ? 'the search found no box' : 'the design failed'}.`;
    // (The list of the kept designs stays as it is, and the focus in it.)
    project.last = state.toString();
    storeProject();
    commandLine.textContent = `dualreflex ${args.map(quoted).join(' ')}`;
    const err = decoder.decode(result.err);
    showOutput(result.out, format);
    showPart(errors, $('more-errors'), result.err, 'dualreflex-messages.txt');
    errors.className = result.status === 0 ? 'warnings' : 'failed';
    designs = response && data.out.length < 4e6 ? designsOf(data.out) : [];
    // A sweep's response: its designs overlaid, drawn by the page.
    const chart = result.files[chartFile];
    const overlaid = !chart && designs.length > 1 && designs.reduce((n, d) => n + d.rows.length, 0) <= 50000;
    showChart('chart', chart ? decoder.decode(chart)
      : overlaid && window.dualreflexPlot.chart(`The response of ${designs.length} designs`, overlayPanels, designs), designs);
    const drawing = result.files[drawingFile];
    showChart('box-drawing', drawing && decoder.decode(drawing), []);
    drawPhase();
    drawOverlay();
    // The verdict names the error, not a warning before it.
    const lines = err.split('\n');
    const firstError = (result.status !== 0 && lines.find(line => line !== '' && !/^dualreflex: (.*: )?warning: /.test(line))) ||
      lines[0];
    markInvalid(result.status === 2 ? firstError : '', focusing, state);
    outcome.textContent = {
      0: err === '' ? 'Computed.' : 'Computed, with warnings.',
      1: `The design failed: ${firstError}`,
      2: `The options are wrong: ${firstError}`,
    }[result.status] || `Exit status ${result.status}: ${firstError}`;
    return true;
  }

  async function download(format) {
    const state = formState();
    const result = await newest(() => run(argumentsOf(state, format), [], givenOf(state)));
    if (!result) return;
    if (result.status !== 0 || result.out.length === 0) {
      await compute(state);
      outcome.textContent = `No ${format.toUpperCase()}: ${decoder.decode(result.err).split('\n')[0]}`;
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([result.out], { type: format === 'csv' ? 'text/csv' : 'application/json' }));
    link.download = `dualreflex.${format}`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // A design from the address: the page's own link, or a shared one.
  const hasDesign = state => ['vb', 'f1', 'd', 'slot', 'align'].some(name => state.has(name));
  function fromAddress() {
    const state = new URLSearchParams(location.search);
    showState(state);
    if (ready && hasDesign(state)) compute(formState());
  }

  form.addEventListener('submit', e => {
    e.preventDefault();
    if (!ready) return;
    const state = formState();
    const address = `${location.pathname}${state.toString() ? `?${state}` : ''}`;
    // The address is the design's once it is computed.
    compute(state, true).then(done => {
      if (done && address !== `${location.pathname}${location.search}`) history.pushState(null, '', address);
    });
  });
  $('csv').addEventListener('click', () => ready && download('csv'));
  $('json').addEventListener('click', () => ready && download('json'));
  stopButton.addEventListener('click', stop);
  window.addEventListener('popstate', fromAddress);

  // Open beside the screen on a wide window; below it on a narrow one,
  // closed until asked for or a link brings a design.
  const wide = matchMedia('(min-width: 64rem)');
  wide.addEventListener('change', () => { panel.open = wide.matches; });
  const initial = new URLSearchParams(location.search);
  showState(initial);
  if (hasDesign(initial) || wide.matches) panel.open = true;
  return {
    // `module` is the screen's: its option table names the form's options.
    attach(module) {
      valued = valuedOptions(module);
      fieldNames = ['units', ...valued.map(([field]) => field), 'response', 'format'];
      ready = true;
      startWorker();
      // The installed app opens with the last design of the project.
      if (location.search === '' && project.last && matchMedia('(display-mode: standalone)').matches) {
        history.replaceState(null, '', `${location.pathname}?${project.last}`);
      }
      fromAddress();
      drawOverlay();
    },
    // The size of the worker module's memory when the last command began.
    get memory() {
      return memory;
    },
  };
})();
