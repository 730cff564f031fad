// The page: loads the program and its pictures, runs the presentation on
// the canvas, and offers what a person expects around it (touch keys,
// pause, run again, a recording, screenshot, full screen, the screen as
// text, pictures of their own, and the page offline once visited).
//
// Other scripts can follow a run through events on `document`:
//   kartolin:keywait  {count}          the program waits for a key; the screen is settled
//   kartolin:error    {number, address, report, explanation}   a run-time error report
//   kartolin:tone     {hz, start, end, heard}         a tone, in machine seconds
//   kartolin:pause    {paused, machineSeconds}        the run stands still, or goes on
//   kartolin:exit     {code}           the run is over (the program's exit code)
import KartolinNotes from './kartolin-notes.js';
import { Keyboard } from './keyboard.js';
import { PageHost } from './host.js';
import { Pause } from './pause.js';
import { Pictures, fetchPictures } from './pictures.js';
import { Screen } from './screen.js';
import { ScreenTextView } from './screen_text.js';
import { kSiteFiles } from './site_files.js';
import { Tone } from './tone.js';
import { TouchKeys } from './touch.js';

const kPictureFolder = '/pictures';
const kMsPerDay = 86400000;
const kRunFailed = -1;

// One line for each run-time error the program can report.
const kExplanations = {
  5: 'Illegal function call: a picture does not fit where the page puts it.',
  53: 'File not found: a picture the page loads is missing.',
  54: 'Bad file mode: a picture file is not a BSAVE picture, is cut short, or is too large for its place.',
  67: 'Too many files: DOS has no handle left to open a picture with.',
  70: 'Permission denied: a picture file is locked.',
  75: 'Path/file access error: a picture file cannot be opened.',
  76: 'Path not found: the folder of the pictures is missing.',
};

const element = (id) => document.getElementById(id);
const status = element('status');
const kTitle = document.title;

function say(text, isError = false) {
  status.textContent = text;
  status.classList.toggle('error', isError);
  status.classList.remove('paused');
}

// The URL of a file of the site under its content-hashed name.
const siteUrl = (name) => kSiteFiles[name] || name;

// The page's own moves of the keyboard to the screen show no focus ring:
// that is for the person's moves with the keyboard.
function focusScreen() {
  element('screen').focus({ focusVisible: false });
}

function announce(name, detail) {
  document.dispatchEvent(new CustomEvent(`kartolin:${name}`, { detail }));
}

function msSinceMidnight() {
  const now = new Date();
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return Math.min(kMsPerDay - 1, Math.max(0, now - midnight));
}

class Page {
  constructor() {
    this.screen = new Screen(element('picture-area'), element('screen'), element('frame'));
    // The sound started (perhaps at a wait, with a click) or was given up.
    this.tone = new Tone(() => {
      this.showSoundNote();
      this.restSound();
    });
    this.keyWaits = 0;
    this.running = false;
    this.restart = false;
    this.shots = 0;
    this.host = new PageHost({
      screen: this.screen,
      tone: this.tone,
      onKeyWait: () => this.keyWait(),
      onRuntimeError: (number, address, report) => this.runtimeError(number, address, report),
      onTone: (tone) => announce('tone', tone),
      onPause: (paused, machineSeconds) => this.pauseChanged(paused, machineSeconds),
      onScreenText: (textScreen, lines) => this.screenText.show(textScreen, lines),
      onFirstFrame: () => this.firstFrame(),
    });
    this.screenText = new ScreenTextView(element('screen-text'), element('screen-text-title'),
                                         element('screen-lines'), element('text-toggle'));
    this.pause = new Pause(Array.from(document.querySelectorAll('button.pause')),
                           (paused) => this.holdRun(paused));
  }

  async load() {
    // The pictures come in while the program compiles.
    const ownPictures = fetchPictures(Object.entries(kSiteFiles)
      .filter(([name]) => name.startsWith('pictures/'))
      .map(([name, url]) => [name.slice('pictures/'.length), url]));
    this.module = await KartolinNotes({ knPage: this.host, locateFile: siteUrl });
    this.host.attach(this.module);
    const text = (pointer) => this.module.UTF8ToString(pointer);
    const files = text(this.module._kn_web_picture_files()).split(',');
    const codes = new Set(text(this.module._kn_web_key_codes()).split(','));
    this.pictures = new Pictures(this.module.FS, kPictureFolder, files, siteUrl);
    element('picture-names').textContent = files.join(', ');
    this.pictures.takeOwn(await ownPictures);

    const canvas = element('screen');
    const send = (kind, code) => this.send(kind, code);
    new Keyboard(canvas, codes, send);
    new TouchKeys(element('picture-area'), element('key-bar'), send);
    // Any key, click or tap on the page is a gesture that lets sound start
    // (a tap only as it ends).
    for (const type of ['keydown', 'pointerdown', 'pointerup']) {
      document.addEventListener(type, () => this.tone.start(), { capture: true });
    }
    canvas.addEventListener('pointerdown', () => {
      // The pointer is in use: no ring, even where typing brought one.
      if (canvas.matches(':focus-visible')) canvas.blur();
      focusScreen();
    });
    const focusNote = element('focus-note');
    canvas.addEventListener('focus', () => focusNote.classList.add('unseen'));
    canvas.addEventListener('blur', () => focusNote.classList.remove('unseen'));
    this.wireControls();
    this.showSoundNote();
    this.run();
  }

  wireControls() {
    const button = (id, action) => element(id).addEventListener('click', async () => {
      await action();
      focusScreen();
    });
    button('run-again', () => { this.run(); });
    button('screenshot', () => this.saveScreenshot());
    button('fullscreen', () => this.toggleFullscreen());
    button('record', () => this.toggleRecording());
    button('own-pictures', () => this.usePictures(() => this.pictures.restoreOwn()));
    element('picture-files').addEventListener('change', (event) => {
      this.usePictures(() => this.pictures.replace(event.target.files, element('nearest').checked));
      event.target.value = '';
      focusScreen();
    });
    document.addEventListener('dragover', (event) => {
      event.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dragging');
      this.usePictures(() => this.pictures.replace(event.dataTransfer.files,
                                                   element('nearest').checked));
      focusScreen();
    });
  }

  showSoundNote() {
    const note = element('sound-note');
    if (!this.tone.available) {
      note.textContent = this.tone.noDevice ? 'No sound device: the run is silent.'
                                            : 'This browser has no Web Audio: the run is silent.';
      note.classList.remove('unseen');
    } else {
      note.classList.toggle('unseen', this.tone.running || this.tone.resting);
    }
  }

  async run() {
    if (this.running) return;
    this.running = true;
    this.keyWaits = 0;
    this.host.reset();
    this.screenText.clear();
    this.pause.setRunning(true);
    this.restSound();
    element('run-again').hidden = true;
    // Keys typed from now on are the new run's, wherever the keyboard was.
    focusScreen();
    say('Running. Keys typed on the screen go to the PC.');
    let code;
    try {
      code = await this.module.ccall('kn_web_run', 'number', ['number'], [msSinceMidnight()],
                                     { async: true });
    } catch (error) {
      // The program itself broke (a trap in the wasm): nothing runs again
      // until the page is loaded anew.
      this.running = false;
      this.pause.setRunning(false);
      say(`The program stopped with an error (${error.message || error}); reload the page.`, true);
      return;
    }
    this.running = false;
    this.waiting = false;
    this.pause.setRunning(false);
    announce('exit', { code });
    if (this.recording) this.recording.runEnded();
    this.restSound();
    if (this.restart) {
      this.restart = false;
      this.error = null;
      this.run();
      return;
    }
    this.finished(code);
  }

  finished(code) {
    element('run-again').hidden = false;
    if (code === kRunFailed) {
      say('The run broke down; the browser\'s console says why.', true);
    } else if (!this.error) {
      say(`The program has returned to DOS (exit code ${code}).`);
    }
    this.error = null;
  }

  runtimeError(number, address, report) {
    let explanation = kExplanations[number] || `Run-time error ${number}.`;
    const missing = this.pictures.missing();
    if (number === 53 && missing.length > 0) explanation += ` Not there: ${missing.join(', ')}.`;
    this.error = { number, address, report, explanation };
    say(`${report}. ${explanation}`, true);
    announce('error', this.error);
  }

  // A key for the run, from the keyboard or a touch.
  send(kind, code) {
    this.host.push(kind, code);
    if (kind === 'down' && this.waiting && !this.pause.paused) {
      this.waiting = false;
      this.restSound();
      if (!this.error) say('Running.');
    }
  }

  // The sound rests while nothing can sound: the run waits for a key,
  // stands still or has ended; a recording keeps it going.
  restSound() {
    const recording = this.recording && this.recording.active;
    this.tone.rest(!recording && (!this.running || this.waiting || this.pause.paused));
  }

  // What the program waits for, in the live status line.
  keyWait() {
    announce('keywait', { count: ++this.keyWaits });
    this.waiting = true;
    this.restSound();
    if (this.error) say(`${this.error.report}. ${this.error.explanation} Waiting for a key.`, true);
    else say('Waiting for a key.');
  }

  // The page asks the run to stand still, or to go on: the tone stops at
  // once, whatever the run is doing, and a recording waits.
  holdRun(paused) {
    if (paused) this.tone.silence();
    this.host.hold(paused);
    if (this.recording) this.recording.hold(paused);
    this.restSound();
  }

  // The run stands still, or goes on, at machine second `machineSeconds`.
  pauseChanged(paused, machineSeconds) {
    document.title = paused ? `${kTitle} - paused` : kTitle;
    if (paused) {
      this.saidBeforePause = { text: status.textContent, error: status.classList.contains('error') };
      status.textContent = this.pause.asked ? 'Paused: Pause goes on.' : 'Paused while the page is hidden.';
      status.classList.add('paused');
    } else if (this.saidBeforePause) {
      say(this.saidBeforePause.text, this.saidBeforePause.error);
    }
    announce('pause', { paused, machineSeconds });
  }

  // Once the run shows its first frame, the page makes its sound ready and
  // itself available offline (a service worker keeps its files), neither
  // of which the first frame waits for.
  firstFrame() {
    setTimeout(() => {
      this.tone.open();
      this.showSoundNote();
    }, 0);
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    setTimeout(() => {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn(`The page cannot work offline: ${error.message || error}`);
      });
    }, 0);
  }

  // The recording's code is loaded only when asked for.
  async toggleRecording() {
    if (this.recording && this.recording.active) {
      this.recording.stop();
      this.restSound();
      return;
    }
    try {
      if (!this.recording) {
        const { Recording } = await import('./record.js');
        this.recording = new Recording(this.screen, this.tone, element('record'),
                                       (text, isError) => say(text, isError));
      }
      this.recording.start();
      this.restSound();
    } catch (error) {
      say(`Recording is not available here: ${error.message || error}`, true);
    }
  }

  // New pictures take effect from a fresh run: a run under way is ended
  // (through the program's own exit) and started again.
  async usePictures(change) {
    const result = await change();
    this.showPictureResult(result);
    element('own-pictures').hidden = !this.pictures.replaced();
    if (!result.changed) return;
    if (this.running) {
      this.restart = true;
      this.host.push('stop', '');
    } else {
      this.run();
    }
  }

  // What came of the pictures: what the page took, what kartolin clip
  // said of each picture it made, and the .BAX files to download.
  showPictureResult(result) {
    const place = element('drop-result');
    for (const link of place.querySelectorAll('a')) URL.revokeObjectURL(link.href);
    const parts = [];
    if (result.message) {
      const message = document.createElement('p');
      message.textContent = result.message;
      parts.push(message);
    }
    if (result.lines && result.lines.length > 0) {
      const words = document.createElement('pre');
      words.className = 'clip-words';
      words.textContent = result.lines.join('\n');
      parts.push(words);
    }
    for (const file of result.made || []) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
      link.download = file.name;
      link.textContent = `Download ${file.name}`;
      parts.push(link);
    }
    place.replaceChildren(...parts);
  }

  async saveScreenshot() {
    const blob = await this.screen.toPngBlob();
    if (!blob) return;
    const name = `kartolin-notes-${String(++this.shots).padStart(3, '0')}.png`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  async toggleFullscreen() {
    const stage = element('stage');
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await stage.requestFullscreen();
    } catch (error) {
      say(`Full screen is not available here: ${error.message}`, true);
    }
  }
}

const page = new Page();
page.load().catch((error) => say(`The page could not start: ${error.message || error}`, true));
