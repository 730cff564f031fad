// The PC speaker through Web Audio: each tone a band-limited square wave,
// the sum of its odd harmonics below the top of hearing (a PeriodicWave,
// which the browser also keeps below half its sample rate), ramped in and
// out over two milliseconds instead of clicking.
//
// The speaker's changes come with their machine time. They play a fixed
// lead behind it on the audio clock, so a change sounds a few tens of
// milliseconds after the machine made it, whenever the page got round to
// handing it over. When machine time and the audio clock stray apart, the
// mapping is set afresh, in a silence so that no tone changes its length
// (unless the two are far apart: the page stood still).
//
// Browsers start sound only after a person's gesture: until then the run
// goes on silent, and the page says so.

const kLeadSeconds = 0.025;
const kToleranceSeconds = 0.02;
const kMaxDriftSeconds = 0.25;
const kRampSeconds = 0.002;
const kLevel = 0.2;  // of full scale: clearly heard, not loud
const kHighestHarmonicHz = 20000;
const kMaxHarmonics = 256;  // odd ones

export class Tone {
  constructor(onRunningChange) {
    this.onRunningChange = onRunningChange;
    this.context = null;
    this.anchor = null;  // { machine, audio }: machine second `machine` plays at audio second `audio`
    this.voice = null;   // the tone sounding: { oscillator, gain, hz, start }
    this.waves = new Map();
    this.opened = false;
  }

  // Makes the audio context, which takes tens of milliseconds: once the
  // page has shown its first frame, or at the first gesture.
  open() {
    if (this.opened) return;
    this.opened = true;
    try {
      this.context = new AudioContext();
      this.context.addEventListener('statechange', () => this.onRunningChange(this.running));
    } catch (error) {
      this.context = null;  // no Web Audio: the run is silent
    }
  }

  get available() { return !this.opened || this.context !== null; }
  get running() { return this.context !== null && this.context.state === 'running'; }

  // A person's gesture: the moment browsers let sound start.
  start() {
    this.open();
    if (this.context && this.context.state === 'suspended') this.context.resume();
  }

  // The speaker changes at machine second `at` to `hz` (0: quiet); machine
  // second `now` is the present. Returns whether it was played (not silent).
  change(now, at, hz) {
    if (!this.running) {
      this.voice = null;
      return false;
    }
    this.sync(now);
    const time = Math.max(this.audioTime(at), this.context.currentTime);
    if (hz > 0 && this.voice === null) {
      this.voice = this.startVoice(hz, time);
    } else if (hz > 0) {
      this.voice.oscillator.setPeriodicWave(this.waveFor(hz));
      this.voice.oscillator.frequency.setValueAtTime(hz, time);
    } else if (this.voice !== null) {
      this.stopVoice(this.voice, time);
      this.voice = null;
    }
    return true;
  }

  audioTime(machineSeconds) {
    return this.anchor.audio + (machineSeconds - this.anchor.machine);
  }

  sync(now) {
    const target = this.context.currentTime + kLeadSeconds;
    if (this.anchor) {
      const drift = Math.abs(this.audioTime(now) - target);
      if (drift <= kToleranceSeconds) return;
      if (this.voice !== null && drift <= kMaxDriftSeconds) return;
    }
    this.anchor = { machine: now, audio: target };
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
    this.stopVoice(this.voice, this.context.currentTime);
    this.voice = null;
  }

  // The odd harmonics of a square wave of amplitude 1, below the top.
  waveFor(hz) {
    const top = Math.min(kHighestHarmonicHz, this.context.sampleRate / 2);
    const count = Math.max(1, Math.min(kMaxHarmonics, Math.floor((top / hz + 1) / 2)));
    let wave = this.waves.get(count);
    if (!wave) {
      const size = 2 * count;
      const real = new Float32Array(size);
      const imag = new Float32Array(size);
      for (let k = 1; k < size; k += 2) imag[k] = 4 / (Math.PI * k);
      wave = this.context.createPeriodicWave(real, imag, { disableNormalization: true });
      this.waves.set(count, wave);
    }
    return wave;
  }

  startVoice(hz, time) {
    const oscillator = this.context.createOscillator();
    const gain = this.context.createGain();
    oscillator.setPeriodicWave(this.waveFor(hz));
    oscillator.frequency.setValueAtTime(hz, time);
    gain.gain.setValueAtTime(0, time);
    gain.gain.linearRampToValueAtTime(kLevel, time + kRampSeconds);
    oscillator.connect(gain).connect(this.output());
    oscillator.start(time);
    return { oscillator, gain, hz, start: time };
  }

  stopVoice(voice, time) {
    voice.gain.gain.cancelScheduledValues(time);
    voice.gain.gain.setValueAtTime(kLevel, time);
    voice.gain.gain.linearRampToValueAtTime(0, time + kRampSeconds);
    voice.oscillator.stop(time + kRampSeconds);
    voice.oscillator.addEventListener('ended', () => voice.gain.disconnect(), { once: true });
  }
}
