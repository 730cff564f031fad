// The pictures the program loads, in the folder of the program's file
// system that its DOS reads: the page's own, fetched with it, and those a
// person drops on the page in their place. A picture that could not be
// fetched is left out, and the program reports it as it would on a PC.

// Larger than any BSAVE file: the rest would never be read.
const kMaxPictureBytes = 1 << 20;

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
  constructor(fs, folder, files) {
    this.fs = fs;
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

  // Takes the dropped files named as the program's pictures (in any letter
  // case). Says what came of it; `changed` when a picture was replaced.
  async replace(fileList) {
    const taken = [];
    const refused = [];
    for (const file of Array.from(fileList)) {
      const name = this.files.find((known) => known === file.name.toUpperCase());
      if (!name) {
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
    return { changed: taken.length > 0, message: parts.join(' ') };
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
