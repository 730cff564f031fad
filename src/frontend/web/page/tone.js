// The PC speaker through Web Audio: each tone a band-limited square wave,
// the sum of its odd harmonics (a PeriodicWave, whose harmonics the browser
// keeps below half its sample rate), each edge a two-millisecond ramp
// centred on its moment instead of a click.
//
// The speaker's changes come with their machine time, and are scheduled on
// the audio clock: machine time is mapped to audio time once a run, a fixed
// lead behind the present (so a change is heard that long after the machine
// made it, the output's own latency aside), and both edges of a tone go by
// the same mapping, so each tone lasts its machine time exactly, whenever
// the page got round to handing its edges over within the lead. Only at a
// tone's start, in a silence, is the mapping set afresh: when the start's
// moment has already gone by on the audio clock (the page stood still) or
// lies far ahead of it (the audio clock stood still).
//
// From the moment the context runs, a constant far below the smallest step
// of any output keeps it from ever being silent: WebKitGTK otherwise skips
// its clock some 60-100 ms ahead when sound follows silence, past the end of
// a tone scheduled within the lead, and loses part of the tone. One wave
// serves every tone, and is played once, silently, as the context starts:
// WebKitGTK does part of a wave's work as it first plays, on the audio
// thread, which on a busy machine cost the first tone its first
// milliseconds.
//
// A running context costs the browser a few per cent of a core even in
// silence, so while nothing can sound (the run waits for a key, stands
// still or has ended) the page lets it rest: suspended, and resumed as the
// wait ends, which a key or a tap ends, long before the next tone.
//
// Browsers start sound only after a person's gesture: until then the run
// goes on silent, and the page says so. Where there is no sound device,
// some browsers never start the context nor answer the request: after a
// short time the context is closed, which settles the request, and the run
// stays silent.

const kLeadSeconds = 0.025;
const kMaxAheadSeconds = 0.25;  // of the lead, before the mapping is set afresh
const kRampSeconds = 0.002;
const kLevel = 0.2;  // of full scale: clearly heard, not loud
const kKeepAwakeLevel = 1e-9;  // below half the step of a 24-bit output
const kHarmonics = 256;  // odd ones: all a tone of 37 Hz has below 20 kHz
const kWarmUpSeconds = 0.05;
const kGiveUpMs = 3000;  // for the context to start after a gesture

export class Tone {
  // `onStateChange()`: the sound started, or was given up.
  constructor(onStateChange) {
    this.onStateChange = onStateChange;
    this.context = null;
    this.noDevice = false;  // the context never started: given up
    this.resuming = false;  // a request to start is pending
    this.awake = false;     // the keep-awake constant plays
    this.resting = false;   // suspended by the page, as nothing can sound
    this.anchor = null;     // { machine, audio }: machine second `machine` plays at audio second `audio`
    this.voice = null;      // the tone sounding: { oscillator, gain }
    this.wave = null;
    this.opened = false;
  }

  // Makes the audio context, which takes tens of milliseconds: once the
  // page has shown its first frame, or at the first gesture.
  open() {
    if (this.opened) return;
    this.opened = true;
    try {
      this.context = new AudioContext();
      this.context.addEventListener('statechange', () => {
        if (this.running) this.keepAwake();
        this.onStateChange();
      });
    } catch (error) {
      this.context = null;  // no Web Audio: the run is silent
    }
  }

  // False without Web Audio, or once given up (`noDevice`); true until the
  // context is made.
  get available() { return !this.opened || this.context !== null; }
  get running() { return this.context !== null && this.context.state === 'running'; }

  // A person's gesture: the moment browsers let sound start. One request at
  // a time, and only in a gesture that lets it succeed. A resting context
  // has started already, and goes on when its rest ends.
  start() {
    this.open();
    if (!this.context || this.context.state !== 'suspended' || this.resuming || this.resting) {
      return;
    }
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    this.resuming = true;
    const timer = setTimeout(() => this.giveUp(), kGiveUpMs);
    this.context.resume().catch(() => {}).finally(() => {
      clearTimeout(timer);
      this.resuming = false;
    });
  }

  giveUp() {
    if (!this.context || this.running) return;
    const context = this.context;
    this.context = null;
    this.noDevice = true;
    // The page says so once the close has settled the request to start.
    context.close().catch(() => {}).finally(() => this.onStateChange());
  }

  // Nothing can sound (`resting`), or something may again. Only a context
  // that runs rests, and not while a tone sounds.
  rest(resting) {
    if (resting === this.resting || !this.context) return;
    if (resting) {
      if (!this.running || this.voice !== null) return;
      this.resting = true;
      this.context.suspend().catch(() => {});
    } else {
      this.resting = false;
      this.context.resume().catch(() => {});
    }
  }

  // A new run maps its machine time afresh, with the speaker quiet.
  reset() {
    if (this.voice !== null && this.running) {
      this.stopVoice(this.voice, this.context.currentTime + kRampSeconds / 2);
    }
    this.anchor = null;
    this.voice = null;
  }

  // The speaker changes at machine second `at` to `hz` (0: quiet); machine
  // second `now` is the present. Returns whether it was played (not silent).
  change(now, at, hz) {
    if (!this.running) {
      this.voice = null;
      return false;
    }
    this.keepAwake();
    // An edge's ramp starts half a ramp before its moment, never in the past.
    const earliest = this.context.currentTime + kRampSeconds / 2;
    if (hz > 0 && this.voice === null) {
      const time = this.anchor ? this.audioTime(at) : -Infinity;
      if (time < earliest || time > earliest + kLeadSeconds + kMaxAheadSeconds) {
        this.anchor = { machine: now, audio: earliest + kLeadSeconds };
        // Handed over later than the lead: the tone starts as soon as it
        // can, all of it later.
        if (this.audioTime(at) < earliest) this.anchor = { machine: at, audio: earliest };
      }
      this.voice = this.startVoice(hz, this.audioTime(at));
      return true;
    }
    if (this.voice === null) return true;
    const time = Math.max(this.audioTime(at), earliest);
    if (hz > 0) {
      this.voice.oscillator.frequency.setValueAtTime(hz, time);
    } else {
      this.stopVoice(this.voice, time);
      this.voice = null;
    }
    return true;
  }

  audioTime(machineSeconds) {
    return this.anchor.audio + (machineSeconds - this.anchor.machine);
  }

  // Where the tones go: the speakers, and a recording that listens.
  output() {
    if (!this.bus) {
      this.bus = this.context.createGain();
      this.bus.connect(this.context.destination);
    }
    return this.bus;
  }

  // The tones as a MediaStream for a recording; null without Web Audio.
  recordingStream() {
    if (!this.context) return null;
    const destination = this.context.createMediaStreamDestination();
    this.output().connect(destination);
    return destination.stream;
  }

  // The page pauses or is hidden: the tone sounding (or about to) stops now.
  silence() {
    if (!this.running || this.voice === null) return;
    this.stopVoice(this.voice, this.context.currentTime + kRampSeconds / 2);
    this.voice = null;
  }

  keepAwake() {
    if (this.awake) return;
    this.awake = true;
    const constant = this.context.createConstantSource();
    constant.offset.value = kKeepAwakeLevel;
    constant.connect(this.context.destination);
    constant.start();
    // The square wave of amplitude 1, played once at no level.
    const size = 2 * kHarmonics;
    const real = new Float32Array(size);
    const imag = new Float32Array(size);
    for (let k = 1; k < size; k += 2) imag[k] = 4 / (Math.PI * k);
    this.wave = this.context.createPeriodicWave(real, imag, { disableNormalization: true });
    const oscillator = this.context.createOscillator();
    const silent = this.context.createGain();
    silent.gain.value = 0;
    oscillator.setPeriodicWave(this.wave);
    oscillator.connect(silent).connect(this.context.destination);
    oscillator.start();
    oscillator.stop(this.context.currentTime + kWarmUpSeconds);
    oscillator.addEventListener('ended', () => silent.disconnect(), { once: true });
  }

  startVoice(hz, time) {
    const begin = time - kRampSeconds / 2;
    const oscillator = this.context.createOscillator();
    const gain = this.context.createGain();
    oscillator.setPeriodicWave(this.wave);
    oscillator.frequency.setValueAtTime(hz, begin);
    gain.gain.setValueAtTime(0, begin);
    gain.gain.linearRampToValueAtTime(kLevel, begin + kRampSeconds);
    oscillator.connect(gain).connect(this.output());
    oscillator.start(begin);
    return { oscillator, gain };
  }

  stopVoice(voice, time) {
    const begin = time - kRampSeconds / 2;
    voice.gain.gain.cancelScheduledValues(begin);
    voice.gain.gain.setValueAtTime(kLevel, begin);
    voice.gain.gain.linearRampToValueAtTime(0, begin + kRampSeconds);
    voice.oscillator.stop(begin + kRampSeconds);
    voice.oscillator.addEventListener('ended', () => voice.gain.disconnect(), { once: true });
  }
}
