#!/usr/bin/env python3
"""Photographs the web page in headless Chromium at the illustrated page's
wait for a key, for the README: in a desktop browser's window, or with
--phone on an emulated phone (390x844 CSS pixels at 2 device pixels each,
touch only: the picture tapped for Space).

    make-web-screenshot.py SITE_DIR OUT.png [--phone]
"""
import importlib.util
import os
import sys
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

WINDOW_SIZE = "1000,860"
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True,
         "screenOrientation": {"type": "portraitPrimary", "angle": 0}}


def main():
    args = [a for a in sys.argv[1:] if a != "--phone"]
    phone = "--phone" in sys.argv[1:]
    if len(args) != 2:
        sys.exit(__doc__.strip())
    site, out = args
    path = Path(__file__).resolve().parent / "serve-web.py"
    spec = importlib.util.spec_from_file_location("serve_web", path)
    serve = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(serve)
    server = serve.make_server(site)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", f"--window-size={WINDOW_SIZE}",
                     "--force-device-scale-factor=1", "--hide-scrollbars"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    cdp = driver.execute_cdp_cmd
    try:
        if phone:
            cdp("Emulation.setDeviceMetricsOverride", PHONE)
            cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        cdp("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.__waits = 0;"
            "document.addEventListener('kartolin:keywait', () => ++window.__waits);")})
        driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
        for count in (1, 2):
            deadline = time.monotonic() + 30
            while driver.execute_script("return window.__waits") < count:
                if time.monotonic() > deadline:
                    sys.exit(f"no wait for a key number {count}")
                time.sleep(0.05)
            if count == 1:
                box = driver.execute_script(
                    "return document.getElementById('screen').getBoundingClientRect().toJSON()")
                if phone:
                    point = {"x": box["x"] + box["width"] / 2, "y": box["y"] + box["height"] / 2}
                    cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
                    cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
                else:
                    for kind in ("keyDown", "keyUp"):
                        cdp("Input.dispatchKeyEvent", {"type": kind, "code": "Space", "key": " ",
                                                       "windowsVirtualKeyCode": 32})
        # No focus ring around the picture: the keyboard there, as a click leaves it.
        driver.execute_script("document.getElementById('screen').focus({ focusVisible: false })")
        time.sleep(0.2)
        driver.save_screenshot(out)
    finally:
        driver.quit()
        server.shutdown()
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
