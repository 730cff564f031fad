// The page's side of a run (Module.knPage): the program's host calls these
// from its waits. Input waits in a queue until the run takes it; a sleeping
// run is woken as soon as there is some.

// PageInput::Kind + 1, as nextInput answers; 0 is none.
const kInputKinds = { 'down': 1, 'up': 2, 'release-all': 3, 'stop': 4 };

export class PageHost {
  constructor({ screen, tone, onKeyWait, onRuntimeError, onTone }) {
    this.screen = screen;
    this.tone = tone;
    this.onKeyWait = onKeyWait;
    this.onRuntimeError = onRuntimeError;
    this.onTone = onTone;
    this.module = null;
    this.queue = [];
    this.wake = null;
    this.sounding = null;  // { hz, start, heard }: the tone on, from machine second `start`
  }

  attach(module) { this.module = module; }

  // Input for the run: kind 'down', 'up' (with the key's code), 'release-all', 'stop'.
  push(kind, code) {
    this.queue.push({ kind, code });
    if (this.wake) this.wake();
  }

  // A new run starts with no input left over from the last.
  reset() {
    this.queue = [];
    this.sounding = null;
    this.tone.reset();
  }

  sleep(ms) {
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

  present(pointer, width, height) {
    const pixels = new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, width * height * 4);
    this.screen.show(pixels, width, height);
    if (!this.firstFrameShown) {
      this.firstFrameShown = true;
      performance.mark('kartolin:first-frame');
    }
  }

  keyWait() { this.onKeyWait(); }

  runtimeError(number, address) { this.onRuntimeError(number, address); }

  speaker(now, at, hz) {
    const heard = this.tone.change(now, at, hz);
    if (this.sounding && hz !== this.sounding.hz) {
      this.onTone({ ...this.sounding, end: at });
      this.sounding = null;
    }
    if (hz > 0 && !this.sounding) this.sounding = { hz, start: at, heard };
  }
}
