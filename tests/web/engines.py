"""The three browser engines, from Debian's packages, behind one small
interface for the web page's tests:

    with Session(work_dir) as session:
        browser = session.launch("firefox", sound=pulse)   # or chromium, webkit
        browser.open(url)
        browser.wait_for("document.title !== ''", 30)      # a JavaScript expression
        browser.click("screen")                             # by element id
        browser.keys(KEY_SPACE, ("down", KEY_CONTROL), "z", ("up", KEY_CONTROL))
        browser.choose_files("picture-files", [path])
        browser.quit()

  chromium  headless Chromium through ChromeDriver (Selenium)
  firefox   headless Firefox ESR through Marionette (marionette.py)
  webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (Selenium), on
            a private Xvfb display, since it has no headless mode

Each browser has its own profile and download folder (`downloads`, where
`saves_downloads`) under the work folder, a 1000x900 window at one device
pixel a CSS pixel, and plays sound where `sound` (a PrivatePulse, pulse.py)
says, or nowhere. Keys are W3C WebDriver key actions, trusted events as a
person's are; Chromium also has `dispatch_key` for a key of another layout. A page
served by `serve` can carry `add_script`'s script, which runs before the
page's own (the engines share no way to add one from the driver).
`missing()` names what an engine needs that is not installed.
"""
import importlib.util
import os
import shutil
import subprocess
import threading
import time
from pathlib import Path

from marionette import Marionette

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
WEBKIT_BROWSERS = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                   "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                   "/usr/libexec/webkit2gtk-4.1/MiniBrowser"]
XVFB = "/usr/bin/Xvfb"
ENGINES = ("chromium", "firefox", "webkit")
WINDOW = (1000, 900)
START_SECONDS = 60

# W3C WebDriver key values.
KEY_SPACE = " "
KEY_ESCAPE = "\ue00c"
KEY_CONTROL = "\ue009"


def webkit_browser():
    return next((path for path in WEBKIT_BROWSERS if os.access(path, os.X_OK)), None)


def missing(engine):
    """What `engine` needs that this machine lacks, or None."""
    needs = {"chromium": [CHROMIUM, CHROMEDRIVER], "firefox": [FIREFOX],
             "webkit": [WEBKIT_DRIVER, XVFB]}[engine]
    lacking = [tool for tool in needs if not os.access(tool, os.X_OK)]
    if engine == "webkit" and webkit_browser() is None:
        lacking.append("WebKitGTK's MiniBrowser")
    if engine != "firefox":
        try:
            import selenium  # noqa: F401
        except ImportError:
            lacking.append("python3-selenium")
    return ", ".join(lacking) or None


def serve(root):
    """Serves folder `root` on 127.0.0.1 at a free port, in a thread;
    returns the server (shutdown() stops it) and its address."""
    path = Path(__file__).resolve().parents[2] / "scripts" / "serve-web.py"
    spec = importlib.util.spec_from_file_location("serve_web", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    server = module.make_server(str(root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def add_script(page_dir, name, source):
    """Writes `source` as `name` into the page folder and loads it from
    index.html before any other script (a classic script runs before the
    page's modules)."""
    (Path(page_dir) / name).write_text(source)
    index = Path(page_dir) / "index.html"
    text = index.read_text()
    tag = '<meta charset="utf-8">'
    if tag not in text:
        raise RuntimeError(f"{index} has no {tag} to put the script after")
    index.write_text(text.replace(tag, f'{tag}\n<script src="{name}"></script>', 1))


def key_actions(*steps):
    """A W3C key action sequence: each step is a key typed, or a tuple
    ('down', key) / ('up', key)."""
    actions = []
    for step in steps:
        if isinstance(step, tuple):
            kind, key = step
            actions.append({"type": f"key{kind.capitalize()}", "value": key})
        else:
            actions += [{"type": "keyDown", "value": step}, {"type": "keyUp", "value": step}]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def wait_until(check, seconds):
    """Whether `check()` comes true within `seconds`, asked every 50 ms."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    return False


class Browser:
    """What every engine offers; `driver` is the engine's own client."""

    name = None
    saves_downloads = True  # into `downloads`

    def __init__(self, folder):
        self.folder = folder
        self.downloads = folder / "downloads"
        self.downloads.mkdir(parents=True)

    def state(self, expression, *args):
        return self.script(f"return {expression};", *args)

    def wait_for(self, expression, seconds):
        return wait_until(lambda: self.state(expression), seconds)

    def keys(self, *steps):
        """Types keys through the engine's own input (trusted events)."""
        self.actions(key_actions(*steps))


class SeleniumBrowser(Browser):
    def open(self, url):
        self.driver.get(url)

    def script(self, source, *args):
        return self.driver.execute_script(source, *args)

    def actions(self, actions):
        self.driver.execute("actions", {"actions": actions})
        self.driver.execute("clearActionState")

    def click(self, element_id):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.ID, element_id).click()

    def choose_files(self, element_id, paths):
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.ID, element_id).send_keys("\n".join(str(p) for p in paths))

    def quit(self):
        self.driver.quit()


class Chromium(SeleniumBrowser):
    name = "chromium"

    def __init__(self, folder, env):
        super().__init__(folder)
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless=new", "--autoplay-policy=no-user-gesture-required",
                         f"--window-size={WINDOW[0]},{WINDOW[1]}", "--force-device-scale-factor=1",
                         "--disable-gpu", "--no-first-run", "--disable-extensions",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", f"--user-data-dir={folder / 'profile'}"]:
            options.add_argument(argument)
        # Chromium's sandbox refuses to start as root.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(CHROMEDRIVER, env=env, log_path=str(folder / "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": str(self.downloads)})

    def dispatch_key(self, code, key, virtual_key):
        """The key at `code` pressed and released, on a layout that gives it
        `key` (which W3C key actions cannot say)."""
        for kind in ("keyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "code": code, "key": key, "windowsVirtualKeyCode": virtual_key})


# Firefox's profile: Marionette on a free port, no first-run pages, no
# connections of its own, sound allowed before a gesture (as Chromium's
# autoplay flag), downloads straight to the download folder.
FIREFOX_PREFS = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "startup.homepage_welcome_url": "about:blank",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.newtabpage.enabled": False,
    "media.autoplay.default": 0,
    "media.autoplay.block-webaudio": False,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.panel.shown": True,
    "browser.download.alwaysOpenPanel": False,
    "browser.download.start_downloads_in_tmp_dir": False,
}


class Firefox(Browser):
    name = "firefox"

    def __init__(self, folder, env):
        super().__init__(folder)
        profile = folder / "profile"
        profile.mkdir()
        prefs = {**FIREFOX_PREFS, "browser.download.dir": str(self.downloads)}
        (profile / "user.js").write_text("".join(
            f"user_pref({_js(name)}, {_js(value)});\n" for name, value in prefs.items()))
        self.log = open(folder / "firefox.log", "wb")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--marionette", "--no-remote", "--profile", str(profile),
             "--width", str(WINDOW[0]), "--height", str(WINDOW[1]), "about:blank"],
            env={**env, "MOZ_CRASHREPORTER_DISABLE": "1"}, stdout=self.log,
            stderr=subprocess.STDOUT)
        try:
            self.driver = Marionette.connect(profile / "MarionetteActivePort", START_SECONDS,
                                             alive=lambda: self.process.poll() is None)
            self.driver.new_session()
        except Exception:
            self._end()
            raise

    def open(self, url):
        self.driver.navigate(url)

    def script(self, source, *args):
        return self.driver.execute_script(source, args)

    def actions(self, actions):
        self.driver.perform_actions(actions)

    def click(self, element_id):
        self.driver.element_click(self.driver.find_element(f"#{element_id}"))

    def choose_files(self, element_id, paths):
        self.driver.element_send_keys(self.driver.find_element(f"#{element_id}"),
                                      "\n".join(str(p) for p in paths))

    def quit(self):
        self.driver.quit()
        self._end()

    def _end(self):
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def _js(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    return '"' + str(value).replace("\\", "\\\\").replace('"', '\\"') + '"'


class WebKit(SeleniumBrowser):
    name = "webkit"
    saves_downloads = False  # MiniBrowser under automation drops them

    def __init__(self, folder, env, display):
        super().__init__(folder)
        from selenium.webdriver.remote.webdriver import WebDriver
        from selenium.webdriver.webkitgtk.options import Options
        from selenium.webdriver.webkitgtk.service import Service
        options = Options()
        options.binary_location = webkit_browser()
        options.add_argument("--automation")
        service = Service(WEBKIT_DRIVER, env={**env, "DISPLAY": display},
                          log_path=str(folder / "webkitdriver.log"))
        service.start()
        try:
            self.driver = WebDriver(command_executor=service.service_url, options=options)
        except Exception:
            service.stop()
            raise
        self.service = service
        self.driver._is_remote = False  # files to choose are on this machine
        self.driver.set_window_rect(0, 0, *WINDOW)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.service.stop()


class Xvfb:
    """A private X server on a free display."""

    def __init__(self, folder):
        read, write = os.pipe()
        self.log = open(folder / "xvfb.log", "wb")
        self.process = subprocess.Popen(
            [XVFB, "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


class Session:
    """Launches browsers, each in a folder of its own under `work`; owns
    the X display WebKitGTK needs and ends it on leaving."""

    def __init__(self, work):
        self.work = Path(work)
        self.xvfb = None
        self.launched = 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.xvfb:
            self.xvfb.stop()

    def launch(self, engine, sound=None):
        """A browser of `engine` whose sound goes to `sound` (a PrivatePulse,
        or None: no sound device at all)."""
        self.launched += 1
        folder = self.work / f"{engine}-{self.launched}"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        env = {**os.environ, "HOME": str(folder), "XDG_RUNTIME_DIR": str(folder),
               "XDG_CONFIG_HOME": str(folder / "config"), "XDG_CACHE_HOME": str(folder / "cache")}
        # Without a server to reach, PulseAudio's clients find no device.
        env["PULSE_SERVER"] = sound.server if sound else f"unix:{folder / 'no-sound-server'}"
        env.pop("DISPLAY", None)
        if engine == "chromium":
            return Chromium(folder, env)
        if engine == "firefox":
            return Firefox(folder, env)
        if engine == "webkit":
            if self.xvfb is None:
                self.xvfb = Xvfb(self.work)
            return WebKit(folder, env, self.xvfb.display)
        raise ValueError(f"no engine {engine!r}")
