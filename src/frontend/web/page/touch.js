// Keys from a touch screen. A tap on the picture is Space, the key the
// program's waits take (a finger held on it is Space held); the key bar
// under the picture has the other keys the run needs. A key goes down as
// the finger touches and up as it leaves; a button pressed from the
// keyboard or by a screen reader (a click with no pointer) types its key
// once. The first touch shows the key bar where the browser did not say it
// has a touch screen.

const kTapCode = 'Space';

export class TouchKeys {
  // `send(kind, code)` hands a key to the run, as the keyboard does.
  constructor(picture, bar, send) {
    this.send = send;
    this.held = new Map();  // pointerId -> { code, button }
    picture.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'mouse') return;
      this.press(event, kTapCode, null);
    });
    for (const button of bar.querySelectorAll('button[data-code]')) {
      const code = button.dataset.code;
      button.addEventListener('pointerdown', (event) => this.press(event, code, button));
      button.addEventListener('click', (event) => {
        if (event.detail !== 0) return;  // a pointer's, already typed
        this.send('down', code);
        this.send('up', code);
      });
    }
    for (const type of ['pointerup', 'pointercancel']) {
      document.addEventListener(type, (event) => this.release(event.pointerId));
    }
    // Nothing else of the browser's: no text selection or menu on a long press.
    for (const element of [picture, bar]) {
      element.addEventListener('contextmenu', (event) => event.preventDefault());
    }
  }

  press(event, code, button) {
    if (event.pointerType !== 'mouse') document.body.classList.add('touch');
    // No focus move, no mouse events after the touch: the canvas keeps the keyboard.
    event.preventDefault();
    if (this.held.has(event.pointerId)) return;
    this.held.set(event.pointerId, { code, button });
    if (button) button.classList.add('held');
    this.send('down', code);
  }

  release(pointerId) {
    const key = this.held.get(pointerId);
    if (!key) return;
    this.held.delete(pointerId);
    if (key.button) key.button.classList.remove('held');
    this.send('up', key.code);
  }
}
