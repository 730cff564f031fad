// Follows the page's events from before its own scripts run (loaded first
// by engines.add_script). At each wait for a key and at the end it keeps
// the frame canvas's pixels, and those of the screen canvas when it shows
// the page at 1x; it counts the requests to start sound still unanswered
// (and keeps the context asked, as `context`),
// and keeps the files the page offers to save (for engines whose driver
// saves no downloads).
'use strict';
// One entry a run; a new one starts as a run ends.
window.__kn = { runs: [{ waits: [], exit: null }], errors: [], tones: [], prevented: {},
                resumes: { asked: 0, pending: 0 }, saved: [] };
const knRun = () => window.__kn.runs[window.__kn.runs.length - 1];
function knPixels(canvas) {
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
}
function knMoment() {
  const frame = document.getElementById('frame');
  const screen = document.getElementById('screen');
  const moment = { frame: knPixels(frame) };
  if (screen.width === frame.width && screen.height === frame.height) moment.screen = knPixels(screen);
  return moment;
}
document.addEventListener('kartolin:keywait', () => knRun().waits.push(knMoment()));
document.addEventListener('kartolin:exit', (e) => {
  knRun().final = knMoment();
  knRun().exit = e.detail.code;
  window.__kn.runs.push({ waits: [], exit: null });
});
document.addEventListener('kartolin:error', (e) => window.__kn.errors.push(e.detail));
document.addEventListener('kartolin:tone', (e) => window.__kn.tones.push(e.detail));
window.addEventListener('keydown', (e) => { window.__kn.prevented[e.code] = e.defaultPrevented; });
if (window.AudioContext) {
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    window.__kn.context = this;
    const resumes = window.__kn.resumes;
    resumes.asked++;
    resumes.pending++;
    const settled = () => { resumes.pending--; };
    const request = resume.call(this);
    request.then(settled, settled);
    return request;
  };
}
const knClick = HTMLAnchorElement.prototype.click;
HTMLAnchorElement.prototype.click = function () {
  if (this.download) {
    const name = this.download;
    fetch(this.href).then((response) => response.arrayBuffer()).then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      window.__kn.saved.push({ name, base64: btoa(text) });
    });
  }
  return knClick.call(this);
};
