// The pictures the program loads, in the folder of the program's file
// system that its DOS reads: the page's own, fetched with it, and those a
// person drops on the page in their place, .BAX files or pictures the clip
// utility's conversion makes into them (clip.js, loaded only then). A
// picture that could not be fetched is left out, and the program reports
// it as it would on a PC.

// Larger than any BSAVE file: the rest would never be read.
const kMaxPictureBytes = 1 << 20;
// Pictures for the clip utility's conversion, by type or by name.
const kPictureTypes = new Set(['image/png', 'image/gif', 'image/jpeg', 'image/bmp']);
const kPictureNames = /\.(png|gif|jpe?g|bmp)$/i;

function isPicture(file) {
  return kPictureTypes.has(file.type) || kPictureNames.test(file.name);
}

// The page's own pictures, file -> bytes, fetched from `urls` (file -> URL)
// as early as the page starts.
export async function fetchPictures(urls) {
  const own = new Map();
  await Promise.all(Array.from(urls, async ([file, url]) => {
    try {
      const response = await fetch(url);
      if (response.ok) own.set(file, new Uint8Array(await response.arrayBuffer()));
    } catch (error) {
      // Left out: the run says which.
    }
  }));
  return own;
}

export class Pictures {
  // `urlOf(name)`: where the site keeps its file `name`.
  constructor(fs, folder, files, urlOf) {
    this.fs = fs;
    this.urlOf = urlOf;
    this.folder = folder;
    this.files = files;  // as the program names them: T1.BAX ...
    this.own = new Map();       // file -> bytes, as the page came with them
    this.dropped = new Map();   // file -> bytes, a person's
    fs.mkdir(folder);
  }

  // The page's own pictures, as fetchPictures got them.
  takeOwn(own) {
    this.own = own;
    this.lay();
  }

  // The files of the page's own that are not there.
  missing() {
    return this.files.filter((file) => !this.own.has(file) && !this.dropped.has(file));
  }

  replaced() { return this.dropped.size > 0; }

  // Takes the dropped files: a .BAX file named as one of the program's
  // pictures (in any letter case) as it is; a picture the browser reads
  // (PNG, GIF, JPEG, BMP) made into NAME.BAX as `kartolin clip PICTURE -o
  // NAME.BAX` makes it, NAME being its own name's, upper case; that one
  // takes the place of the picture of its name, if there is one, and every
  // one made is offered for download. Says what came of it: `changed` when
  // a picture was replaced, `message`, kartolin's `lines` for each picture
  // made, and the files `made` ({ name, bytes }).
  async replace(fileList, nearest = false) {
    const taken = [];
    const refused = [];
    const lines = [];
    const made = [];
    for (const file of Array.from(fileList)) {
      const stem = file.name.replace(/\.[^.]*$/, '').toUpperCase();
      const name = this.files.find((known) => known === file.name.toUpperCase());
      if (isPicture(file)) {
        const output = `${stem}.BAX`;
        const { clipPicture } = await import('./clip.js');
        const clip = await clipPicture(file, output, nearest, this.urlOf);
        lines.push(...clip.lines);
        if (!clip.bytes) continue;
        made.push({ name: output, bytes: clip.bytes });
        if (this.files.includes(output)) {
          this.dropped.set(output, clip.bytes);
          taken.push(output);
        }
      } else if (!name) {
        refused.push(`${file.name} (not one of the page's pictures)`);
      } else if (file.size > kMaxPictureBytes) {
        refused.push(`${file.name} (larger than any picture file)`);
      } else {
        this.dropped.set(name, new Uint8Array(await file.arrayBuffer()));
        taken.push(name);
      }
    }
    if (taken.length > 0) this.lay();
    const parts = [];
    if (taken.length > 0) parts.push(`Now on the page: ${taken.join(', ')}.`);
    if (refused.length > 0) parts.push(`Not used: ${refused.join('; ')}.`);
    return { changed: taken.length > 0, message: parts.join(' '), lines, made };
  }

  restoreOwn() {
    this.dropped.clear();
    this.lay();
    return { changed: true, message: 'The page\'s own pictures are back.' };
  }

  lay() {
    for (const file of this.files) {
      const path = `${this.folder}/${file}`;
      const bytes = this.dropped.get(file) || this.own.get(file);
      if (this.fs.analyzePath(path).exists) this.fs.unlink(path);
      if (bytes) this.fs.writeFile(path, bytes);
    }
  }
}
