// The page: loads the program and its pictures, runs the presentation on
// the canvas, and offers what a person expects around it (run again,
// screenshot, full screen, pictures of their own).
//
// Other scripts can follow a run through events on `document`:
//   kartolin:keywait  {count}          the program waits for a key; the screen is settled
//   kartolin:error    {number, address, explanation}   a run-time error report
//   kartolin:tone     {hz, start, end, heard}         a tone, in machine seconds
//   kartolin:exit     {code}           the run is over (the program's exit code)
import KartolinNotes from './kartolin-notes.js';
import { Keyboard } from './keyboard.js';
import { PageHost } from './host.js';
import { Pictures } from './pictures.js';
import { Screen } from './screen.js';
import { Tone } from './tone.js';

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

function say(text, isError = false) {
  status.textContent = text;
  status.classList.toggle('error', isError);
}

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
    this.screen = new Screen(element('stage'), element('screen'), element('frame'));
    this.tone = new Tone(() => this.showSoundNote());
    this.keyWaits = 0;
    this.running = false;
    this.restart = false;
    this.shots = 0;
    this.host = new PageHost({
      screen: this.screen,
      tone: this.tone,
      onKeyWait: () => announce('keywait', { count: ++this.keyWaits }),
      onRuntimeError: (number, address) => this.runtimeError(number, address),
      onTone: (tone) => announce('tone', tone),
    });
  }

  async load() {
    this.module = await KartolinNotes({ knPage: this.host });
    this.host.attach(this.module);
    const text = (pointer) => this.module.UTF8ToString(pointer);
    const files = text(this.module._kn_web_picture_files()).split(',');
    const codes = new Set(text(this.module._kn_web_key_codes()).split(','));
    this.pictures = new Pictures(this.module.FS, kPictureFolder, files);
    element('picture-names').textContent = files.join(', ');
    await this.pictures.fetchOwn('pictures/');

    const canvas = element('screen');
    new Keyboard(canvas, codes, (kind, code) => this.host.push(kind, code));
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
    button('own-pictures', () => this.usePictures(() => this.pictures.restoreOwn()));
    element('picture-files').addEventListener('change', (event) => {
      this.usePictures(() => this.pictures.replace(event.target.files));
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
      this.usePictures(() => this.pictures.replace(event.dataTransfer.files));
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
      note.classList.toggle('unseen', this.tone.running);
    }
  }

  async run() {
    if (this.running) return;
    this.running = true;
    this.keyWaits = 0;
    this.host.reset();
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
      say(`The program stopped with an error (${error.message || error}); reload the page.`, true);
      return;
    }
    this.running = false;
    announce('exit', { code });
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

  runtimeError(number, address) {
    let explanation = kExplanations[number] || `Run-time error ${number}.`;
    const missing = this.pictures.missing();
    if (number === 53 && missing.length > 0) explanation += ` Not there: ${missing.join(', ')}.`;
    this.error = { number, address, explanation };
    say(`Error ${number} at ${address}. ${explanation}`, true);
    announce('error', this.error);
  }

  // New pictures take effect from a fresh run: a run under way is ended
  // (through the program's own exit) and started again.
  async usePictures(change) {
    const result = await change();
    element('drop-result').textContent = result.message;
    element('own-pictures').hidden = !this.pictures.replaced();
    if (!result.changed) return;
    if (this.running) {
      this.restart = true;
      this.host.push('stop', '');
    } else {
      this.run();
    }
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
