'use strict';
// The builder's panel: a form of the command line's options, run by the
// command line's own code in the page's module (dualreflex_command in
// web_command.cpp). The form makes the argument vector that a shell would
// pass; what the program writes to standard output and standard error, its
// exit status and its SVG chart are shown as they come. The form's state is
// the page's address, so a design is shared by its link and the back button
// steps through the designs computed. page.js hands the module over with
// dualreflexPanel.attach once it has loaded, with its way of handing a text
// to the module.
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
  let program = null;
  let withText = null;  // page.js's: a text in the module's memory for one call
  let chartAddress = null;
  const chartFile = '/tmp/chart.svg';

  // The address's own short names of three options; every other field of the
  // form is named as the option it gives.
  const fieldOf = { 'end-correction': 'k', temperature: 't', 'per-octave': 'po' };
  // The options that take a value and have a field (the format is chosen on
  // its own), as [field, option] in the order of the command line's help:
  // from the module's option table, once it is there.
  let valued = [];
  let fieldNames = [];
  const formFields = [...new Set([...form.elements].map(field => field.name).filter(name => name))];
  const driverFields = [...new Set([...$('driver').querySelectorAll('[name]')].map(field => field.name))];
  function valuedOptions(module) {
    const at = module._dualreflex_options();
    const table = new TextDecoder().decode(module.HEAPU8.subarray(at, module.HEAPU8.indexOf(0, at)));
    return table.split('\n').filter(line => line !== '').map(line => line.split('\t'))
      .filter(([option, argument]) => argument !== '' && option !== 'format')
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
    for (const name of formFields) {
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
  // response of a driver.
  function chartable(state) {
    const swept = ['vb', 'f1', 'd'].filter(name => (state.get(name) || '').includes(':')).length +
      (state.get('slot') || '').split(/x/i).filter(side => side.includes(':')).length;
    return swept === 1 || state.get('response') === '1';
  }
  // A word is quoted as a shell would need it.
  const quoted = word => (/^[\w.:,+=@%/-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`);

  const decoder = new TextDecoder();
  const kept = which => program.HEAPU8.slice(program._dualreflex_kept(which),
    program._dualreflex_kept(which) + program._dualreflex_kept_size(which));
  // Runs the command line; its exit status, standard output and error as
  // bytes, and the file that it wrote at `file`, if any.
  function run(args, file) {
    const packed = args.map(arg => `${arg}\0`).join('');
    const status = withText(packed, at => program._dualreflex_command(at, args.length));
    const result = { status, out: kept(0), err: kept(1), file: null };
    if (file && withText(file, at => program._dualreflex_take_file(at)) >= 0) result.file = kept(2);
    return result;
  }

  function compute(state) {
    const format = state.get('format') || 'text';
    const args = argumentsOf(state, format);
    const plotted = chartable(state);
    const result = run(plotted ? [...args, `--plot=${chartFile}`] : args, plotted ? chartFile : null);
    commandLine.textContent = `dualreflex ${args.map(quoted).join(' ')}`;
    const out = decoder.decode(result.out);
    const err = decoder.decode(result.err);
    output.textContent = out;
    output.hidden = out === '';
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
  }

  function download(format) {
    const state = formState();
    const result = run(argumentsOf(state, format), null);
    if (result.status !== 0 || result.out.length === 0) {
      compute(state);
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
    if (program && hasDesign(state)) compute(formState());
  }

  form.addEventListener('submit', e => {
    e.preventDefault();
    if (!program) return;
    const state = formState();
    const address = `${location.pathname}${state.toString() ? `?${state}` : ''}`;
    if (address !== `${location.pathname}${location.search}`) history.pushState(null, '', address);
    compute(state);
  });
  $('csv').addEventListener('click', () => program && download('csv'));
  $('json').addEventListener('click', () => program && download('json'));
  window.addEventListener('popstate', fromAddress);

  // Open beside the screen on a wide window; below it on a narrow one,
  // closed until asked for or a link brings a design.
  const wide = matchMedia('(min-width: 64rem)');
  wide.addEventListener('change', () => { panel.open = wide.matches; });
  const initial = new URLSearchParams(location.search);
  showState(initial);
  if (hasDesign(initial) || wide.matches) panel.open = true;
  return {
    attach(module, withTextOfPage) {
      program = module;
      withText = withTextOfPage;
      valued = valuedOptions(module);
      fieldNames = ['units', ...valued.map(([field]) => field), 'response', 'format'];
      fromAddress();
    },
  };
})();
