'use strict';
// Hosts the program (dualreflex.js and its .wasm): puts its screen lines into
// #screen, hands it the keys, sounds its tones with Web Audio and keeps its
// printed reports in #paper. Every rule of the program is in its C++: this
// only moves what the program says onto the page and the keys into it.
(() => {
  const lines = Array.from(document.querySelectorAll('#screen > .line'));
  const screen = document.getElementById('screen');
  const keySink = document.getElementById('keys');
  const status = document.getElementById('status');
  const restart = document.getElementById('restart');
  const paper = document.getElementById('paper');
  const printButton = document.getElementById('print');
  const saveButton = document.getElementById('save');
  const reports = [];  // each report's bytes, for saving
  let program = null;  // the loaded module
  let running = false;
  let audio = null;
  let wakeKeys = null;
  let line = null;  // the screen line being filled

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
      oscillator.connect(volume).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(stop);
    },
    addToPaper(bytes, text) {
      reports.push(bytes);
      paper.append(text);
      printButton.disabled = saveButton.disabled = false;
    },
    ended(exitStatus, errorLine, reason) {
      running = false;
      status.textContent = exitStatus === 0
        ? 'The program has ended.'
        : `The program stopped: ${reason}.`;
      restart.hidden = false;
    },
  };

  function start() {
    running = true;
    status.textContent = '';
    restart.hidden = true;
    program.ccall('dualreflex_run', 'number', [], [], { async: true }).catch(failed);
  }

  function failed(what) {
    running = false;
    status.textContent = `The program failed (${what}); reload the page to start it again.`;
  }

  // Sound needs a key or a tap first in most browsers.
  function allowSound() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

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
  const forTheProgram = e => running && !e.target.closest('button, a');
  const typeText = text => withText(text, at => program._dualreflex_text(at));
  const pressKey = (key, bits) => withText(key, at => program._dualreflex_key(at, bits));

  document.addEventListener('keydown', e => {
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

  // Phones and tablets: a tap on the screen brings up the on-screen
  // keyboard, whose text arrives as input to the hidden text area.
  // (On the click, the last event of a tap: focus moves on the tap's own
  // mouse events before it.)
  let pointer = 'mouse';
  screen.addEventListener('pointerdown', e => { pointer = e.pointerType; });
  screen.addEventListener('click', () => {
    if (pointer !== 'mouse') keySink.focus({ preventScroll: true });
  });
  keySink.addEventListener('input', e => {
    if (running && !e.isComposing) {
      allowSound();
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') pressKey('Enter', 0);
      else if (e.inputType === 'deleteContentBackward') pressKey('Backspace', 0);
      else if (e.data) typeText(e.data);
    }
    if (!e.isComposing) keySink.value = '';
  });
  keySink.addEventListener('compositionend', e => {
    if (running && e.data) typeText(e.data);
    keySink.value = '';
  });

  // After a button the keys go to the program again.
  const onClick = (button, action) => button.addEventListener('click', () => {
    button.blur();
    action();
  });
  onClick(restart, start);
  onClick(printButton, () => window.print());
  onClick(saveButton, () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(reports, { type: 'text/plain' }));
    link.download = 'dualreflex-report.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  createDualreflex({
    page,
    onAbort: failed,
  }).then(module => {
    program = module;
    start();
  }, failed);
})();
