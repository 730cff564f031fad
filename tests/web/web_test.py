#!/usr/bin/env python3
"""The web page in headless Chromium, compared with the headless front end.

    web_test.py SITE_DIR PROGRAM PICTURE_DIR WORK_DIR

Serves the site from 127.0.0.1 on a free port, plays the presentation with
real key events (through ChromeDriver), and at every wait for a key compares
the frame on the page's canvas, at the screen's own size, with the headless
front end's shot of the same moment, pixel for pixel; the screen left at the
end with the exit shot. Checks the exit code, the tone, the Esc path, the
screenshot and full screen buttons, a run again, a run with a picture
missing (the error 53 report), one with a picture of the person's own in
place of the grape and back, and the page opened from disk.

Nothing depends on the machine's speed but the generous time-outs. Exits 77
when Chromium, ChromeDriver or Selenium is missing (make test installs them).
"""
import base64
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
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("SKIP: python3-selenium is not installed (make test installs it)")
    sys.exit(77)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
LOAD_SECONDS = 60   # for the page to start the run
SCREEN_SECONDS = 60  # for a wait for a key or the end of the run
# The stage holds exactly one 640x480 picture at this size: the screen
# canvas then shows the page pixel for pixel too.
WINDOW_SIZE = "1000,900"

# Follows the page's events from before its own scripts run. At each wait
# for a key and at the end it keeps the frame canvas's pixels, and those of
# the screen canvas when it shows the page at 1x.
RECORDER = r"""
// One entry a run; a new one starts as a run ends.
window.__kn = { runs: [{ waits: [], exit: null }], errors: [], tones: [], prevented: {} };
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
document.addEventListener('kartolin:keywait', (e) => knRun().waits.push(knMoment()));
document.addEventListener('kartolin:exit', (e) => {
  knRun().final = knMoment();
  knRun().exit = e.detail.code;
  window.__kn.runs.push({ waits: [], exit: null });
});
document.addEventListener('kartolin:error', (e) => window.__kn.errors.push(e.detail));
document.addEventListener('kartolin:tone', (e) => window.__kn.tones.push(e.detail));
window.addEventListener('keydown', (e) => { window.__kn.prevented[e.code] = e.defaultPrevented; });
"""


def load_server_module():
    path = Path(__file__).resolve().parents[2] / "scripts" / "serve-web.py"
    spec = importlib.util.spec_from_file_location("serve_web", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL: {what}", flush=True)
        return ok


def shot_rgba(png):
    """The shot's pixels as RGBA bytes, through ImageMagick."""
    return subprocess.run(["convert", str(png), "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout


def differing_pixels(a, b):
    if len(a) != len(b):
        return -1
    return sum(1 for i in range(0, len(a), 4) if a[i:i + 4] != b[i:i + 4])


def run_headless(program, pictures, out, keys=None):
    args = [program, "--headless", "--dir", str(pictures), "--shots", str(out)]
    if keys:
        args += ["--keys", keys]
    code = subprocess.run(args, capture_output=True).returncode
    waits = sorted(out.glob("*-key-wait.png"))
    exits = sorted(out.glob("*-exit.png"))
    return code, waits, exits[0] if exits else None


class Browser:
    def __init__(self):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless=new", "--autoplay-policy=no-user-gesture-required",
                         f"--window-size={WINDOW_SIZE}", "--force-device-scale-factor=1",
                         "--disable-gpu", "--no-first-run", "--disable-extensions"]:
            options.add_argument(argument)
        # Chromium's sandbox refuses to start as root.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": RECORDER})

    def open(self, url):
        self.driver.get(url)

    def state(self, expression):
        return self.driver.execute_script(f"return {expression};")

    def wait_for(self, expression, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.state(expression):
                return True
            time.sleep(0.05)
        return False

    def press(self, key):
        """A key or a function of keys; plain keys go in as ChromeDriver types them."""
        if callable(key):
            key(self)
        else:
            ActionChains(self.driver).send_keys(key).perform()

    def dispatch(self, code, key, virtual_key):
        """The key at `code` pressed and released, on a layout that gives it `key`."""
        for kind in ("keyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "code": code, "key": key, "windowsVirtualKeyCode": virtual_key})

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def quit(self):
        self.driver.quit()


def status_line(browser):
    return browser.state("document.getElementById('status').textContent")


def compare(failures, name, moment, shot):
    """The frame of `moment` against headless shot `shot`, and the screen canvas."""
    if not failures.check(moment is not None, f"{name}: nothing was recorded"):
        return
    want = shot_rgba(shot)
    for canvas in ("frame", "screen"):
        if canvas not in moment:
            continue
        got = base64.b64decode(moment[canvas]["rgba"])
        size = f"{moment[canvas]['width']}x{moment[canvas]['height']}"
        diff = differing_pixels(got, want)
        failures.check(diff == 0, f"{name}: the {canvas} canvas ({size}) differs from "
                                  f"{shot.name} in {'its size' if diff < 0 else f'{diff} pixels'}")


def play(failures, browser, url, name, shots, keys, exit_shot, exit_code):
    """Opens the page and plays its first run."""
    browser.open(url)
    if not failures.check(browser.wait_for("document.getElementById('screen')", LOAD_SECONDS),
                          f"{name}: the page did not load"):
        return False
    browser.driver.find_element(By.ID, "screen").click()  # a person's first gesture
    return play_run(failures, browser, 0, name, shots, keys, exit_shot, exit_code)


def play_run(failures, browser, run, name, shots, keys, exit_shot, exit_code):
    """Answers the waits for a key of run number `run` with `keys` (None: a
    wait with a time limit that runs out), comparing each with its shot,
    and the end with `exit_shot`."""
    at = f"window.__kn.runs[{run}]"
    if not failures.check(browser.wait_for(f"{at} !== undefined", SCREEN_SECONDS),
                          f"{name}: the run did not start"):
        return False
    for count, (shot, key) in enumerate(zip(shots, keys), start=1):
        if not failures.check(browser.wait_for(f"{at}.waits.length >= {count}", SCREEN_SECONDS),
                              f"{name}: no wait for a key number {count} "
                              f"(the page says {status_line(browser)!r})"):
            return False
        compare(failures, f"{name}, wait for a key {count}", browser.state(f"{at}.waits[{count - 1}]"),
                shot)
        if key is not None:
            browser.press(key)
    if not failures.check(browser.wait_for(f"{at}.exit !== null", SCREEN_SECONDS),
                          f"{name}: the run did not end"):
        return False
    failures.check(browser.state(f"{at}.waits.length") == len(shots),
                   f"{name}: {browser.state(f'{at}.waits.length')} waits for a key, "
                   f"the headless run had {len(shots)}")
    got_code = browser.state(f"{at}.exit")
    failures.check(got_code == exit_code, f"{name}: exit code {got_code}, expected {exit_code}")
    compare(failures, f"{name}, the end", browser.state(f"{at}.final"), exit_shot)
    failures.check(browser.state("!document.getElementById('run-again').hidden"),
                   f"{name}: no Run again button at the end")
    return True


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip())
    site, program, pictures, work = (Path(a).resolve() for a in sys.argv[1:])
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print(f"SKIP: {tool} is not installed (make test installs it)")
            return 77
    if shutil.which("convert") is None:
        print("SKIP: ImageMagick is not installed (make test installs it)")
        return 77

    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    failures = Failures()

    # The sites served: the page as built, one without T2.BAX, and one whose
    # GRAPE.BAX is another picture (OWORD.BAX, which fits its array).
    root = work / "www"
    shutil.copytree(site, root / "page")
    shutil.copytree(site, root / "missing")
    for picture in (root / "missing" / "pictures").glob("T2-*.BAX"):  # its hashed name
        picture.unlink()
    missing_pictures = work / "missing-pictures"
    shutil.copytree(pictures, missing_pictures, ignore=shutil.ignore_patterns("T2.BAX"))
    own_pictures = work / "own-pictures"
    shutil.copytree(pictures, own_pictures, ignore=shutil.ignore_patterns("*.png"))
    shutil.copy(pictures / "OWORD.BAX", own_pictures / "GRAPE.BAX")
    # What a person chooses: the picture in lower case, and a file that is
    # none of the page's pictures.
    upload = work / "upload"
    upload.mkdir()
    shutil.copy(pictures / "OWORD.BAX", upload / "grape.bax")
    (upload / "notes.txt").write_text("not a picture\n")

    server = load_server_module().make_server(str(root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"

    browser = Browser()
    try:
        # Opened from disk, where browsers load no modules: the page says so.
        browser.open((site / "index.html").as_uri())
        failures.check(browser.wait_for(
            "document.getElementById('status').textContent.includes('web server')", LOAD_SECONDS),
            f"opened from disk: the page says {status_line(browser)!r}")

        # The whole presentation: a key at the title and at the page, then
        # the grape drop and the final pause, which runs out by itself. At
        # the title Ctrl+Z, a browser shortcut: the PC has it, but the page
        # leaves the browser its default action.
        def ctrl_z(b):
            ActionChains(b.driver).key_down(Keys.CONTROL).send_keys("z").key_up(
                Keys.CONTROL).perform()

        full_code, full_waits, full_end = run_headless(program, pictures, work / "headless-full")
        code, waits, end = full_code, full_waits, full_end
        if play(failures, browser, f"{base}/page/", "the whole run", waits,
                [ctrl_z] + [Keys.SPACE] * (len(waits) - 2) + [None], end, code):
            tones = browser.state("window.__kn.tones")
            failures.check(len(tones) == 1 and abs(tones[0]["hz"] - 220.02) < 0.01
                           and 0 < tones[0]["end"] - tones[0]["start"] <= 0.2
                           and tones[0]["heard"],
                           f"the whole run: one 220 Hz tone heard, not {tones}")
            prevented = browser.state("window.__kn.prevented")
            failures.check(prevented.get("Space") is True and prevented.get("ControlLeft") is True
                           and prevented.get("KeyZ") is False,
                           "the whole run: the browser's default action should go for Space and "
                           f"Ctrl alone, stay for Ctrl+Z ({prevented})")

        # Esc at the title ends the run; Run again starts a new one. The Esc
        # key comes from a layout that names it otherwise: the PC gets the
        # key by its place.
        # Before it, the screenshot button saves the title as the headless
        # shot has it, and full screen fills the display with the screen.
        downloads = work / "downloads"
        downloads.mkdir()
        browser.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                       {"behavior": "allow", "downloadPath": str(downloads)})

        def screenshot_full_screen_esc(b):
            b.click("screenshot")
            saved = downloads / "kartolin-notes-001.png"
            deadline = time.monotonic() + SCREEN_SECONDS
            while not saved.exists() and time.monotonic() < deadline:
                time.sleep(0.05)
            if failures.check(saved.exists(), "screenshot: no kartolin-notes-001.png downloaded"):
                diff = differing_pixels(shot_rgba(saved), shot_rgba(waits[0]))
                failures.check(diff == 0, f"screenshot: differs from {waits[0].name} "
                                          f"({'in size' if diff < 0 else f'{diff} pixels'})")
            b.click("fullscreen")
            failures.check(b.wait_for("document.fullscreenElement === document.getElementById('stage')",
                                      SCREEN_SECONDS),
                           "full screen: the screen did not fill the display")
            # As a person leaves it: the browser's Esc, which the page never sees.
            b.driver.execute_script("document.exitFullscreen();")
            failures.check(b.wait_for("document.fullscreenElement === null", SCREEN_SECONDS),
                           "full screen: the page did not come back")
            failures.check(b.state("document.activeElement.id") == "screen",
                           "after the buttons the screen does not have the keyboard")
            b.dispatch("Escape", "Unidentified", 27)

        code, waits, end = run_headless(program, pictures, work / "headless-esc", keys="Esc")
        if play(failures, browser, f"{base}/page/", "Esc at the title", waits,
                [screenshot_full_screen_esc], end, code):
            browser.click("run-again")
            browser.driver.find_element(By.ID, "screen").click()
            play_run(failures, browser, 1, "run again", waits, [Keys.ESCAPE], end, code)

        # A picture missing: the error report as the program prints it, and
        # the explanation below the canvas.
        code, waits, end = run_headless(program, missing_pictures, work / "headless-missing")
        if play(failures, browser, f"{base}/missing/", "T2.BAX missing", waits,
                [Keys.SPACE] * len(waits), end, code):
            errors = browser.state("window.__kn.errors")
            failures.check(len(errors) == 1 and errors[0]["number"] == 53,
                           f"T2.BAX missing: one error 53, not {errors}")
            status = status_line(browser)
            failures.check("53" in status and "T2.BAX" in status,
                           f"T2.BAX missing: the line below the canvas says {status!r}")

        # A picture of one's own in the grape's place, chosen on the page
        # while the title waits: the run under way ends and a new one starts.
        code, waits, end = run_headless(program, own_pictures, work / "headless-own")
        browser.open(f"{base}/page/")
        if failures.check(browser.wait_for("window.__kn.runs[0].waits.length >= 1", LOAD_SECONDS),
                          "own picture: the page did not start"):
            browser.driver.find_element(By.ID, "picture-files").send_keys(
                f"{upload / 'grape.bax'}\n{upload / 'notes.txt'}")
            failures.check(browser.wait_for("window.__kn.runs[0].exit !== null", SCREEN_SECONDS),
                           "own picture: the run under way did not end")
            said = browser.state("document.getElementById('drop-result').textContent")
            failures.check("GRAPE.BAX" in said and "notes.txt (not one of the page's pictures)" in said,
                           f"own picture: the page says {said!r}")
            browser.driver.find_element(By.ID, "screen").click()
            if play_run(failures, browser, 1, "own picture", waits,
                        [Keys.SPACE] * (len(waits) - 1) + [None], end, code):
                # And back: the page's own grape in a new run.
                browser.click("own-pictures")
                browser.driver.find_element(By.ID, "screen").click()
                play_run(failures, browser, 2, "the page's own pictures again", full_waits,
                         [Keys.SPACE] * (len(full_waits) - 1) + [None], full_end, full_code)
                failures.check(browser.state("document.getElementById('own-pictures').hidden"),
                               "own picture: the button for the page's pictures stays")
    finally:
        browser.quit()
        server.shutdown()

    print(f"{failures.passed} passed, {failures.failed} failed")
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main())
