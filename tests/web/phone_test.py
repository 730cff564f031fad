#!/usr/bin/env python3
"""The web page on a phone, offline and for a screen reader, in headless
Chromium (Selenium, and the DevTools protocol for what a person's device
does: touches, the screen's size, density and rotation, a hidden tab).

    phone_test.py SITE_DIR PROGRAM PICTURE_DIR WORK_DIR [KARTOLIN]

With KARTOLIN (the clip utility), pictures are dropped on the page too.

On an emulated phone (390x844 CSS pixels at 3 device pixels each, touch
events only) the whole run is played with taps on the picture and the key
bar, in portrait and then in landscape, and each wait for a key compared
with the headless front end's shot. At each the picture must be the
largest 4:3 picture its area holds, in device pixels, with the keys and
the controls on the screen and nothing scrolled. The tab is hidden and
shown again: machine time stands still meanwhile. The page's lines are read
from Chromium's accessibility tree. The run is recorded, and the WebM
played back. A warm load asks the server for one file at most, and a
reload with the server gone plays from the service worker. PNG pictures
dropped on the page give the same .BAX files and the same words as
`kartolin clip`. On a desktop:
a change of the pixel density is followed at once, an exact multiple is
crisp (each pixel repeated), the key bar is out of the way, and Tab and
Enter reach and work the controls, with a focus ring. Chromium finds the
page installable. The files loaded before the first frame are weighed
against their budget.

Exits 77 when Chromium, ChromeDriver, Selenium or ImageMagick is missing.
"""
import base64
import gzip
import importlib.util
import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("SKIP: python3-selenium is not installed (make test installs it)")
    sys.exit(77)

from engines import wait_until
from web_test import Failures, differing_pixels, shot_rgba

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SECONDS = 60  # for anything the page is waited for
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
# The budget of what the first frame waits for: the wasm and the JavaScript.
BUDGET_BYTES = 400_000
BUDGET_GZIP_BYTES = 130_000
PAGE_LINES = 21

# Follows the page's events from before its own scripts run: the web
# test's recorder, and the pauses.
RECORDER = (Path(__file__).resolve().parent / "recorder.js").read_text() + r"""
window.__kn.pauses = [];
document.addEventListener('kartolin:pause', (e) => {
  window.__kn.pauses.push({ ...e.detail, status: document.getElementById('status').textContent,
                            title: document.title, wall: performance.now() });
});
// Where the picture is, against where it could be.
window.__knLayout = () => {
  const rect = (id) => document.getElementById(id).getBoundingClientRect();
  const screen = document.getElementById('screen');
  const area = document.getElementById('picture-area');
  const style = getComputedStyle(area);
  const controls = rect('controls');
  const keys = rect('key-bar');
  return {
    ratio: devicePixelRatio, canvas: { width: screen.width, height: screen.height },
    shown: rect('screen'),
    area: { width: area.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            height: area.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom) },
    keys: keys.width > 0 ? { bottom: keys.bottom, right: keys.right } : null,
    controls: { bottom: controls.bottom, right: controls.right },
    viewport: { width: innerWidth, height: innerHeight },
    scrolled: scrollX !== 0 || scrollY !== 0,
    scale: visualViewport ? visualViewport.scale : 1,
  };
};
"""


def serve_module():
    path = Path(__file__).resolve().parents[2] / "scripts" / "serve-web.py"
    spec = importlib.util.spec_from_file_location("serve_web", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def headless_shots(program, pictures, out, keys=None):
    args = [program, "--headless", "--dir", str(pictures), "--shots", str(out)]
    if keys:
        args += ["--keys", keys]
    subprocess.run(args, capture_output=True, check=False)
    return sorted(out.glob("*-key-wait.png")), next(iter(sorted(out.glob("*-exit.png"))), None)


class Browser:
    def __init__(self, downloads):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless=new", "--autoplay-policy=no-user-gesture-required",
                         "--window-size=1000,900", "--disable-gpu", "--no-first-run",
                         "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(argument)
        if os.geteuid() == 0:  # Chromium's sandbox refuses to start as root
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.cdp("Page.addScriptToEvaluateOnNewDocument", source=RECORDER)
        self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(downloads))

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def state(self, expression):
        return self.driver.execute_script(f"return {expression};")

    def wait_for(self, expression, seconds=SECONDS):
        return wait_until(lambda: self.state(expression), seconds)

    def phone(self, landscape=False):
        size = {"width": PHONE["height"], "height": PHONE["width"]} if landscape else {}
        orientation = ({"type": "landscapePrimary", "angle": 90} if landscape
                       else {"type": "portraitPrimary", "angle": 0})
        self.cdp("Emulation.setDeviceMetricsOverride", **{**PHONE, **size},
                 screenOrientation=orientation)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def desktop(self, width, height, ratio):
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=False)
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=ratio, mobile=False)

    def tap(self, selector):
        """A finger down and up on the middle of the element: touch events only."""
        box = self.state(f"document.querySelector({selector!r}).getBoundingClientRect().toJSON()")
        point = {"x": box["x"] + box["width"] / 2, "y": box["y"] + box["height"] / 2, "id": 1}
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        time.sleep(0.05)
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def set_hidden(self, hidden):
        window = self.cdp("Browser.getWindowForTarget")["windowId"]
        self.cdp("Browser.setWindowBounds", windowId=window,
                 bounds={"windowState": "minimized" if hidden else "normal"})

    def quit(self):
        self.driver.quit()


class Test:
    def __init__(self, failures, browser, url, shots):
        self.failures = failures
        self.browser = browser
        self.url = url
        self.shots = shots  # name -> (waits, exit shot)

    def check(self, ok, what):
        return self.failures.check(ok, what)

    def status(self):
        return self.browser.state("document.getElementById('status').textContent")

    def compare(self, name, got, shot):
        if not self.check(got is not None, f"{name}: nothing was recorded"):
            return
        diff = differing_pixels(base64.b64decode(got["rgba"]), shot_rgba(shot))
        self.check(diff == 0, f"{name}: the frame ({got['width']}x{got['height']}) differs from "
                              f"{shot.name} in {'its size' if diff < 0 else f'{diff} pixels'}")

    def wait(self, run, count, name):
        """Waits for wait for a key number `count` of run `run` and compares it."""
        at = f"window.__kn.runs[{run}]"
        if not self.check(self.browser.wait_for(f"{at} && {at}.waits.length >= {count}"),
                          f"{name}: no wait for a key number {count} (the page says "
                          f"{self.status()!r})"):
            return False
        waits, _ = self.shots[name.split(':')[0]]
        self.compare(f"{name}, wait {count}", self.browser.state(f"{at}.waits[{count - 1}].frame"),
                     waits[count - 1])
        return True

    def end(self, run, name, exit_code=0):
        at = f"window.__kn.runs[{run}]"
        if not self.check(self.browser.wait_for(f"{at}.exit !== null"), f"{name}: the run did not end"):
            return False
        self.check(self.browser.state(f"{at}.exit") == exit_code,
                   f"{name}: exit code {self.browser.state(f'{at}.exit')}, expected {exit_code}")
        self.compare(f"{name}, the end", self.browser.state(f"{at}.final.frame"), self.shots[name][1])
        return True

    def layout(self, name):
        """The picture as large as its area allows at 4:3, in device pixels,
        shown at that size; the keys and the controls on the screen."""
        deadline = time.monotonic() + SECONDS
        while True:
            got = self.browser.state("window.__knLayout()")
            ratio, canvas, shown, area = got["ratio"], got["canvas"], got["shown"], got["area"]
            width, height = round(area["width"] * ratio), round(area["height"] * ratio)
            fit = (min(width, height * 4 // 3), min(height, width * 3 // 4))
            ok = (abs(canvas["width"] - fit[0]) <= 1 and abs(canvas["height"] - fit[1]) <= 1
                  and abs(shown["width"] * ratio - canvas["width"]) <= 1
                  and abs(shown["height"] * ratio - canvas["height"]) <= 1)
            if ok or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.check(ok, f"{name}: the picture is {canvas['width']}x{canvas['height']} device pixels "
                       f"shown {shown['width']:.1f}x{shown['height']:.1f} CSS pixels; its area of "
                       f"{area['width']:.1f}x{area['height']:.1f} at {ratio}x holds {fit[0]}x{fit[1]}")
        return got

    def on_screen(self, name, got, keys=True):
        viewport = got["viewport"]
        self.check(not got["scrolled"] and got["scale"] == 1,
                   f"{name}: the page scrolled or zoomed ({got})")
        self.check((got["keys"] is not None) == keys, f"{name}: the key bar is "
                                                       f"{'missing' if keys else 'in the way'}")
        for part in ("keys", "controls"):
            if got[part] is not None:
                self.check(got[part]["bottom"] <= viewport["height"] + 0.5
                           and got[part]["right"] <= viewport["width"] + 0.5,
                           f"{name}: the {part} reach past the screen ({got[part]}, {viewport})")


def phone_run(test):
    """The whole run with touches only, portrait then landscape; the tab
    hidden and shown; the page's lines in the accessibility tree; a
    recording."""
    b = test.browser
    b.phone()
    b.driver.get(test.url)
    if not test.wait(0, 1, "full: portrait"):
        return
    test.on_screen("portrait", test.layout("portrait"))
    b.tap("#record")
    test.check(b.wait_for("document.getElementById('record').getAttribute('aria-pressed') === 'true'"),
               "record: the recording did not start")
    b.tap("#screen")  # Space at the title
    if not test.wait(0, 2, "full: portrait"):
        return
    b.phone(landscape=True)
    test.on_screen("landscape", test.layout("landscape"))
    accessibility_tree(test)
    hidden_tab(test)
    b.tap("#key-bar [data-code='Space']")  # the grape drops
    if test.wait(0, 3, "full: landscape"):
        drawn_whole(test, "landscape")  # in the final pause, which runs out by itself
        test.end(0, "full")
    recording(test)

    # Esc from the key bar at the title ends the run; Run again is a tap too.
    b.phone()
    b.tap("#run-again")
    if test.wait(1, 1, "esc: portrait"):
        b.tap("#key-bar [data-code='Escape']")
        test.end(1, "esc")


def drawn_whole(test, name):
    """The picture that the run's frames drew again row band by row band,
    the grape's fall among them, is the picture drawn whole (which a
    resize does), here where the repeated frame is scaled down to it."""
    b = test.browser
    pixels = "knPixels(document.getElementById('screen'))"
    before = b.state(pixels)
    b.state("window.dispatchEvent(new Event('resize'))")
    after = b.state(pixels)
    scaled = before["height"] % 480 != 0
    test.check(scaled, f"{name}: the picture is a whole multiple ({before['height']} rows)")
    rgba = [base64.b64decode(p["rgba"]) for p in (before, after)]
    diff = differing_pixels(*rgba)
    test.check(diff == 0, f"{name}: {diff} pixels of the picture drawn by bands differ from "
                          f"the picture drawn whole ({before['width']}x{before['height']})")


def accessibility_tree(test):
    """The page's lines, read from Chromium's accessibility tree, and what
    the program waits for in the status."""
    b = test.browser
    b.cdp("Accessibility.enable")
    nodes = b.cdp("Accessibility.getFullAXTree")["nodes"]
    names = [" ".join(str(n.get("name", {}).get("value", "")).split()) for n in nodes
             if not n.get("ignored")]
    items = [n for n in nodes if n.get("role", {}).get("value") == "listitem" and not n.get("ignored")]
    test.check(len(items) == PAGE_LINES, f"accessibility: {len(items)} lines, not {PAGE_LINES}")
    for line in ("he first thing you see are the pictures.",
                 "BASIC was not dedicated forever to boxes and text.", "Press any key to exit"):
        test.check(line in names, f"accessibility: no {line!r} in the tree")
    test.check("row 28, column 30:" in names, "accessibility: the last line has no place")
    live = [n for n in nodes if any(p["name"] == "live" and p["value"]["value"] == "polite"
                                    for p in n.get("properties", []))]
    test.check(any(n.get("role", {}).get("value") == "list" for n in live),
               "accessibility: the lines are not a polite live region")
    statuses = [n for n in nodes if n.get("role", {}).get("value") == "status"]
    test.check(any("Waiting for a key" in " ".join(
        str(c.get("name", {}).get("value", "")) for c in nodes
        if c.get("parentId") == s["nodeId"] or c is s) for s in statuses),
        "accessibility: the status does not say the program waits for a key")
    b.cdp("Accessibility.disable")


def hidden_tab(test):
    """Machine time stands still while the tab is hidden, and goes on from
    there: hidden for 2 s, shown for 1 s, hidden again."""
    b = test.browser
    for count, hidden in enumerate((True, False, True, False), start=1):
        b.set_hidden(hidden)
        if not test.check(b.wait_for(f"window.__kn.pauses.length >= {count}"),
                          f"hidden tab: the run did not {'stand still' if hidden else 'go on'}"):
            b.set_hidden(False)
            return
        time.sleep(2 if hidden else 1)
    stood, went_on, stood_again = b.state("window.__kn.pauses")[:3]
    test.check(stood["paused"] and not went_on["paused"] and stood_again["paused"]
               and stood["machineSeconds"] == went_on["machineSeconds"],
               f"hidden tab: the run should stand and go on at one machine time "
               f"({stood}, {went_on})")
    shown = (stood_again["wall"] - went_on["wall"]) / 1000
    passed = stood_again["machineSeconds"] - went_on["machineSeconds"]
    test.check(abs(passed - shown) < 0.3,
               f"hidden tab: {passed:.2f} machine seconds went by in the {shown:.2f} s shown, "
               f"2 s hidden before")
    test.check("Paused" in stood["status"] and "paused" in stood["title"],
               f"hidden tab: the page said {stood['status']!r} ({stood['title']!r})")


def recording(test):
    """The WebM saved as the run ended plays, with its sound."""
    b = test.browser
    saved = test.downloads / "kartolin-notes-001.webm"
    deadline = time.monotonic() + SECONDS
    while not saved.exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    if not test.check(saved.exists(), "record: no kartolin-notes-001.webm downloaded"):
        return
    time.sleep(0.5)  # the download's last write
    data = base64.b64encode(saved.read_bytes()).decode()
    played = b.driver.execute_async_script("""
      const [data, done] = arguments;
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const video = document.createElement('video');
      video.muted = true;
      video.src = URL.createObjectURL(new Blob([bytes], { type: 'video/webm' }));
      video.onerror = () => done({ error: video.error && video.error.message });
      video.onloadedmetadata = () => {
        video.playbackRate = 4;
        video.onended = () => done({ width: video.videoWidth, height: video.videoHeight,
                                     time: video.currentTime,
                                     audio: video.webkitAudioDecodedByteCount,
                                     frames: video.webkitDecodedFrameCount });
        video.play().catch((e) => done({ error: String(e) }));
      };
    """, data)
    test.check(played and not played.get("error") and played["width"] == 640
               and played["height"] == 480 and played["time"] > 2 and played["frames"] > 10
               and played["audio"] > 0, f"record: the WebM does not play as the run: {played}")


def offline(test, server):
    """After the visit, a warm load asks the server for one file at most,
    and with the server gone the page loads and plays."""
    b = test.browser
    b.desktop(1000, 800, 1)
    test.check(b.wait_for("navigator.serviceWorker.controller !== null"),
               "offline: no service worker controls the page")
    errors = b.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
    test.check(errors == [], f"installable: Chromium says {errors}")
    before = len(server.requests)
    b.driver.get(test.url)
    if test.check(b.wait_for("window.__kn.runs[0].waits.length >= 1"), "warm load: no first wait"):
        asked = server.requests[before:]
        test.check(len(asked) <= 1, f"warm load: the server was asked for {asked}")
    server.shutdown()
    server.server_close()
    b.driver.get(test.url)
    if test.wait(0, 1, "full: offline"):
        test.check(b.state("document.getElementById('status').textContent") == "Waiting for a key.",
                   "offline: the page does not run")


def desktop(test):
    """A zoom followed at once; a whole multiple crisp; no key bar."""
    b = test.browser
    b.desktop(1000, 800, 1)
    b.driver.get(test.url)
    if not test.wait(0, 1, "full: desktop"):
        return
    test.on_screen("desktop", test.layout("desktop"), keys=False)
    # Zoomed to 200%: half the CSS pixels, each two device pixels.
    b.desktop(500, 400, 2)
    test.layout("desktop at 200%")
    b.cdp("Input.dispatchKeyEvent", type="keyDown", code="Space", key=" ", windowsVirtualKeyCode=32)
    b.cdp("Input.dispatchKeyEvent", type="keyUp", code="Space", key=" ", windowsVirtualKeyCode=32)
    if not test.wait(0, 2, "full: desktop"):
        return
    # An area of exactly 640x480 CSS pixels at 2x: each pixel of the page
    # twice across and down, nothing blended.
    b.state("(() => { const a = document.getElementById('picture-area');"
            " a.style.flex = '0 0 auto'; a.style.width = '640px'; a.style.height = '480px'; })()")
    test.check(b.wait_for("document.getElementById('screen').width === 1280"),
               "crisp: the picture is not 1280 pixels wide in a 640 pixel area at 2x")
    differing = b.state("""(() => {
      const frame = document.getElementById('frame'), screen = document.getElementById('screen');
      const f = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
      const s = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      let differing = 0;
      for (let y = 0; y < screen.height; ++y) for (let x = 0; x < screen.width; ++x) {
        const i = 4 * (y * screen.width + x), j = 4 * ((y >> 1) * frame.width + (x >> 1));
        if (s[i] !== f[j] || s[i + 1] !== f[j + 1] || s[i + 2] !== f[j + 2]) ++differing;
      }
      return differing;
    })()""")
    test.check(differing == 0, f"crisp: {differing} pixels of the 2x picture are not the frame's")
    # Tab goes to the PC too: after the run's waits that the test looks at.
    keyboard_only(test)


def own_pictures(test, kartolin, sources, work):
    """Pictures dropped on the page: the same .BAX bytes and the same words as
    kartolin clip, whose code the page loads only then."""
    b = test.browser
    folder = work / "clip"
    folder.mkdir()
    shutil.copy(sources / "grape.png", folder / "grape.png")
    # A colour off the page, and a picture transparent but for one pixel.
    subprocess.run(["convert", "-size", "20x10", "xc:#123456", "-strip", str(folder / "off.png")],
                   check=True)
    subprocess.run(["convert", "-size", "8x8", "xc:none", "-fill", "#FF5555", "-draw",
                    "point 3,3", "-strip", str(folder / "see.png")], check=True)
    loaded = "performance.getEntriesByType('resource').some((e) => e.name.includes('kartolin-clip'))"
    test.check(not b.state(loaded), "own pictures: the clip code was loaded before a picture came")
    for name, nearest in (("grape.png", False), ("off.png", True), ("off.png", False),
                          ("see.png", False)):
        output = name.split(".")[0].upper() + ".BAX"
        (folder / output).unlink(missing_ok=True)
        args = [kartolin, "clip", name, "-o", output] + (["--nearest"] if nearest else [])
        cli = subprocess.run(args, cwd=folder, capture_output=True, text=True)
        want_lines = (cli.stdout + cli.stderr).splitlines()
        b.state(f"document.getElementById('nearest').checked = {str(nearest).lower()}")
        b.state("document.getElementById('drop-result').replaceChildren()")
        data = base64.b64encode((folder / name).read_bytes()).decode()
        b.driver.execute_script("""
          const [name, data] = arguments;
          const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
          const transfer = new DataTransfer();
          transfer.items.add(new File([bytes], name, { type: 'image/png' }));
          document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
        """, name, data)
        what = f"own pictures, {name}{' --nearest' if nearest else ''}"
        if not test.check(b.wait_for("document.querySelector('#drop-result pre') !== null"),
                          f"{what}: the page said nothing"):
            continue
        got_lines = b.state("document.querySelector('#drop-result pre').textContent").split("\n")
        test.check(sorted(got_lines) == sorted(want_lines),
                   f"{what}: the page says {got_lines}, kartolin clip {want_lines}")
        link = b.state("(document.querySelector('#drop-result a') || {}).href || null")
        if cli.returncode != 0:
            test.check(link is None, f"{what}: a file offered where kartolin clip made none")
            continue
        if not test.check(link is not None, f"{what}: no .BAX offered for download"):
            continue
        got = b.driver.execute_async_script("""
          const [url, done] = arguments;
          fetch(url).then((r) => r.arrayBuffer()).then((buffer) => {
            done(btoa(String.fromCharCode(...new Uint8Array(buffer))));
          });
        """, link)
        test.check(base64.b64decode(got) == (folder / output).read_bytes(),
                   f"{what}: the .BAX offered differs from kartolin clip's {output}")
        test.check(b.state("document.querySelector('#drop-result a').download") == output,
                   f"{what}: not offered as {output}")
    # The grape went on the page, in a run started anew.
    test.check(b.wait_for("!document.getElementById('own-pictures').hidden"),
               "own pictures: the page does not say its grape was replaced")


def keyboard_only(test):
    """Tab from the screen to the controls, with a focus ring; Enter on Text
    shows the screen's text."""
    b = test.browser

    def key(code, key, virtual, text=""):
        b.cdp("Input.dispatchKeyEvent", type="keyDown", code=code, key=key,
              windowsVirtualKeyCode=virtual, text=text)
        b.cdp("Input.dispatchKeyEvent", type="keyUp", code=code, key=key,
              windowsVirtualKeyCode=virtual)

    b.state("document.getElementById('screen').focus()")
    for _ in range(20):
        key("Tab", "Tab", 9)
        if b.state("document.activeElement.id") == "text-toggle":
            break
    focused = "document.activeElement"
    if not test.check(b.state(f"{focused}.id") == "text-toggle",
                      "keyboard: Tab does not reach the Text button"):
        return
    test.check(b.state(f"{focused}.matches(':focus-visible') && "
                       f"getComputedStyle({focused}).outlineStyle !== 'none'"),
               "keyboard: the focused control shows no focus ring")
    key("Enter", "Enter", 13, "\r")
    test.check(b.wait_for("!document.getElementById('screen-text').classList.contains('visually-hidden')"
                          " && document.getElementById('text-toggle').getAttribute('aria-expanded') === 'true'"),
               "keyboard: Enter on Text does not show the screen's text")
    key("Enter", "Enter", 13, "\r")
    b.state("document.getElementById('screen').focus()")


def budget(test, site):
    """The wasm and the JavaScript the page loads before its first frame."""
    entries = test.browser.state(
        "performance.getEntriesByType('resource').filter((e) => e.startTime <"
        " performance.getEntriesByName('kartolin:first-frame')[0].startTime)"
        ".map((e) => e.name.split('/').pop())")
    names = [n for n in entries if n.endswith(".js") or n.endswith(".wasm")]
    size = sum((site / n).stat().st_size for n in names)
    packed = sum(len(gzip.compress((site / n).read_bytes(), 9)) for n in names)
    print(f"before the first frame: {', '.join(names)}: {size} bytes, {packed} gzipped")
    test.check(size <= BUDGET_BYTES and packed <= BUDGET_GZIP_BYTES,
               f"budget: {size} bytes ({packed} gzipped) before the first frame, over "
               f"{BUDGET_BYTES} ({BUDGET_GZIP_BYTES})")


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__.strip())
    site, program, pictures, work = (Path(a).resolve() for a in sys.argv[1:5])
    kartolin = str(Path(sys.argv[5]).resolve()) if len(sys.argv) == 6 else None
    pictures_source = Path(__file__).resolve().parents[2] / "assets" / "pictures"
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print(f"SKIP: {tool} is not installed (make test installs it)")
            return 77
    if shutil.which("convert") is None:
        print("SKIP: ImageMagick is not installed (make test installs it)")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    downloads = work / "downloads"
    downloads.mkdir()
    shots = {"full": headless_shots(program, pictures, work / "headless-full"),
             "esc": headless_shots(program, pictures, work / "headless-esc", "Esc")}

    failures = Failures()
    server = serve_module().make_server(str(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    browser = Browser(downloads)
    test = Test(failures, browser, url, shots)
    test.downloads = downloads
    try:
        desktop(test)
        budget(test, site)
        if kartolin:
            own_pictures(test, kartolin, pictures_source, work)
        phone_run(test)
        offline(test, server)
    finally:
        browser.quit()
        server.shutdown()
    print(f"{failures.passed} passed, {failures.failed} failed")
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main())
