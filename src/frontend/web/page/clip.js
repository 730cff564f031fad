// A picture of a person's own made into a .BAX file: decoded by the
// browser (PNG, GIF, JPEG, BMP, whatever it reads), then converted by the
// clip utility's own code compiled to WebAssembly, with the checks and the
// words of `kartolin clip PICTURE -o NAME.BAX [--nearest]`. Loaded, with
// the conversion's program, only when a picture is dropped or chosen.
import KartolinClip from './kartolin-clip.js';

// The reader's limits, which the conversion reports in its own words.
const kMaxSide = 8192;
const kMaxPixels = 1 << 24;
const kProgram = 'kartolin';

let program = null;

// `urlOf(name)`: where the site keeps the program's file `name`.
function loadProgram(urlOf) {
  if (!program) program = KartolinClip({ locateFile: urlOf });
  return program;
}

// The picture's pixels as RGBA, as the file has them: no colour management.
async function decode(file) {
  const bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none',
                                                premultiplyAlpha: 'none' });
  const { width, height } = bitmap;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    bitmap.close();
    return { width, height, rgba: new Uint8Array(0) };
  }
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return { width, height, rgba: context.getImageData(0, 0, width, height).data };
}

// `file` made into the .BAX file `output` (its name: "GRAPE.BAX" for the
// page's grape). Returns { bytes, lines }: the file (null when it cannot
// be made) and what kartolin clip says, line by line, as it prints them.
export async function clipPicture(file, output, nearest, urlOf) {
  let image;
  try {
    image = await decode(file);
  } catch (error) {
    return { bytes: null, lines: [`${kProgram}: ${file.name}: the browser cannot read this picture`] };
  }
  const clip = await loadProgram(urlOf);
  const pixels = clip._malloc(Math.max(1, image.rgba.length));
  clip.HEAPU8.set(image.rgba, pixels);
  const outcome = clip.ccall('kn_clip', 'number',
                             ['number', 'number', 'number', 'number', 'string', 'string', 'number'],
                             [image.width, image.height, pixels, image.rgba.length, file.name,
                              output, nearest ? 1 : 0]);
  clip._free(pixels);
  try {
    const size = clip._kn_clip_size(outcome);
    const bytes = size > 0 ? clip.HEAPU8.slice(clip._kn_clip_file(outcome),
                                               clip._kn_clip_file(outcome) + size) : null;
    const words = clip.UTF8ToString(clip._kn_clip_words(outcome));
    return { bytes, lines: words.split('\n').filter((line) => line !== '') };
  } finally {
    clip._kn_clip_free(outcome);
  }
}
