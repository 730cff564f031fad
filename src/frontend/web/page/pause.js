// The page's pause, as the window's: the Pause buttons and the Pause key
// (alone or with Alt; Ctrl+Pause is the PC's Break) pause the run or let it
// go on, and a hidden tab holds it too, until it is shown again. Machine
// time stands still meanwhile (the program's host holds the run).

export class Pause {
  // `buttons`: the Pause buttons; `onChange(paused)` when the run is to stand
  // still or go on.
  constructor(buttons, onChange) {
    this.buttons = buttons;
    this.onChange = onChange;
    this.asked = false;  // by the person
    this.enabled = false;  // a run is under way
    this.was = this.paused;
    for (const button of buttons) button.addEventListener('click', () => this.toggle());
    // Before the screen's own key handling: the PC never hears these.
    const key = (event) => {
      if (event.code !== 'Pause' || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.type === 'keydown' && !event.repeat) this.toggle();
    };
    document.addEventListener('keydown', key, { capture: true });
    document.addEventListener('keyup', key, { capture: true });
    document.addEventListener('visibilitychange', () => this.changed());
  }

  get hidden() { return document.visibilityState === 'hidden'; }
  get paused() { return this.enabled && (this.asked || this.hidden); }

  toggle() {
    if (!this.enabled) return;
    this.asked = !this.asked;
    this.changed();
  }

  // A run starts (going on, whatever the last one did) or has ended.
  setRunning(running) {
    this.enabled = running;
    this.asked = false;
    this.changed();
  }

  changed() {
    for (const button of this.buttons) {
      button.disabled = !this.enabled;
      button.setAttribute('aria-pressed', String(this.asked && this.enabled));
    }
    const paused = this.paused;
    if (paused !== this.was) {
      this.was = paused;
      this.onChange(paused);
    }
  }
}
