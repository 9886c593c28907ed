// A program's page: the program compiled to WebAssembly runs on the virtual PC as in the
// window, started on a click or a key (browsers hold sound until then). The page is the
// front end's other half (host/web/page.h): it gives the machine its sleep, keys and
// pause, and takes its frames and sound. The address may carry the DOS arguments
// (?args=-gm) and a key script (?keys=2.5:Space,4:Down) as the command line's --keys.
// ?mode=script runs the scripted mode: the headless front end itself, keys at emulated
// times, as fast as it can, no sound, its screenshots (?shots=5.5,exit) and sound
// (?wav=1) kept as files for the browser test.
'use strict';

const program = document.body.dataset.program;
const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const line = $('line'), stage = $('stage'), cover = $('cover');

// One line says what went wrong, or what the page is doing.
function say(text, failure = false) {
  line.textContent = text;
  line.classList.toggle('failure', failure);
}

// The DOS arguments of the address, and the choices the page offers for them.
function dosArguments() {
  const a = params.get('args');
  return a ? a.trim().split(/\s+/) : [];
}

// --- the sound -----------------------------------------------------------------------
const sound = {
  context: null, node: null,
  posted: 0,            // frames handed to the device
  report: null,         // the device's last word
  reportAt: 0,          // page time of it
  failed: '',

  async open() {
    if (!window.AudioContext || !window.AudioWorkletNode) throw new Error('this browser has no AudioWorklet');
    // the device's longer buffer wakes the browser's audio threads less often; the
    // picture waits for the sound heard all the same, so they stay in step
    this.context = new AudioContext({sampleRate: 48000, latencyHint: 'playback'});
    await this.context.audioWorklet.addModule('sound_worklet.js');
    this.node = new AudioWorkletNode(this.context, 'dos-sound', {numberOfInputs: 0, outputChannelCount: [2]});
    this.node.port.onmessage = (e) => {
      if (this.report && e.data.played < this.report.played) return;  // from before a trim
      this.report = e.data;
      this.reportAt = performance.now();
    };
    this.node.connect(this.context.destination);
    if (this.context.state !== 'running') await this.context.resume();
  },

  running() { return this.node && this.context.state === 'running'; },

  // The machine's blocks gather here, a channel each, and go to the device in one
  // message when the machine hands the browser its turn.
  push(lr, rate) {
    if (!this.node) return;
    if (rate !== this.context.sampleRate) throw new Error(`sound at ${rate} Hz, the device plays ${this.context.sampleRate}`);
    const frames = lr.length / 2, at = this.pendingFrames;
    if (this.left.length < at + frames) {
      const size = Math.max(2 * this.left.length, at + frames);
      const left = new Float32Array(size), right = new Float32Array(size);
      left.set(this.left.subarray(0, at));
      right.set(this.right.subarray(0, at));
      this.left = left;
      this.right = right;
    }
    const left = this.left, right = this.right;
    for (let i = 0; i < frames; ++i) {
      left[at + i] = lr[2 * i] / 32768;
      right[at + i] = lr[2 * i + 1] / 32768;
    }
    this.pendingFrames += frames;
    this.posted += frames;
  },
  left: new Float32Array(4096), right: new Float32Array(4096), pendingFrames: 0,

  flush() {
    if (!this.pendingFrames) return;
    const left = this.left.slice(0, this.pendingFrames), right = this.right.slice(0, this.pendingFrames);
    this.node.port.postMessage({left, right}, [left.buffer, right.buffer]);
    this.pendingFrames = 0;
  },

  // Frames played by now: the device's word, and its clock since.
  played() {
    const r = this.report;
    if (!r) return 0;
    let p = r.played;
    if (r.playing) p += (performance.now() - this.reportAt) / 1000 * this.context.sampleRate;
    return Math.min(p, this.posted);
  },

  // Taking sound: the device has rendered its first tenth of a second (a device may
  // call the worklet a few times and then take a while to really start) and still
  // reports.
  taking() {
    return this.running() && this.report && this.report.at >= 0.1 * this.context.sampleRate &&
           performance.now() - this.reportAt < 200;
  },

  level() {
    if (!this.taking()) return -1;
    return (this.posted - this.played()) / this.context.sampleRate;
  },

  // The emulated time of the sound heard now (sample n of the machine's sound is
  // emulated time n / rate), or null while no sound plays.
  heardTime() {
    if (!this.running() || !this.report || this.report.played === 0) return null;
    const latency = this.context.outputLatency || this.context.baseLatency || 0;
    return this.played() / this.context.sampleRate - latency;
  },

  // Cuts what the device holds back to `seconds`: what it holds is then known exactly.
  // The device counts the frames it drops as passed, so the heard time stays the
  // machine's; until it says so, its last word is taken as if it had.
  trim(seconds) {
    const keep = Math.round(seconds * this.context.sampleRate);
    const drop = Math.max(0, Math.round(this.posted - this.played()) - keep);
    if (drop === 0 || !this.report || performance.now() < this.trimmedAt + 100) return;
    this.tell({drop});
    this.report = {...this.report, played: this.report.played + drop};
    this.trimmedAt = performance.now();
    this.trimmed += drop;
  },
  trimmed: 0, trimmedAt: -Infinity,

  tell(m) { if (this.node) this.node.port.postMessage(m); },
};

// --- the General MIDI synthesizer ---------------------------------------------------
const synth = {
  engine: null,
  failed: '',

  async load(rate) {
    await loadScript('libfluidsynth-2.3.0.js');
    await loadScript('js-synthesizer.min.js');
    await JSSynth.waitForReady();
    const s = new JSSynth.Synthesizer();
    s.init(rate, {initialGain: 0.2});  // FluidSynth's own default, as the Linux build plays
    const response = await fetch('TimGM6mb.sf2');
    if (!response.ok) throw new Error(`TimGM6mb.sf2: ${response.status} ${response.statusText}`);
    await s.loadSFont(await response.arrayBuffer());
    this.engine = s;
  },

  message(b) {
    const s = this.engine, ch = b[0] & 0x0F;
    switch (b[0] & 0xF0) {
      case 0x80: s.midiNoteOff(ch, b[1]); break;
      case 0x90: s.midiNoteOn(ch, b[1], b[2]); break;
      case 0xA0: s.midiKeyPressure(ch, b[1], b[2]); break;
      case 0xB0: s.midiControl(ch, b[1], b[2]); break;
      case 0xC0: s.midiProgramChange(ch, b[1]); break;
      case 0xD0: s.midiChannelPressure(ch, b[1]); break;
      case 0xE0: s.midiPitchBend(ch, b[1] | b[2] << 7); break;
      default:
        if (b[0] === 0xF0 && b.length >= 2) s.midiSysEx(b.slice(1, b.length - 1));
        else if (b[0] === 0xFF) s.midiSystemReset();
    }
  },
};

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error(`${src} did not load`));
    document.head.appendChild(s);
  });
}

// --- what the front end asks of the page (host/web/page.h) ------------------------
const keys = [];       // PC key changes not taken yet: code | 0x10000 for a press
const held = new Set();
let wake = null;       // ends the machine's sleep early
let runStatus = null;

const page = {
  paused: false,
  sleeps: 0,
  sleep(ms, wakeUp) {
    ++this.sleeps;
    sound.flush();
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      wake = null;
      wakeUp();
    };
    wake = go;
    // the timer takes whole milliseconds and cuts a fraction off: rounded up, the
    // machine wakes once a frame instead of twice
    setTimeout(go, Math.max(0, Math.ceil(ms)));
  },
  takeKeys(view) {
    const n = Math.min(view.length, keys.length);
    for (let i = 0; i < n; ++i) view[i] = keys.shift();
    return n;
  },
  show(number, time, width, height, rgb) {
    picture.take(number, time, width, height, rgb);
    wantRefresh();
  },
  sound(lr, rate) { sound.push(lr, rate); },
  soundDevice() { return sound.node !== null; },
  soundLevel() { return sound.level(); },
  soundTrim(seconds) { sound.trim(seconds); },
  soundGaps() { return sound.report ? sound.report.gaps : 0; },
  soundTarget(seconds) { sound.tell({target: seconds}); },
  ended(status) {
    runStatus = status;
    window.pageEnded = performance.now();
    sound.flush();
    sound.tell({draining: true});
    if (scripted) showScriptedEnd();
    else say(`${program.toUpperCase()} ended (exit status ${status}): its last screen stays. Reload the page to run it again.`);
    document.title = `${program} - ended`;
  },
  synthReady(rate) { return synth.engine !== null && rate === 48000; },
  synthMessage(bytes) { synth.message(bytes); },
  synthRender(left, right) { synth.engine.render([left, right]); },
};

function pressKey(code, down) {
  if (down === held.has(code)) return;
  if (down) held.add(code);
  else held.delete(code);
  keys.push(code | (down ? 0x10000 : 0));
  if (wake) wake();
}

// A key held when the page loses the keyboard would repeat for ever: it goes up.
function releaseAll() {
  for (const code of [...held]) pressKey(code, false);
}

function togglePause() {
  page.paused = !page.paused;
  sound.tell({paused: page.paused});
  if (page.paused) releaseAll();
  $('pause').textContent = page.paused ? 'Go on' : 'Pause';
  say(page.paused ? 'Paused: Pause, or the button, goes on.' : '');
  document.title = program + (page.paused ? ' - paused' : '');
  if (wake) wake();
}

let muted = false;
function toggleMute() {
  muted = !muted;
  sound.tell({muted});
  $('mute').textContent = muted ? 'Sound on' : 'Mute';
}

let screenshots = 0;
function screenshot() {
  if (picture.last) picture.screenshot(`${program}-${String(++screenshots).padStart(3, '0')}.png`);
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen().catch((e) => say(`No full screen: ${e.message}`, true));
}

// --- starting --------------------------------------------------------------------
const scripted = params.get('mode') === 'script';
let started = false;
let loading = null;    // the program's module, compiled while the page waits for a start

function loadProgram() {
  return window.createProgram({
    noInitialRun: true,
    page,
    print: (text) => console.log(text),
    printErr: (text) => {  // the program's and the front end's messages
      console.warn(text);
      if (!text.startsWith('page:')) say(text, true);
    },
    locateFile: (path) => path,
  });
}

// ?shots=5.5,exit,9.bin: the moments of the scripted mode's screenshots, PNG unless the
// entry ends as --screenshot's files do (.bin the picture memory, .txt the text rows).
function scriptShots() {
  return (params.get('shots') || '').split(',').filter(Boolean).map((entry) => {
    const [, when, ending] = entry.match(/^(.*?)(\.png|\.bin|\.txt)?$/);
    return {when, file: `shot-${when}${ending || '.png'}`};
  });
}

function commandLine() {
  const o = [];
  if (params.get('keys')) o.push('--keys=' + params.get('keys'));
  if (scripted) {
    o.push('--headless');
    for (const shot of scriptShots()) o.push(`--screenshot=${shot.when}:/out/${shot.file}`);
    if (params.get('wav')) o.push('--wav=/out/sound.wav');
    if (params.get('until')) o.push('--until=' + params.get('until'));
  }
  return [...o, '--', ...dosArguments()];
}

async function start() {
  if (started) return;
  started = true;
  cover.hidden = true;
  const args = dosArguments();
  if (!scripted) {
    try {
      await sound.open();
    } catch (e) {
      sound.failed = `No sound (${e.message}): the picture runs without it.`;
    }
  }
  if (args.includes('-gm')) {
    say('Loading the General MIDI synthesizer and its SoundFont...');
    try {
      await synth.load(48000);
      say('');
    } catch (e) {
      synth.failed = `The SoundFont did not load (${e.message}): General MIDI stays silent.`;
    }
  }
  const failures = [picture.failure, sound.failed, synth.failed].filter(Boolean);
  if (failures.length) say(failures.join(' '), true);
  else if (!scripted) say('');
  document.title = program;
  try {
    const module = await loading;
    window.pageModule = module;
    if (scripted) module.FS.mkdir('/out');
    window.pageStarted = performance.now();
    module.callMain(commandLine());
  } catch (e) {
    console.error(e && e.stack || e);
    say(`The program stopped: ${e.message || e}`, true);
  }
}

// The scripted mode's last screenshot goes on the screen, through the same scaling.
async function showScriptedEnd() {
  const shots = scriptShots().filter((s) => s.file.endsWith('.png'));
  if (shots.length) await showShot(shots[shots.length - 1].file);
  say(`Scripted run ended (exit status ${runStatus}).`);
}
async function showShot(file) {
  const bytes = window.pageModule.FS.readFile(`/out/${file}`);
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}), {colorSpaceConversion: 'none'});
  const c = document.createElement('canvas');
  c.width = bitmap.width;
  c.height = bitmap.height;
  const g = c.getContext('2d');
  g.drawImage(bitmap, 0, 0);
  picture.showImage(g.getImageData(0, 0, c.width, c.height));
}

// The scripted mode's files, for the browser test: base64 of each.
window.pageFiles = () => {
  const fs = window.pageModule.FS, out = {};
  for (const name of fs.readdir('/out')) {
    if (name === '.' || name === '..') continue;
    const bytes = fs.readFile('/out/' + name);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    out[name] = btoa(s);
  }
  return out;
};

// What the page has done, for the browser test's figures.
window.pageState = () => ({
  status: runStatus, started, paused: page.paused, sleeps: page.sleeps,
  received: picture.received, shown: picture.shown, frame: picture.last && picture.last.number,
  drawing: picture.drawing && picture.drawing.name,
  posted: sound.posted, report: sound.report, running: !!sound.running(),
  latency: sound.context ? (sound.context.outputLatency || sound.context.baseLatency || 0) : null,
  line: line.textContent,
});
window.pageShownLog = () => picture.shownLog;

// --- the page around the picture --------------------------------------------------
// The DOS arguments each program reads: its first argument, compared exactly.
const argumentChoices = {
  textmenu: [['-gm', '-gm (General MIDI)'], ['-nosound', '-nosound']],
  // any argument slows the snowfall to a frame a second
  snowfall: [['-gm', '-gm (General MIDI, slow)'], ['-nosound', '-nosound (slow)'], ['slow', 'slow']],
  wavetext: [],
};

function setUpControls() {
  const choice = $('args');
  for (const [value, label] of argumentChoices[program] || []) choice.add(new Option(label, value));
  if (!argumentChoices[program].length && !params.get('args')) choice.parentElement.hidden = true;  // takes none
  const current = params.get('args') || '';
  if (![...choice.options].some((o) => o.value === current)) choice.add(new Option(current, current));
  choice.value = current;
  choice.addEventListener('change', () => {
    const p = new URLSearchParams(location.search);
    if (choice.value) p.set('args', choice.value);
    else p.delete('args');
    location.search = p.toString();
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('pause').addEventListener('click', () => { if (started) togglePause(); });
  $('mute').addEventListener('click', toggleMute);
  $('shot').addEventListener('click', screenshot);
  cover.addEventListener('click', start);
  const row = $('touchkeys');
  for (const [label, code] of touchKeys) {
    const b = document.createElement('button');
    b.textContent = label;
    const up = () => pressKey(code, false);
    b.addEventListener('pointerdown', (e) => { e.preventDefault(); if (started && !page.paused) pressKey(code, true); });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointerleave', up);
    b.addEventListener('pointercancel', up);
    row.appendChild(b);
  }
  if (window.matchMedia('(pointer: coarse)').matches) row.hidden = false;
  window.addEventListener('touchstart', () => { row.hidden = false; }, {once: true});
}

window.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLSelectElement) return;
  const action = hostAction(e);
  const code = pcKeyCode(e);
  if (action || code) e.preventDefault();
  if (!started) {
    if (!e.repeat && action !== 'fullscreen' && !e.altKey && !e.ctrlKey && !e.metaKey) start();
    else if (action === 'fullscreen') toggleFullscreen();
    return;
  }
  if (action) {
    if (e.repeat) return;
    if (action === 'pause') togglePause();
    else if (action === 'mute') toggleMute();
    else if (action === 'fullscreen') toggleFullscreen();
    else if (action === 'screenshot') screenshot();
    return;
  }
  if (code && !e.repeat && !page.paused) pressKey(code, true);  // the PC's keyboard repeats by itself
});
window.addEventListener('keyup', (e) => {
  const code = pcKeyCode(e);
  if (code && started) {
    e.preventDefault();
    pressKey(code, false);
  }
});
window.addEventListener('blur', releaseAll);
document.addEventListener('fullscreenchange', () => picture.fit());

// The display's refreshes are asked for only while frames wait to be shown.
let refreshAsked = false;
function wantRefresh() {
  if (refreshAsked) return;
  refreshAsked = true;
  requestAnimationFrame(frameLoop);
}
function frameLoop() {
  refreshAsked = false;
  picture.refresh(sound.heardTime());
  if (picture.queue.length) wantRefresh();
}

(async function main() {
  setUpControls();
  picture.open($('screen'), stage);
  if (picture.failure) say(picture.failure, true);
  if (typeof WebAssembly !== 'object') {
    say('This browser has no WebAssembly: the program cannot run here.', true);
    cover.hidden = true;
    return;
  }
  try {
    await loadScript(`${program}.js`);
    loading = loadProgram();
    await loading;
  } catch (e) {
    say(`The program did not load: ${e.message || e}`, true);
    return;
  }
  window.pageReady = performance.now();
  if (scripted) start();
})();
