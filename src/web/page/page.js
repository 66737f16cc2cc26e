'use strict';
// Hosts the program (dualreflex.js and its .wasm): puts its screen lines into
// #screen, hands it the keys, sounds its tones with Web Audio and keeps its
// printed reports on the paper (and in localStorage). Every rule of the
// program is in its C++: this only moves what the program says onto the
// page and the keys into it.
(() => {
  const $ = id => document.getElementById(id);
  const lines = Array.from(document.querySelectorAll('#screen > .line'));
  const screen = $('screen');
  const screenBox = $('screen-box');
  const problem = $('problem');
  const keySink = $('keys');
  const status = $('status');
  const restart = $('restart');
  const announcer = $('announce');
  const muteSwitch = $('mute');
  const paper = $('paper');
  const printButton = $('print');
  const saveButton = $('save');
  const clearButton = $('clear');
  let program = null;  // the loaded module
  let running = false;
  let audio = null;
  let speaker = null;  // the gain all tones go through: 0 when muted
  let wakeKeys = null;
  let line = null;  // the screen line being filled

  const stored = (key, fallback) => {
    try {
      const value = localStorage.getItem(key);
      return value === null ? fallback : JSON.parse(value);
    } catch {
      return fallback;
    }
  };
  const store = (key, value) => {
    try {
      localStorage.setItem(key, JSON.stringify(value));
    } catch {}  // storage full or forbidden: the page goes on without it
  };

  // Screen readers: each completed line and each prompt, read out politely.
  // A prompt is the line of the input cursor when the program waits for keys;
  // lines that changed since the last prompt are read before it, and typing
  // in the prompt's line reads nothing.
  const heard = lines.map(() => '');
  let heardPrompt = -1;
  const lineTexts = () => lines.map(l => l.textContent.trim());
  function announce(texts) {
    for (const text of texts) {
      const said = document.createElement('p');
      said.textContent = text;
      announcer.append(said);
    }
    while (announcer.childElementCount > 50) announcer.firstElementChild.remove();
  }
  function announceScreen(promptLine) {
    const now = lineTexts();
    const changed = now.map((text, n) => n !== promptLine && text !== heard[n] && text !== '' ? text : null)
      .filter(text => text !== null);
    const differs = now.some((text, n) => n !== promptLine && text !== heard[n]);
    if (differs || promptLine !== heardPrompt) {
      announce(promptLine >= 0 ? [...changed, now[promptLine]] : changed);
    }
    now.forEach((text, n) => { heard[n] = text; });
    heardPrompt = promptLine;
  }
  const cursorLine = () => lines.findIndex(l => l.querySelector('.inverted'));

  // A screen too big for its box pans to keep the input cursor in view.
  function keepCursorInView() {
    const cell = screen.querySelector('.inverted');
    if (!cell || (screenBox.scrollWidth <= screenBox.clientWidth && screenBox.scrollHeight <= screenBox.clientHeight)) return;
    const box = screenBox.getBoundingClientRect();
    const at = cell.getBoundingClientRect();
    const margin = 4 * at.width;
    if (at.left < box.left + margin) screenBox.scrollLeft -= box.left + margin - at.left;
    else if (at.right > box.left + screenBox.clientWidth - margin) screenBox.scrollLeft += at.right - box.left - screenBox.clientWidth + margin;
    if (at.top < box.top) screenBox.scrollTop -= box.top - at.top;
    else if (at.bottom > box.top + screenBox.clientHeight) screenBox.scrollTop += at.bottom - box.top - screenBox.clientHeight;
  }

  // The calls of the program (src/web/page.cpp).
  const page = {
    beginLine(n) {
      line = lines[n];
      line.replaceChildren();
    },
    addRun(text, inverted) {
      if (!inverted) {
        line.append(text);
        return;
      }
      const run = document.createElement('span');
      run.className = 'inverted';
      run.textContent = text;
      line.append(run);
    },
    keysWaited() {
      announceScreen(cursorLine());
      keepCursorInView();
      return new Promise(resolve => { wakeKeys = resolve; });
    },
    keysArrived() {
      const wake = wakeKeys;
      wakeKeys = null;
      if (wake) wake();
    },
    audioTime() {
      return audio && audio.state === 'running' ? audio.currentTime : -1;
    },
    tone(frequency, start, stop) {
      const oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = frequency;
      const volume = audio.createGain();
      volume.gain.value = 0.2;
      oscillator.connect(volume).connect(speaker);
      oscillator.start(start);
      oscillator.stop(stop);
    },
    addToPaper(bytes, text) {
      addReport({ date: new Date().toISOString(), bytes: String.fromCharCode(...bytes), text, saved: false });
    },
    ended(exitStatus, errorLine, reason) {
      running = false;
      announceScreen(-1);
      status.textContent = exitStatus === 0
        ? 'The program has ended.'
        : `The program stopped: ${reason}.`;
      restart.hidden = false;
      restart.focus();
    },
  };

  // The reports: each with the date it was printed, kept across reloads.
  // The bytes are what the printer would get, one character per byte.
  const reports = stored('dualreflex.reports', []).filter(r => r && typeof r.bytes === 'string');
  const twoDigits = n => String(n).padStart(2, '0');
  const localDay = date => `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
  const localTime = date => `${localDay(date)} ${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
  function showReport(report) {
    const sheet = document.createElement('article');
    sheet.className = 'sheet';
    const date = document.createElement('p');
    date.className = 'date';
    const time = document.createElement('time');
    time.dateTime = report.date;
    time.textContent = localTime(new Date(report.date));
    date.append('Printed ', time);
    const text = document.createElement('pre');
    text.className = 'report';
    text.textContent = report.text;
    sheet.append(date, text);
    paper.append(sheet);
  }
  // The newest report in view, from its top where the paper is shorter.
  function showNewest() {
    const newest = paper.lastElementChild;
    if (newest) paper.scrollTop = newest.offsetTop - parseFloat(getComputedStyle(paper).paddingTop);
  }
  // The paper takes the focus where it scrolls, so that keys scroll it.
  function paperScrolls() {
    if (paper.scrollHeight > paper.clientHeight) paper.tabIndex = 0;
    else paper.removeAttribute('tabindex');
  }
  function paperChanged() {
    store('dualreflex.reports', reports);
    printButton.disabled = saveButton.disabled = clearButton.disabled = reports.length === 0;
    showNewest();
    paperScrolls();
  }
  function addReport(report) {
    reports.push(report);
    showReport(report);
    paperChanged();
  }
  const unsaved = () => reports.some(r => !r.saved);
  // A window of another size keeps the newest report and the cursor in view.
  new ResizeObserver(() => {
    showNewest();
    keepCursorInView();
    paperScrolls();
  }).observe(screenBox);
  reports.forEach(showReport);
  paperChanged();

  function start() {
    running = true;
    status.classList.remove('loading');
    status.textContent = '';
    restart.hidden = true;
    screen.focus({ preventScroll: true });
    program.ccall('dualreflex_run', 'number', [], [], { async: true }).catch(failed);
  }

  // What went wrong, over the screen, with what to do about it.
  function showProblem(...parts) {
    running = false;
    problem.replaceChildren();
    for (const part of parts) {
      const paragraph = document.createElement('p');
      paragraph.innerHTML = part;  // the page's own words, never the program's
      problem.append(paragraph);
    }
    problem.hidden = false;
    status.classList.remove('loading');
    status.textContent = 'The program could not start.';
  }
  const escaped = text => String(text).replace(/[&<>"]/g, c => `&#${c.charCodeAt(0)};`);
  function failed(what) {
    if (!problem.hidden) return;
    if (program && !running) return;  // after the end, nothing is left to fail
    const why = what instanceof Error ? what.message : String(what);
    if (program) {
      showProblem(`The program failed while it ran (${escaped(why)}).`,
        'Reload the page to start it again; the printed reports stay on the paper.');
    } else {
      showProblem(`The program could not be loaded (${escaped(why)}).`,
        'Reload the page. If that does not help, check that the web server holds every file that ' +
        '<code>make web</code> built into <code>build-web/</code> (among them <code>dualreflex.js</code> and ' +
        '<code>dualreflex.wasm</code>), or, on a first visit, that the network is there.');
    }
  }

  // Sound needs a key or a tap first in most browsers.
  function allowSound() {
    if (!audio && window.AudioContext) {
      audio = new AudioContext();
      speaker = audio.createGain();
      speaker.gain.value = muteSwitch.checked ? 0 : 1;
      speaker.connect(audio.destination);
    }
    if (audio && audio.state === 'suspended') audio.resume();
  }
  muteSwitch.checked = stored('dualreflex.muted', false) === true;
  muteSwitch.addEventListener('change', () => {
    store('dualreflex.muted', muteSwitch.checked);
    if (speaker) speaker.gain.value = muteSwitch.checked ? 0 : 1;
  });
  // Clicked (not switched from the keyboard), the keys go back to the screen.
  muteSwitch.addEventListener('click', e => {
    if (e.detail > 0) screen.focus({ preventScroll: true });
  });

  function withText(text, call) {
    const size = program.lengthBytesUTF8(text) + 1;
    const at = program._malloc(size);
    program.stringToUTF8(text, at, size);
    try {
      return call(at);
    } finally {
      program._free(at);
    }
  }

  const modifiers = e =>
    (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.shiftKey ? 4 : 0) | (e.metaKey ? 8 : 0);
  // The keys go to the program from the screen (or the page itself, or the
  // on-screen keyboard's text area), never from the page's buttons.
  const forTheProgram = e => running &&
    [screen, keySink, document.body, document.documentElement].includes(e.target);
  const typeText = text => withText(text, at => program._dualreflex_text(at));
  const pressKey = (key, bits) => withText(key, at => program._dualreflex_key(at, bits));

  document.addEventListener('keydown', e => {
    // Shift+Tab leaves the screen for the first control below it (Tab is a
    // key of the line); from there Tab and Shift+Tab move as usual.
    if (e.key === 'Tab' && e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey &&
        (e.target === screen || e.target === keySink)) {
      const first = Array.from(document.querySelectorAll('#state button, #state input, #report button'))
        .find(control => !control.disabled && control.offsetParent !== null);
      if (first) {
        e.preventDefault();
        first.focus();
      }
      return;
    }
    if (!forTheProgram(e) || e.isComposing || e.keyCode === 229) return;
    allowSound();
    if (pressKey(e.key, modifiers(e))) e.preventDefault();
  });
  document.addEventListener('paste', e => {
    if (!forTheProgram(e)) return;
    e.preventDefault();
    allowSound();
    typeText(e.clipboardData.getData('text/plain'));
  });
  // A tap is a gesture that allows sound as well, as a key is.
  document.addEventListener('pointerup', allowSound, true);

  // Phones and tablets: a tap on the screen brings up the on-screen
  // keyboard, whose text arrives as input to the hidden text area.
  // (On the click, the last event of a tap: focus moves on the tap's own
  // mouse events before it.)
  let pointer = 'mouse';
  const touchScreen = () => document.documentElement.classList.add('touch');
  if (matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0) touchScreen();
  screen.addEventListener('pointerdown', e => {
    pointer = e.pointerType;
    if (pointer === 'touch') touchScreen();
  });
  screen.addEventListener('click', () => {
    if (pointer !== 'mouse') keySink.focus({ preventScroll: true });
  });
  // The text area holds one blank, so that a soft keyboard's Backspace
  // always has something to delete and sends its beforeinput.
  const resetKeySink = () => {
    keySink.value = ' ';
    keySink.setSelectionRange(1, 1);
  };
  resetKeySink();
  keySink.addEventListener('beforeinput', e => {
    if (e.isComposing) return;
    const act = {
      insertText: () => e.data && typeText(e.data),
      insertLineBreak: () => pressKey('Enter', 0),
      insertParagraph: () => pressKey('Enter', 0),
      deleteContentBackward: () => pressKey('Backspace', 0),
    }[e.inputType];
    if (!act) return;
    e.preventDefault();
    if (!running) return;
    allowSound();
    act();
  });
  // What the beforeinput could not take (composed words, replacements).
  keySink.addEventListener('input', e => {
    if (e.isComposing) return;
    if (running) {
      allowSound();
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') pressKey('Enter', 0);
      else if (e.inputType === 'deleteContentBackward') pressKey('Backspace', 0);
      else if (e.data) typeText(e.data);
    }
    resetKeySink();
  });
  keySink.addEventListener('compositionend', e => {
    if (running && e.data) typeText(e.data);
    resetKeySink();
  });
  // The key strip: its buttons keep the focus where it was (the on-screen
  // keyboard stays up).
  for (const key of document.querySelectorAll('#keystrip button')) {
    key.addEventListener('pointerdown', e => e.preventDefault());
    key.addEventListener('click', () => {
      if (!running) return;
      allowSound();
      pressKey(key.dataset.key, 0);
    });
  }

  // After a button the keys go to the screen again.
  const onClick = (button, action) => button.addEventListener('click', () => {
    screen.focus({ preventScroll: true });
    action();
  });
  onClick(restart, start);
  onClick(printButton, () => window.print());
  onClick(saveButton, () => {
    const link = document.createElement('a');
    const bytes = Uint8Array.from(reports.map(r => r.bytes).join(''), c => c.charCodeAt(0));
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = `dualreflex-reports-${localDay(new Date())}.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    for (const report of reports) report.saved = true;
    paperChanged();
  });
  onClick(clearButton, () => {
    if (unsaved() && !window.confirm('Clear the paper? Reports that were not saved are lost.')) return;
    reports.length = 0;
    paper.replaceChildren();
    paperChanged();
  });
  let updating = false;  // reloading into a new version: the reports stay in storage
  window.addEventListener('beforeunload', e => {
    if (updating || !unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });

  screen.focus({ preventScroll: true });
  if (location.protocol === 'file:') {
    showProblem('This page was opened as a file, and browsers do not run WebAssembly from files.',
      'Serve the folder instead: in the source folder run <code>make serve</code> and open ' +
      '<code>http://127.0.0.1:8080/</code>, or put this folder on any static web server.');
    return;
  }
  if (typeof createDualreflex !== 'function') {
    showProblem('The program\'s script <code>dualreflex.js</code> did not load.',
      'Check that the web server holds every file that <code>make web</code> built into ' +
      '<code>build-web/</code>, then reload the page.');
    return;
  }
  // Offline: the service worker keeps the page's files once it has loaded.
  // A new version's worker waits, its files fetched, until the reader
  // chooses to reload into it; the paper, the form (the address) and what
  // the browser keeps stay as they are.
  if ('serviceWorker' in navigator) {
    const workers = navigator.serviceWorker;
    const offer = waiting => {
      if (!workers.controller) return;  // the first visit: nothing older runs
      $('update').hidden = false;
      announce(['A new version of the page is ready.']);
      $('reload').onclick = () => {
        updating = true;
        waiting.postMessage('take over');
      };
    };
    workers.register('sw.js').then(registration => {
      if (registration.waiting) offer(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const installing = registration.installing;
        installing.addEventListener('statechange', () => {
          if (installing.state === 'installed') offer(installing);
        });
      });
    }).catch(() => {});
    workers.addEventListener('controllerchange', () => {
      if (updating) location.reload();
    });
  }
  createDualreflex({
    page,
    onAbort: failed,
  }).then(module => {
    program = module;
    start();
    // The builder's panel (panel.js) runs the command line in a worker of its
    // own; it takes its option names from this module's table.
    if (window.dualreflexPanel) window.dualreflexPanel.attach(module);
  }, failed);
})();
