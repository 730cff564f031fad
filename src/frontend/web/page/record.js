// A recording of the run as a WebM video with its sound: the run's frames,
// each drawn as the 4:3 picture on a canvas of its own (640x480, the text
// screen stretched as a monitor shows it), captured as they come, and the
// tone as Web Audio plays it. Stopped by the Record button or by the end of
// the run, it is offered for download. Loaded only when asked for.

const kSize = { width: 640, height: 480 };
const kFramesPerSecond = 30;  // at most: frames come as the screen changes
const kTypes = ['video/webm;codecs=vp8,opus', 'video/webm;codecs=vp9,opus', 'video/webm'];

let recordings = 0;

export class Recording {
  // `say(text, isError)` puts a line below the screen.
  constructor(screen, tone, button, say) {
    this.screen = screen;
    this.tone = tone;
    this.button = button;
    this.say = say;
    this.active = false;
    this.canvas = document.createElement('canvas');
    this.canvas.width = kSize.width;
    this.canvas.height = kSize.height;
    this.context = this.canvas.getContext('2d');
    this.draw = (frame) => {
      if (this.active) this.context.drawImage(frame, 0, 0, kSize.width, kSize.height);
    };
    screen.onFrame(this.draw);
  }

  start() {
    if (typeof MediaRecorder === 'undefined' || !this.canvas.captureStream) {
      throw new Error('this browser cannot record a video');
    }
    const type = kTypes.find((candidate) => MediaRecorder.isTypeSupported(candidate));
    if (!type) throw new Error('this browser cannot record WebM');
    this.active = true;
    if (this.screen.hasFrame) this.draw(this.screen.frame);
    const stream = this.canvas.captureStream(kFramesPerSecond);
    const sound = this.tone.recordingStream();
    if (sound) for (const track of sound.getAudioTracks()) stream.addTrack(track);
    this.chunks = [];
    this.recorder = new MediaRecorder(stream, { mimeType: type });
    this.recorder.addEventListener('dataavailable', (event) => {
      if (event.data.size > 0) this.chunks.push(event.data);
    });
    this.recorder.addEventListener('stop', () => this.offer(type));
    this.recorder.start();
    this.button.setAttribute('aria-pressed', 'true');
    this.button.textContent = 'Stop recording';
    this.say('Recording the run: Stop recording, or the end of the run, saves it.');
  }

  stop() {
    if (!this.active) return;
    this.active = false;
    this.recorder.stop();
    this.button.setAttribute('aria-pressed', 'false');
    this.button.textContent = 'Record';
  }

  // The run is over: so is its recording.
  runEnded() { this.stop(); }

  // The run stands still (paused, the tab hidden): so does the recording,
  // which keeps none of that time.
  hold(paused) {
    if (!this.active) return;
    if (paused && this.recorder.state === 'recording') this.recorder.pause();
    if (!paused && this.recorder.state === 'paused') this.recorder.resume();
  }

  offer(type) {
    const blob = new Blob(this.chunks, { type: type.split(';')[0] });
    const name = `kartolin-notes-${String(++recordings).padStart(3, '0')}.webm`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    this.say(`The recording is saved as ${name}.`);
  }
}
