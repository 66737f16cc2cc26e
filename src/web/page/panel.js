'use strict';
// The builder's panel: a form of the command line's options, run by the
// command line's own code (dualreflex_command in web_command.cpp) in a
// module of its own in a worker (panel_worker.js), so that the page stays
// responsive while it computes, and Stop ends the worker (a fresh one takes
// the next command). The form makes the argument vector that a shell would
// pass; what the program writes to standard output and standard error, its
// exit status and its SVG chart are shown as they come, and results of more
// rows than the page lays out are offered as a file, their first rows
// shown. The form's state is the page's address, so a design is shared by
// its link and the back button steps through the designs computed. page.js
// calls dualreflexPanel.attach once the screen's program has loaded.
window.dualreflexPanel = (() => {
  const $ = id => document.getElementById(id);
  const panel = $('panel');
  const form = $('design');
  const outcome = $('outcome');
  const errors = $('errors');
  const output = $('output');
  const chart = $('chart');
  const chartImage = chart.querySelector('img');
  const chartLink = chart.querySelector('a');
  const commandLine = $('command');
  const stopButton = $('stop');
  const more = $('more');
  const moreLink = more.querySelector('a');
  let ready = false;
  let chartAddress = null;
  let moreAddress = null;
  const chartFile = '/tmp/chart.svg';

  // The address's names of the options that take a value, in the order of
  // the command line's help.
  const valued = [['vb', 'vb'], ['f1', 'f1'], ['d', 'd'], ['name', 'name'], ['k', 'end-correction'],
    ['t', 'temperature'], ['slot', 'slot'], ['fs', 'fs'], ['qes', 'qes'], ['qms', 'qms'], ['qts', 'qts'],
    ['vas', 'vas'], ['re', 're'], ['le', 'le'], ['sd', 'sd'], ['xmax', 'xmax'], ['voltage', 'voltage'],
    ['power', 'power'], ['ql', 'ql'], ['qp', 'qp'], ['freq', 'freq'], ['po', 'per-octave']];
  const fieldNames = ['units', ...valued.map(([field]) => field), 'response', 'format'];
  const driverFields = ['fs', 'qes', 'qms', 'qts', 'vas', 're', 'le', 'sd', 'xmax', 'voltage', 'power', 'ql', 'qp',
    'freq', 'po', 'response'];

  // The form's state: the fields that differ from their defaults.
  function formState() {
    const state = new URLSearchParams();
    for (const name of fieldNames) {
      const field = form.elements[name];
      if (name === 'units') {
        if (field.value === 'imperial') state.set(name, 'imperial');
      } else if (name === 'response') {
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
    for (const name of fieldNames) {
      const field = form.elements[name];
      const value = state.get(name);
      if (name === 'units') field.value = value === 'imperial' ? 'imperial' : 'metric';
      else if (name === 'response') field.checked = value === '1';
      else if (name === 'format') field.value = ['table', 'csv', 'json'].includes(value) ? value : 'text';
      else field.value = value === null ? '' : value;
    }
    $('driver').open = driverFields.some(name => state.has(name));
  }

  // The argument vector, as typed on the command line.
  function argumentsOf(state, format) {
    const args = [];
    if (state.get('units') === 'imperial') args.push('--imperial');
    for (const [field, option] of valued) {
      if (state.has(field)) args.push(`--${option}`, state.get(field));
    }
    if (state.get('response') === '1') args.push('--response');
    if (format !== 'text') args.push('--format', format);
    return args;
  }
  // The command line draws a chart of a sweep of one quantity, and of the
  // response of one design with a driver.
  function chartable(state) {
    const swept = ['vb', 'f1', 'd'].filter(name => (state.get(name) || '').includes(':')).length +
      (state.get('slot') || '').split(/x/i).filter(side => side.includes(':')).length;
    return state.get('response') === '1' ? swept === 0 : swept === 1;
  }
  // A word is quoted as a shell would need it.
  const quoted = word => (/^[\w.:,+=@%/-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`);

  const decoder = new TextDecoder();
  // The worker that runs the command line, one command at a time: its
  // exit status, standard output and error as bytes, and the file that it
  // wrote at `file`, if any.
  let worker = null;
  let waiting = null;  // the running command's promise
  let memory = 0;  // the size of the worker module's memory when the last command began
  const stopped = new Error('stopped');
  function startWorker() {
    worker = new Worker('panel_worker.js');
    worker.onmessage = ({ data }) => {
      const command = waiting;
      waiting = null;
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
  function run(args, file) {
    stop();
    return new Promise((resolve, reject) => {
      waiting = { resolve, reject };
      worker.postMessage({ args, file });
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
  async function newest(args, file) {
    const mine = ++latest;
    busy(true);
    try {
      const result = await run(args, file);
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

  // Results of more lines than this are offered as a file, the first shown.
  const mostLines = 5000;
  const linesShown = 200;
  const extension = { text: 'txt', table: 'txt', csv: 'csv', json: 'json' };
  function showOutput(bytes, format) {
    let lines = 0;
    let cut = bytes.length;
    for (let n = 0; n < bytes.length; n += 1) {
      if (bytes[n] === 10 && ++lines === linesShown) cut = n + 1;
    }
    if (moreAddress) URL.revokeObjectURL(moreAddress);
    moreAddress = null;
    const whole = lines <= mostLines;
    more.hidden = whole;
    const out = decoder.decode(whole ? bytes : bytes.subarray(0, cut));
    output.textContent = out;
    output.hidden = out === '';
    if (whole) return;
    moreAddress = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    moreLink.href = moreAddress;
    moreLink.download = `dualreflex-results.${extension[format]}`;
    more.firstChild.textContent = `The first ${linesShown} of ${lines.toLocaleString('en')} lines. `;
  }

  async function compute(state) {
    const format = state.get('format') || 'text';
    const args = argumentsOf(state, format);
    const plotted = chartable(state);
    const result = await newest(plotted ? [...args, `--plot=${chartFile}`] : args, plotted ? chartFile : null);
    if (!result) return false;
    commandLine.textContent = `dualreflex ${args.map(quoted).join(' ')}`;
    const err = decoder.decode(result.err);
    showOutput(result.out, format);
    errors.textContent = err;
    errors.hidden = err === '';
    errors.className = result.status === 0 ? 'warnings' : 'failed';
    if (chartAddress) URL.revokeObjectURL(chartAddress);
    chartAddress = null;
    chart.hidden = !result.file;
    if (result.file) {
      const svg = decoder.decode(result.file);
      const title = /<title>([^<]*)<\/title>/.exec(svg);
      chartAddress = URL.createObjectURL(new Blob([result.file], { type: 'image/svg+xml' }));
      chartImage.src = chartLink.href = chartAddress;
      chartImage.alt = `The chart: ${title ? new DOMParser().parseFromString(title[1], 'text/html').body.textContent : 'LVD'}`;
    }
    const firstError = err.split('\n')[0];
    outcome.textContent = {
      0: err === '' ? 'Computed.' : 'Computed, with warnings.',
      1: `The design failed: ${firstError}`,
      2: `The options are wrong: ${firstError}`,
    }[result.status] || `Exit status ${result.status}: ${firstError}`;
    return true;
  }

  async function download(format) {
    const state = formState();
    const result = await newest(argumentsOf(state, format), null);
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
  const hasDesign = state => ['vb', 'f1', 'd', 'slot'].some(name => state.has(name));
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
    compute(state).then(done => {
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
    attach() {
      ready = true;
      startWorker();
      fromAddress();
    },
    // The size of the worker module's memory when the last command began.
    get memory() {
      return memory;
    },
  };
})();
