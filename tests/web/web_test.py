#!/usr/bin/env python3
"""The web page in Chromium, Firefox ESR and WebKitGTK, compared with the
headless front end.

    web_test.py SITE_DIR PROGRAM PICTURE_DIR WORK_DIR

Serves the site from 127.0.0.1 on a free port and, in each engine in turn
(engines.py), plays the presentation with real key events; at every wait
for a key it compares the frame on the page's canvas, at the screen's own
size, with the headless front end's shot of the same moment, pixel for
pixel, and the screen left at the end with the exit shot. Checks the exit
code, the Esc path, the screenshot and full screen buttons, the focus ring
(for keyboard focus only), keys that reach the program without a click
after Run again, after pictures dropped on the page and after pictures
chosen, a run with a picture missing (the error 53 report), one with a
picture of the person's own in place of the grape and back, the page
opened from disk, and the page on a machine with no sound device.

The sound of each engine goes to a private PulseAudio server's null sink
(pulse.py) and is recorded: every run that reaches the grape's tone must
be heard as one 220 Hz tone lasting its machine time, 56.6 ms, within 2 ms
measured at a fifth of its peak.

KN_WEB_ENGINES=chromium,firefox picks engines. Nothing depends on the
machine's speed but the generous time-outs. Exits 77 when no engine, or
ImageMagick or PulseAudio, is installed (make test installs them).
"""
import base64
import functools
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import engines  # noqa: E402
import pulse  # noqa: E402
from engines import KEY_CONTROL, KEY_ESCAPE, KEY_SPACE  # noqa: E402

LOAD_SECONDS = 60    # for the page to start the run
SCREEN_SECONDS = 60  # for a wait for a key or the end of the run
SOUND_SECONDS = 15   # for the page to start sound or give up on it
TONE_HZ = 220.02
TONE_SECONDS = 0.0566
TONE_TOLERANCE_SECONDS = 0.002
TONE_TOLERANCE_HZ = 2.0
KEY_TAB = "\ue004"
RUNS_FROM_DISK = {"firefox"}
KEY_SHIFT = "\ue008"


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.engine = None

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL: {self.engine}: {what}", flush=True)
        return ok


@functools.lru_cache(maxsize=None)
def shot_rgba(png):
    """The shot's pixels as RGBA bytes, through ImageMagick."""
    return subprocess.run(["convert", str(png), "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout


def differing_pixels(a, b):
    if len(a) != len(b):
        return -1
    return sum(1 for i in range(0, len(a), 4) if a[i:i + 4] != b[i:i + 4])


class Headless:
    """The headless front end's run: exit code, shots at the waits, the end."""

    def __init__(self, program, pictures, out, keys=None):
        args = [program, "--headless", "--dir", str(pictures), "--shots", str(out)]
        if keys:
            args += ["--keys", keys]
        self.code = subprocess.run(args, capture_output=True).returncode
        self.waits = sorted(out.glob("*-key-wait.png"))
        exits = sorted(out.glob("*-exit.png"))
        self.end = exits[0] if exits else None


def status_line(browser):
    return browser.state("document.getElementById('status').textContent")


def compare(failures, name, moment, shot):
    """The frame of `moment` against headless shot `shot`, and the screen
    canvas; a canvas that differs is kept beside the shot, for a look."""
    if not failures.check(moment is not None, f"{name}: nothing was recorded"):
        return
    want = shot_rgba(shot)
    for canvas in ("frame", "screen"):
        if canvas not in moment:
            continue
        got = base64.b64decode(moment[canvas]["rgba"])
        size = f"{moment[canvas]['width']}x{moment[canvas]['height']}"
        diff = differing_pixels(got, want)
        if failures.check(diff == 0, f"{name}: the {canvas} canvas ({size}) differs from "
                                     f"{shot.name} in {'its size' if diff < 0 else f'{diff} pixels'}"):
            continue
        kept = shot.with_name(f"{shot.stem}-{failures.engine}-{canvas}-{failures.failed}.png")
        subprocess.run(["convert", "-size", size, "-depth", "8", "rgba:-", str(kept)], input=got,
                       check=False)
        print(f"  the {canvas} canvas is in {kept}", flush=True)


def load(failures, browser, url, name):
    browser.open(url)
    return failures.check(browser.wait_for("window.__kn.runs[0].waits.length >= 1", LOAD_SECONDS),
                          f"{name}: the page did not start")


def play(failures, browser, url, name, run, keys):
    """Opens the page, clicks the screen (a person's first gesture) and
    plays its first run."""
    if not load(failures, browser, url, name):
        return False
    browser.click("screen")
    return play_run(failures, browser, 0, name, run, keys)


def press(browser, key):
    """A key typed, or a function of the browser."""
    if callable(key):
        key(browser)
    else:
        browser.keys(key)


def play_run(failures, browser, number, name, run, keys):
    """Answers the waits for a key of run `number` with `keys` (None: a wait
    with a time limit that runs out), comparing each with the shot of the
    headless `run`, and the end with its exit shot."""
    at = f"window.__kn.runs[{number}]"
    if not failures.check(browser.wait_for(f"{at} !== undefined", SCREEN_SECONDS),
                          f"{name}: the run did not start"):
        return False
    for count, (shot, key) in enumerate(zip(run.waits, keys), start=1):
        if not failures.check(browser.wait_for(f"{at}.waits.length >= {count}", SCREEN_SECONDS),
                              f"{name}: no wait for a key number {count} "
                              f"(the page says {status_line(browser)!r})"):
            return False
        compare(failures, f"{name}, wait for a key {count}",
                browser.state(f"{at}.waits[{count - 1}]"), shot)
        if key is not None:
            press(browser, key)
    if not failures.check(browser.wait_for(f"{at}.exit !== null", SCREEN_SECONDS),
                          f"{name}: the run did not end (the page says {status_line(browser)!r})"):
        return False
    waits = browser.state(f"{at}.waits.length")
    failures.check(waits == len(run.waits),
                   f"{name}: {waits} waits for a key, the headless run had {len(run.waits)}")
    code = browser.state(f"{at}.exit")
    failures.check(code == run.code, f"{name}: exit code {code}, expected {run.code}")
    compare(failures, f"{name}, the end", browser.state(f"{at}.final"), run.end)
    failures.check(browser.state("!document.getElementById('run-again').hidden"),
                   f"{name}: no Run again button at the end")
    return True


def spaces_then_timeout(run):
    return [KEY_SPACE] * (len(run.waits) - 1) + [None]


def saved_file(browser, name):
    """The file the page saved as `name`: downloaded, or where the engine
    saves no downloads, as the page offered it."""
    if browser.saves_downloads:
        path = browser.downloads / name
        deadline = time.monotonic() + SCREEN_SECONDS
        while not path.exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        return path if path.exists() else None
    if not browser.wait_for(f"window.__kn.saved.some((file) => file.name === {name!r})",
                            SCREEN_SECONDS):
        return None
    path = browser.folder / name
    path.write_bytes(base64.b64decode(browser.state(
        f"window.__kn.saved.find((file) => file.name === {name!r}).base64")))
    return path


def check_focus_ring(failures, browser):
    """The screen has the keyboard with no ring after a click; the ring
    shows once the keyboard brings focus back to it."""
    focused = "document.activeElement === document.getElementById('screen')"
    ring = "document.getElementById('screen').matches(':focus-visible')"
    browser.click("screen")
    failures.check(browser.state(focused) and not browser.state(ring),
                   "after a click the screen should have the keyboard without a focus ring")
    browser.keys(KEY_TAB)
    failures.check(not browser.state(focused), "Tab did not move on from the screen")
    browser.keys(("down", KEY_SHIFT), KEY_TAB, ("up", KEY_SHIFT))
    failures.check(browser.state(focused) and browser.state(ring),
                   "Shift+Tab back to the screen should show the focus ring")


def scenarios(failures, browser, site, base, runs, upload):
    """Everything one engine plays; returns the number of runs that reach the tone."""
    # Opened from disk, where Chromium and WebKitGTK load no modules: the
    # page says so. Firefox loads them from the page's own folder, and
    # the pictures too: the page runs.
    browser.open((site / "index.html").as_uri())
    if browser.name in RUNS_FROM_DISK:
        failures.check(browser.wait_for("window.__kn.runs[0].waits.length >= 1", LOAD_SECONDS),
                       f"opened from disk: the page says {status_line(browser)!r}")
    else:
        failures.check(browser.wait_for(
            "document.getElementById('status').textContent.includes('web server')", LOAD_SECONDS),
            f"opened from disk: the page says {status_line(browser)!r}")

    # The whole presentation: a key at the title and at the page, then the
    # grape drop and the final pause, which runs out by itself. At the
    # title Ctrl+Z, a browser shortcut: the PC has it, but the page leaves
    # the browser its default action. The screen has the keyboard from the
    # start, with no focus ring until the keyboard moves it.
    def ctrl_z(b):
        b.keys(("down", KEY_CONTROL), "z", ("up", KEY_CONTROL))

    # At the page's wait nothing can sound: the sound rests, and the key
    # wakes it in time for the grape's tone, which is heard whole.
    def resting_then_space(b):
        failures.check(b.wait_for("window.__kn.context !== undefined && "
                                  "window.__kn.context.state === 'suspended'", SCREEN_SECONDS),
                       "the whole run: the sound should rest at the page's wait for a key")
        press(b, KEY_SPACE)

    full = runs["full"]
    tones = 0
    if load(failures, browser, f"{base}/page/", "the whole run"):
        failures.check(browser.state("document.activeElement.id === 'screen' && "
                                     "!document.getElementById('screen').matches(':focus-visible')"),
                       "on load the screen should have the keyboard without a focus ring")
        browser.click("screen")
        if play_run(failures, browser, 0, "the whole run", full,
                    [ctrl_z, resting_then_space] + [KEY_SPACE] * (len(full.waits) - 3) +
                    [None]):
            tones += 1
            heard = browser.state("window.__kn.tones")
            failures.check(len(heard) == 1 and abs(heard[0]["hz"] - TONE_HZ) < 0.01
                           and 0 < heard[0]["end"] - heard[0]["start"] <= 0.2 and heard[0]["heard"],
                           f"the whole run: one 220 Hz tone heard, not {heard}")
            prevented = browser.state("window.__kn.prevented")
            failures.check(prevented.get("Space") is True and prevented.get("ControlLeft") is True
                           and prevented.get("KeyZ") is False,
                           "the whole run: the browser's default action should go for Space and "
                           f"Ctrl alone, stay for Ctrl+Z ({prevented})")
            check_focus_ring(failures, browser)

    # Esc at the title ends the run; Run again starts a new one, which
    # hears keys at once. Before the Esc, the screenshot button saves the
    # title as the headless shot has it, and full screen fills the display
    # with the screen. Where the engine can say so, the Esc comes from a
    # layout that names it otherwise: the PC gets the key by its place.
    esc = runs["esc"]

    def screenshot_full_screen_esc(b):
        b.click("screenshot")
        saved = saved_file(b, "kartolin-notes-001.png")
        if failures.check(saved is not None, "screenshot: no kartolin-notes-001.png downloaded"):
            diff = differing_pixels(shot_rgba(saved), shot_rgba(esc.waits[0]))
            failures.check(diff == 0, f"screenshot: differs from {esc.waits[0].name} "
                                      f"({'in size' if diff < 0 else f'{diff} pixels'})")
        b.click("fullscreen")
        failures.check(b.wait_for("document.fullscreenElement === document.getElementById('stage')",
                                  SCREEN_SECONDS),
                       "full screen: the screen did not fill the display")
        # As a person leaves it: the browser's Esc, which the page never sees.
        b.script("document.exitFullscreen();")
        failures.check(b.wait_for("document.fullscreenElement === null", SCREEN_SECONDS),
                       "full screen: the page did not come back")
        failures.check(b.state("document.activeElement.id") == "screen",
                       "after the buttons the screen does not have the keyboard")
        if hasattr(b, "dispatch_key"):
            b.dispatch_key("Escape", "Unidentified", 27)
        else:
            b.keys(KEY_ESCAPE)

    if play(failures, browser, f"{base}/page/", "Esc at the title", esc,
            [screenshot_full_screen_esc]):
        browser.click("run-again")
        play_run(failures, browser, 1, "run again", esc, [KEY_ESCAPE])

    # A picture missing: the error report as the program prints it, and
    # the explanation below the canvas. Then the picture dropped on the
    # page, with the keyboard elsewhere: a new run plays whole, and hears
    # keys at once.
    missing = runs["missing"]
    if play(failures, browser, f"{base}/missing/", "T2.BAX missing", missing,
            [KEY_SPACE] * len(missing.waits)):
        errors = browser.state("window.__kn.errors")
        failures.check(len(errors) == 1 and errors[0]["number"] == 53,
                       f"T2.BAX missing: one error 53, not {errors}")
        status = status_line(browser)
        failures.check("53" in status and "T2.BAX" in status,
                       f"T2.BAX missing: the line below the canvas says {status!r}")
        browser.script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'T2.BAX'));
            document.activeElement.blur();
            document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true,
                                                                cancelable: true }));""",
                       base64.b64encode(upload["T2.BAX"].read_bytes()).decode())
        if play_run(failures, browser, 1, "T2.BAX dropped", full, spaces_then_timeout(full)):
            tones += 1

    # A picture of one's own in the grape's place, chosen on the page while
    # the title waits: the run under way ends and a new one starts, which
    # hears keys at once.
    own = runs["own"]
    if load(failures, browser, f"{base}/page/", "own picture"):
        browser.choose_files("picture-files", [upload["grape.bax"], upload["notes.txt"]])
        failures.check(browser.wait_for("window.__kn.runs[0].exit !== null", SCREEN_SECONDS),
                       "own picture: the run under way did not end")
        said = browser.state("document.getElementById('drop-result').textContent")
        failures.check("GRAPE.BAX" in said and "notes.txt (not one of the page's pictures)" in said,
                       f"own picture: the page says {said!r}")
        if play_run(failures, browser, 1, "own picture", own, spaces_then_timeout(own)):
            tones += 1
            # And back: the page's own grape in a new run.
            browser.click("own-pictures")
            if play_run(failures, browser, 2, "the page's own pictures again", full,
                        spaces_then_timeout(full)):
                tones += 1
            failures.check(browser.state("document.getElementById('own-pictures').hidden"),
                           "own picture: the button for the page's pictures stays")
    return tones


def check_tones(failures, samples, runs_with_tone):
    """One 220 Hz tone of its machine time for each run that reached it."""
    found = pulse.tones(samples)
    failures.check(len(found) == runs_with_tone,
                   f"{len(found)} tones recorded, for {runs_with_tone} runs that reached the tone")
    for number, tone in enumerate(found, start=1):
        failures.check(abs(tone["length"] - TONE_SECONDS) <= TONE_TOLERANCE_SECONDS
                       and abs(tone["hz"] - TONE_HZ) <= TONE_TOLERANCE_HZ,
                       f"tone {number}: {tone['length'] * 1000:.2f} ms at {tone['hz']:.1f} Hz, "
                       f"expected {TONE_SECONDS * 1000:.1f} ms at {TONE_HZ} Hz")
    return [round(tone["length"] * 1000, 2) for tone in found]


def check_no_sound_device(failures, browser, base):
    """With no sound device the run goes on silent, the page says so where
    the sound note stood once it has given up, and no request is left
    unanswered; where the engine plays to nowhere instead, the note goes.
    Returns what the engine did."""
    if not load(failures, browser, f"{base}/page/", "no sound device"):
        return "did not load"
    browser.click("screen")
    note = "document.getElementById('sound-note')"
    gone = f"{note}.classList.contains('unseen')"
    said = f"{note}.textContent.includes('No sound device')"
    failures.check(browser.wait_for(f"{gone} || {said}", SOUND_SECONDS),
                   f"no sound device: the note still says {browser.state(f'{note}.textContent')!r}")
    outcome = ("says no sound device" if browser.state(said) else
               "plays to nowhere" if browser.state(gone) else "keeps the sound note")
    resumes = browser.state("window.__kn.resumes")
    failures.check(resumes["pending"] == 0,
                   f"no sound device: {resumes['pending']} of {resumes['asked']} requests to start "
                   "sound left pending")
    browser.keys(KEY_SPACE)
    failures.check(browser.wait_for("window.__kn.runs[0].waits.length >= 2", SCREEN_SECONDS),
                   "no sound device: the run does not go on")
    return outcome


def play_engine(failures, session, name, sound, site, base, runs, upload, work):
    """The scenarios in engine `name` with its sound recorded, then the page
    with no sound device. Returns the tones' lengths (ms) and what the
    engine did without a sound device."""
    browser = session.launch(name, sound=sound)
    try:
        recording = sound.record(work / f"{name}-sound.raw")
        try:
            runs_with_tone = scenarios(failures, browser, site, base, runs, upload)
        finally:
            samples = recording.stop()
    finally:
        browser.quit()
    lengths = check_tones(failures, samples, runs_with_tone)
    browser = session.launch(name, sound=None)
    try:
        no_device = check_no_sound_device(failures, browser, base)
    finally:
        browser.quit()
    return lengths, no_device


def prepare_sites(site, pictures, work):
    """The sites served, each with the recorder: the page as built, one
    without T2.BAX, and the pictures a person chooses or drops."""
    root = work / "www"
    recorder = (Path(__file__).resolve().parent / "recorder.js").read_text()
    for name in ("page", "missing"):
        shutil.copytree(site, root / name)
        engines.add_script(root / name, "test-recorder.js", recorder)
    for picture in (root / "missing" / "pictures").glob("T2-*.BAX"):  # its hashed name
        picture.unlink()
    # What a person chooses: the picture in lower case, and a file that is
    # none of the page's pictures; and what they drop: the missing one.
    upload_dir = work / "upload"
    upload_dir.mkdir()
    shutil.copy(pictures / "OWORD.BAX", upload_dir / "grape.bax")
    shutil.copy(pictures / "T2.BAX", upload_dir / "T2.BAX")
    (upload_dir / "notes.txt").write_text("not a picture\n")
    upload = {path.name: path for path in upload_dir.iterdir()}
    return root, upload


def headless_runs(program, pictures, work):
    """The headless runs the page's are compared with: the whole run, Esc at
    the title, T2.BAX missing, and OWORD.BAX (which fits its array) in the
    grape's place."""
    missing_pictures = work / "missing-pictures"
    shutil.copytree(pictures, missing_pictures, ignore=shutil.ignore_patterns("T2.BAX"))
    own_pictures = work / "own-pictures"
    shutil.copytree(pictures, own_pictures, ignore=shutil.ignore_patterns("*.png"))
    shutil.copy(pictures / "OWORD.BAX", own_pictures / "GRAPE.BAX")
    return {"full": Headless(program, pictures, work / "headless-full"),
            "esc": Headless(program, pictures, work / "headless-esc", keys="Esc"),
            "missing": Headless(program, missing_pictures, work / "headless-missing"),
            "own": Headless(program, own_pictures, work / "headless-own")}


def chosen_engines():
    names = os.environ.get("KN_WEB_ENGINES", ",".join(engines.ENGINES)).split(",")
    unknown = [name for name in names if name not in engines.ENGINES]
    if unknown:
        sys.exit(f"KN_WEB_ENGINES: no engine {', '.join(unknown)} (there are "
                 f"{', '.join(engines.ENGINES)})")
    present = []
    for name in names:
        lacking = engines.missing(name)
        if lacking:
            print(f"SKIP: {name}: {lacking} not installed (make test installs it)")
        else:
            present.append(name)
    return present


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip())
    # Stopped from outside (a time-out), the browsers, X and sound servers
    # are still ended on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    site, program, pictures, work = (Path(a).resolve() for a in sys.argv[1:])
    names = chosen_engines()
    lacking = [what for what, ok in (("a browser engine", names),
                                      ("ImageMagick", shutil.which("convert")),
                                      ("PulseAudio", not pulse.missing())) if not ok]
    if lacking:
        print(f"SKIP: {', '.join(lacking)} not installed (make test installs them)")
        return 77

    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    failures = Failures()
    runs = headless_runs(program, pictures, work)
    root, upload = prepare_sites(site, pictures, work)
    server, base = engines.serve(root)
    sound = pulse.PrivatePulse(work / "pulse")
    try:
        with engines.Session(work / "browsers") as session:
            for name in names:
                failures.engine = name
                started = time.monotonic()
                try:
                    lengths, no_device = play_engine(failures, session, name, sound, root / "page",
                                                     base, runs, upload, work)
                except Exception as error:  # a browser that cannot start or be driven
                    failures.check(False, f"{type(error).__name__}: {error}")
                    continue
                print(f"{name}: tones of {', '.join(f'{ms} ms' for ms in lengths) or 'none'}; "
                      f"without a sound device it {no_device}; {time.monotonic() - started:.0f} s",
                      flush=True)
    finally:
        sound.stop()
        server.shutdown()

    print(f"{failures.passed} passed, {failures.failed} failed")
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main())
