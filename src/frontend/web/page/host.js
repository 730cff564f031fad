// The page's side of a run (Module.knPage): the program's host calls these
// from its waits. Input waits in a queue until the run takes it; a sleeping
// run is woken as soon as there is some, or when the page pauses or goes on.
// While paused the run takes no keys: they are the page's.

// PageInput::Kind + 1, as nextInput answers; 0 is none.
const kInputKinds = { 'down': 1, 'up': 2, 'release-all': 3, 'stop': 4 };

export class PageHost {
  constructor({ screen, tone, onKeyWait, onRuntimeError, onTone, onPause, onScreenText,
                onFirstFrame }) {
    this.screen = screen;
    this.tone = tone;
    this.onKeyWait = onKeyWait;
    this.onRuntimeError = onRuntimeError;
    this.onTone = onTone;
    this.onPause = onPause;
    this.onScreenText = onScreenText;
    this.onFirstFrame = onFirstFrame;
    this.module = null;
    this.queue = [];
    this.wake = null;
    this.sounding = null;  // { hz, start, heard }: the tone on, from machine second `start`
    this.holding = false;  // the page asks the run to stand still
    this.machineSeconds = 0;  // where the run stood at its last sleep
  }

  attach(module) { this.module = module; }

  // Input for the run: kind 'down', 'up' (with the key's code), 'release-all', 'stop'.
  push(kind, code) {
    if (this.holding && kind !== 'stop') return;
    this.queue.push({ kind, code });
    if (this.wake) this.wake();
  }

  // The page pauses (its button, the Pause key, the tab hidden) or goes on.
  hold(holding) {
    this.holding = holding;
    if (holding) this.queue = this.queue.filter((input) => input.kind === 'stop');
    if (this.wake) this.wake();
  }

  paused() { return this.holding; }

  pauseChanged(paused, machineSeconds) {
    this.machineSeconds = machineSeconds;
    this.onPause(paused, machineSeconds);
  }

  // A new run starts with no input left over from the last.
  reset() {
    this.queue = [];
    this.sounding = null;
    this.tone.reset();
  }

  sleep(ms, machineSeconds) {
    this.machineSeconds = machineSeconds;
    if (this.queue.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(() => this.woken(resolve), ms);
      this.wake = () => {
        clearTimeout(timer);
        this.woken(resolve);
      };
    });
  }

  woken(resolve) {
    this.wake = null;
    resolve();
  }

  nextInput(codePointer, size) {
    const input = this.queue.shift();
    if (!input) return 0;
    this.module.stringToUTF8(input.code, codePointer, size);
    return kInputKinds[input.kind];
  }

  // A frame whose rows [top, bottom) changed since the last.
  present(pointer, width, height, top, bottom) {
    const pixels = new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, width * height * 4);
    this.screen.show(pixels, width, height, { top, bottom });
    if (!this.firstFrameShown) {
      this.firstFrameShown = true;
      performance.mark('kartolin:first-frame');
      this.onFirstFrame();
    }
  }

  keyWait() { this.onKeyWait(); }

  runtimeError(number, address, report) { this.onRuntimeError(number, address, report); }

  // `lines`: one a line, row, column and text apart by tabs.
  screenText(textScreen, lines) {
    const parsed = lines === '' ? [] : lines.split('\n').map((line) => {
      const [row, column, text] = line.split('\t');
      return { row: Number(row), column: Number(column), text };
    });
    this.onScreenText(textScreen, parsed);
  }

  speaker(now, at, hz) {
    const heard = this.tone.change(now, at, hz);
    if (this.sounding && hz !== this.sounding.hz) {
      this.onTone({ ...this.sounding, end: at });
      this.sounding = null;
    }
    if (hz > 0 && !this.sounding) this.sounding = { hz, start: at, heard };
  }
}
