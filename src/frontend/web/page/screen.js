// The PC's screen on the page. The run's frame is kept at its own size in
// #frame (720x400 for text, 640x480 for the page: what shots and the
// screenshot button save), and shown in #screen as the largest 4:3 picture
// the picture area holds, in the display's own pixels, as the window's fit
// scaling shows it. Each frame pixel is first repeated a whole number of
// times across and down, at least as often as the picture needs; when that
// is not the picture's size exactly, the repeated frame is brought down to
// it linearly (the canvas's bilinear smoothing, as the window's scaler
// does), so that no pixel comes out a column or row wider than its
// neighbour and only edges blend. Where a whole multiple fits exactly, the
// picture is the repeated frame alone: crisp.
//
// The picture follows the area's size in device pixels, which changes with
// the window, a rotation, a zoom or a move to a screen of another density.
//
// A frame draws again only the rows that changed, and what they reach of
// the repeated frame and of the picture (clipped there, the drawing is the
// same pixel for pixel as the whole one): the grape's fall touches a few
// dozen of the page's 480 rows a frame.

const kPicture = { width: 640, height: 480 };
// Rows, on either side of a band, that a bilinear reduction may blend in.
const kBlendReach = 2;

// `source` drawn whole over `target` (a canvas of `context`'s), only its
// rows [top, bottom) changed.
function drawRows(context, source, target, top, bottom) {
  const from = Math.max(0, top);
  const to = Math.min(target.height, bottom);
  if (to <= from) return;
  const whole = from === 0 && to === target.height;
  if (!whole) {
    context.save();
    context.beginPath();
    context.rect(0, from, target.width, to - from);
    context.clip();
  }
  context.drawImage(source, 0, 0, target.width, target.height);
  if (!whole) context.restore();
}

// The largest 4:3 rectangle in width x height device pixels.
export function pictureRectIn(width, height) {
  if (width * kPicture.height > height * kPicture.width) {
    return { width: Math.max(1, Math.floor((height * kPicture.width) / kPicture.height)),
             height: Math.max(1, height) };
  }
  return { width: Math.max(1, width),
           height: Math.max(1, Math.floor((width * kPicture.height) / kPicture.width)) };
}

export class Screen {
  constructor(area, screen, frame) {
    this.area = area;
    this.screen = screen;
    this.frame = frame;
    this.frameContext = frame.getContext('2d');
    this.screenContext = screen.getContext('2d');
    this.scratch = document.createElement('canvas');
    this.scratchContext = this.scratch.getContext('2d');
    this.hasFrame = false;
    this.observed = null;  // the area's last size: { css, device } (device may be null)
    this.frameListeners = [];
    this.watchArea();
    this.watchPixelRatio();
  }

  // Calls `listener(frameCanvas)` after each frame from the run.
  onFrame(listener) { this.frameListeners.push(listener); }

  // A frame from the run: width x height RGBA pixels, of which the rows
  // `changed` ({ top, bottom }, bottom excluded) differ from the last frame.
  show(rgba, width, height, changed) {
    let rows = changed;
    if (this.frame.width !== width || this.frame.height !== height || !this.hasFrame) {
      this.frame.width = width;
      this.frame.height = height;
      rows = { top: 0, bottom: height };
    }
    if (rows.bottom > rows.top) {
      this.frameContext.putImageData(new ImageData(rgba, width, height), 0, 0, 0, rows.top, width,
                                     rows.bottom - rows.top);
      this.hasFrame = true;
      this.draw(rows);
    }
    for (const listener of this.frameListeners) listener(this.frame);
  }

  // The frame at its own size, as a PNG.
  toPngBlob() {
    return new Promise((resolve) => this.frame.toBlob(resolve, 'image/png'));
  }

  // The area's size in device pixels: as the browser reports it
  // (device-pixel-content-box), where that agrees with its CSS size times
  // the pixel ratio (it lags behind a change of the ratio, and an emulated
  // ratio leaves it out), else that product.
  watchArea() {
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      this.observed = {
        css: { width: entry.contentRect.width, height: entry.contentRect.height },
        device: device ? { width: device.inlineSize, height: device.blockSize } : null,
      };
      this.layout();
    });
    try {
      observer.observe(this.area, { box: 'device-pixel-content-box' });
    } catch (error) {
      observer.observe(this.area);
    }
    window.addEventListener('resize', () => this.layout());
  }

  areaPixels() {
    const ratio = window.devicePixelRatio || 1;
    const css = this.observed ? this.observed.css
                              : { width: this.area.clientWidth, height: this.area.clientHeight };
    const scaled = { width: Math.round(css.width * ratio), height: Math.round(css.height * ratio) };
    const device = this.observed && this.observed.device;
    if (device && Math.abs(device.width - scaled.width) <= 1 &&
        Math.abs(device.height - scaled.height) <= 1) {
      return device;
    }
    return scaled;
  }

  layout() {
    const ratio = window.devicePixelRatio || 1;
    const pixels = this.areaPixels();
    const rect = pictureRectIn(pixels.width, pixels.height);
    if (this.screen.width !== rect.width || this.screen.height !== rect.height) {
      this.screen.width = rect.width;
      this.screen.height = rect.height;
    }
    this.screen.style.width = `${rect.width / ratio}px`;
    this.screen.style.height = `${rect.height / ratio}px`;
    this.draw();
  }

  // The picture again: all of it, or what the frame's `rows` reach.
  draw(rows = null) {
    if (!this.hasFrame) return;
    const { width, height } = this.frame;
    const band = rows ? { ...rows } : { top: 0, bottom: height };
    const target = { width: this.screen.width, height: this.screen.height };
    const across = Math.max(1, Math.ceil(target.width / width));
    const down = Math.max(1, Math.ceil(target.height / height));
    const context = this.screenContext;
    if (across * width === target.width && down * height === target.height) {
      context.imageSmoothingEnabled = false;
      drawRows(context, this.frame, target, band.top * down, band.bottom * down);
      return;
    }
    if (this.scratch.width !== across * width || this.scratch.height !== down * height) {
      this.scratch.width = across * width;
      this.scratch.height = down * height;
      band.top = 0;
      band.bottom = height;
    }
    this.scratchContext.imageSmoothingEnabled = false;
    drawRows(this.scratchContext, this.frame, this.scratch, band.top * down, band.bottom * down);
    context.imageSmoothingEnabled = true;
    // Bilinear, without the mipmaps of 'high': the window's linear step, and
    // a fraction of the drawing's cost at every frame. A row of the picture
    // blends the repeated rows nearest its centre: those of the band reach
    // the picture's rows over it, with a margin of a few.
    context.imageSmoothingQuality = 'low';
    const scale = target.height / this.scratch.height;
    drawRows(context, this.scratch, target,
             Math.floor((band.top * down - kBlendReach) * scale) - kBlendReach,
             Math.ceil((band.bottom * down + kBlendReach) * scale) + kBlendReach);
  }

  // The page moved to a screen of another pixel density, or was zoomed,
  // which need not change the area's size.
  watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      this.layout();
      this.watchPixelRatio();
    }, { once: true });
  }
}
