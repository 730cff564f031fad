#!/usr/bin/env python3
"""Lays out the web page as static files, each under a content-hashed name,
so that a host may let browsers keep them for good: a warm load asks for
nothing but the page itself, and a new build is new names.

    make_site.py --page DIR --program DIR --pictures DIR --names T1,LOGO,...
                 --esbuild PATH --out DIR --clip DIR [--icons DIR]

The page's scripts (--page) and the program's loader (--program) are
bundled into one module, minified, by esbuild; scripts the page loads
later (the recording, the clip utility's conversion with its loader from
--clip) become modules of their own. The wasm, the pictures and the
icons are copied under their hashes, and the page learns their names
from a module written here (site_files.js). index.html names every file by its hashed name (each
{{name}} in it), and the service worker (sw.js, the one name that stays,
since a browser finds its worker by its address) lists them all for the
page to work offline.
"""
import argparse
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

# The icons the native build draws: the page's name for each, its place
# there, and the sizes it says it has.
ICONS = {"icon.png": ("256x256/kartolin-notes.png", "256x256", "image/png"),
         "icon.svg": ("scalable/kartolin-notes.svg", "any", "image/svg+xml")}
HASH_LENGTH = 10


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:HASH_LENGTH]


def hashed_name(name, data):
    """T1.BAX -> T1-0123456789.BAX"""
    stem, dot, extension = name.rpartition(".")
    return f"{stem}-{content_hash(data)}.{extension}" if dot else f"{name}-{content_hash(data)}"


class Site:
    def __init__(self, out):
        self.out = out
        self.urls = {}  # the file's own name -> its URL in the site, relative to the page

    def add(self, name, data, folder=""):
        """Writes `data` under its hashed name; returns the URL."""
        url = folder + hashed_name(Path(name).name, data)
        (self.out / url).parent.mkdir(parents=True, exist_ok=True)
        (self.out / url).write_bytes(data)
        self.urls[name] = url
        return url


def run_esbuild(esbuild, stage, out, entries):
    meta = stage / "meta.json"
    subprocess.run([esbuild, *[str(stage / e) for e in entries], "--bundle", "--splitting",
                    "--format=esm", "--minify", "--target=es2020", "--log-level=warning",
                    "--entry-names=[name]-[hash]", "--chunk-names=[name]-[hash]",
                    f"--metafile={meta}", f"--outdir={out}"], check=True)
    outputs = json.loads(meta.read_text())["outputs"]
    bundled = {}
    for path, output in outputs.items():
        entry = output.get("entryPoint")
        if entry:
            bundled[Path(entry).name] = Path(path).name
    return bundled, [Path(p).name for p in outputs]


def manifest(site, icons):
    return json.dumps({
        "name": "KARTOLIN NOTES",
        "short_name": "KARTOLIN",
        "description": "A DOS notes page with pictures, on an emulated VGA PC of its own.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",
        "background_color": "#202020",
        "theme_color": "#202020",
        "icons": [{"src": site.urls[name], "sizes": ICONS[name][1], "type": ICONS[name][2],
                   "purpose": "any"} for name in icons],
    }, indent=2).encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("--page", "--program", "--pictures", "--names", "--esbuild", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--icons")
    parser.add_argument("--clip", required=True)
    args = parser.parse_args()
    page, program, pictures, out = (Path(p) for p in (args.page, args.program, args.pictures,
                                                      args.out))
    stage = out.parent / (out.name + "-stage")
    for folder in (out, stage):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    site = Site(out)

    # What the scripts fetch by name.
    site.add("kartolin-notes.wasm", (program / "kartolin-notes.wasm").read_bytes())
    pictures_named = [f"{name}.BAX" for name in args.names.split(",")]
    for picture in pictures_named:
        source = pictures / picture
        if source.exists():
            site.add(f"pictures/{picture}", source.read_bytes(), "pictures/")
        else:
            print(f"make_site.py: no {source}: the page goes without it", file=sys.stderr)
    icons = []
    if args.icons:
        for name, (place, _, _) in ICONS.items():
            site.add(name, (Path(args.icons) / place).read_bytes())
            icons.append(name)
    entries = ["main.js"]
    site.add("kartolin-clip.wasm", (Path(args.clip) / "kartolin-clip.wasm").read_bytes())
    shutil.copy(Path(args.clip) / "kartolin-clip.js", stage)

    # The scripts, with the names above, bundled.
    for script in page.glob("*.js"):
        if script.name != "sw.js":
            shutil.copy(script, stage)
    shutil.copy(program / "kartolin-notes.js", stage)
    (stage / "site_files.js").write_text(
        "// Written by make_site.py: the site's files under their hashed names.\n"
        f"export const kSiteFiles = {json.dumps(site.urls, sort_keys=True)};\n")
    bundled, scripts = run_esbuild(args.esbuild, stage, out, entries)
    for name, output in bundled.items():
        site.urls[name] = output

    css = subprocess.run([args.esbuild, str(page / "style.css"), "--minify", "--log-level=warning"],
                         check=True, capture_output=True).stdout
    site.add("style.css", css)
    if icons:
        site.add("manifest.webmanifest", manifest(site, icons))

    html = (page / "index.html").read_text()
    preloads = "\n".join(
        f'<link rel="preload" href="{site.urls[f"pictures/{p}"]}" as="fetch" crossorigin>'
        for p in pictures_named if f"pictures/{p}" in site.urls)
    html = html.replace("{{picture-preloads}}", preloads)
    for name, url in site.urls.items():
        html = html.replace("{{" + name + "}}", url)
    if "{{" in html:
        sys.exit(f"make_site.py: index.html names a file the site lacks: "
                 f"{html[html.index('{{'):].split('}}')[0]}}}}}")
    (out / "index.html").write_text(html)

    # The worker keeps every file; its version changes with any of them.
    files = sorted(set(site.urls.values()) | set(scripts))
    version = content_hash(("\n".join(files) + html).encode())
    worker = (page / "sw.js").read_text()
    worker = worker.replace("'{{version}}'", json.dumps(version))
    worker = worker.replace("['{{files}}']", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker)
    shutil.rmtree(stage)


if __name__ == "__main__":
    main()
