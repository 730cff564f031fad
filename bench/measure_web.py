#!/usr/bin/env python3
"""The web page's figures: its size, how soon the first frame shows, and how
busy the browser is at a wait for a key, in headless Chromium.

    measure_web.py SITE_DIR [--loads N] [--figures FILE]
                   [--baseline OTHER_SITE_DIR [--baseline-name TEXT]]

Sizes are of the files as served, and gzip-compressed as a server would
send them; the wasm and the JavaScript that the page has loaded before its
first frame (Chromium's resource timing) are weighed against their budget.
The first frame is timed from the start of the navigation (the page's time
origin) to the first frame on the canvas, N loads each (5 by default):
cold, each in a browser of its own with nothing kept, and warm, reloaded
in a browser that has the page already (its service worker, its caches).
The processor's share is the time of all the browser's processes over 10 s
of the title's and of the page's waits for a key (/proc), beside the
page's thread alone (Chromium's task time), and over 1.8 s of the grape
animation (which lasts about 2 s).

With --figures the table is also written, as Markdown, to FILE: the one
place that README.md and docs/performance.md point to for these figures
(make bench writes docs/web-figures.md). With --baseline another build of
the site (an older one, say) is measured by turns with it, under the same
load of the machine, and its figures printed and written after
(--baseline-name says what it is).
"""
import argparse
import gzip
import importlib.util
import os
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

IDLE_SECONDS = 10
ANIMATION_SECONDS = 1.8
BUDGET = {"bytes": 400_000, "gzip": 130_000, "cold_ms": 150, "warm_ms": 60, "key_wait": 0.028}
COUNT_WAITS = ("window.__waits = 0;"
               "document.addEventListener('kartolin:keywait', () => ++window.__waits);")


def server_module():
    path = Path(__file__).resolve().parents[1] / "scripts" / "serve-web.py"
    spec = importlib.util.spec_from_file_location("serve_web", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--autoplay-policy=no-user-gesture-required",
                     "--window-size=1000,900", "--force-device-scale-factor=1", "--disable-gpu",
                     "--no-first-run", "--disable-background-networking"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_WAITS})
    return driver


def wait_for(driver, expression, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        value = driver.execute_script(f"return {expression};")
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError(f"not within {seconds} s: {expression}")
        time.sleep(0.01)


def first_frame_ms(driver, url):
    driver.get(url)
    return wait_for(driver, "performance.getEntriesByName('kartolin:first-frame').length &&"
                            " performance.getEntriesByName('kartolin:first-frame')[0].startTime")


def loaded_before_first_frame(driver):
    return driver.execute_script(
        "const frame = performance.getEntriesByName('kartolin:first-frame')[0].startTime;"
        "return performance.getEntriesByType('resource')"
        "  .filter((e) => e.startTime < frame).map((e) => new URL(e.name).pathname);")


def sizes(site, before_frame):
    rows = []
    for path in sorted(p for p in site.rglob("*") if p.is_file()):
        data = path.read_bytes()
        name = path.relative_to(site).as_posix()
        early = name in before_frame and (name.endswith(".js") or name.endswith(".wasm"))
        rows.append((name, len(data), len(gzip.compress(data, 9)), early))
    return rows


def process_tree(root):
    """The processes descended from `root`."""
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / os.sysconf("SC_CLK_TCK")


def busy_shares(driver, url):
    """At the title's and the page's waits for a key, and in the animation:
    (all the browser's processes, the page's thread), each as a share of a core."""
    driver.get(url)
    driver.execute_cdp_cmd("Performance.enable", {})
    browser_pids = process_tree(driver.service.process.pid)

    def task_seconds():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    def share(seconds):
        tasks, cpu, start = task_seconds(), cpu_seconds(browser_pids), time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        return ((cpu_seconds(browser_pids) - cpu) / elapsed, (task_seconds() - tasks) / elapsed)

    def space():
        for kind in ("keyDown", "keyUp"):
            driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "code": "Space", "key": " ", "windowsVirtualKeyCode": 32})

    wait_for(driver, "window.__waits >= 1")
    driver.execute_script("document.getElementById('screen').focus()")
    time.sleep(0.5)
    title = share(IDLE_SECONDS)
    space()
    wait_for(driver, "window.__waits >= 2")
    time.sleep(0.5)
    page = share(IDLE_SECONDS)
    space()
    animation = share(ANIMATION_SECONDS)
    return title, page, animation


def table(rows, cold, warm, shares):
    early = [r for r in rows if r[3]]
    size, packed = sum(r[1] for r in early), sum(r[2] for r in early)
    title, page, animation = shares
    met = lambda ok: "met" if ok else "**missed**"  # noqa: E731
    lines = [
        "| file | bytes | gzip -9 | before the first frame |",
        "|---|---:|---:|:---:|",
        *[f"| `{name}` | {b:,} | {g:,} | {'yes' if e else ''} |" for name, b, g, e in rows],
        f"| **wasm and JavaScript before the first frame** | **{size:,}** | **{packed:,}** | |",
        "",
        "| figure | measured | budget | |",
        "|---|---:|---:|---|",
        f"| wasm and JavaScript before the first frame | {size / 1000:.1f} KB | 400 KB | "
        f"{met(size <= BUDGET['bytes'])} |",
        f"| the same, gzipped | {packed / 1000:.1f} KB | 130 KB | "
        f"{met(packed <= BUDGET['gzip'])} |",
        f"| first frame, cold (median of {len(cold)}; min-max) | {statistics.median(cold):.0f} ms "
        f"({min(cold):.0f}-{max(cold):.0f}) | 150 ms | "
        f"{met(statistics.median(cold) <= BUDGET['cold_ms'])} |",
        f"| first frame, warm (median of {len(warm)}; min-max) | {statistics.median(warm):.0f} ms "
        f"({min(warm):.0f}-{max(warm):.0f}) | 60 ms | "
        f"{met(statistics.median(warm) <= BUDGET['warm_ms'])} |",
        f"| all browser processes at the title's wait for a key ({IDLE_SECONDS} s) | "
        f"{100 * title[0]:.2f} % of a core | 2.8 % | {met(title[0] <= BUDGET['key_wait'])} |",
        f"| all browser processes at the page's wait for a key ({IDLE_SECONDS} s) | "
        f"{100 * page[0]:.2f} % of a core | 2.8 % | {met(page[0] <= BUDGET['key_wait'])} |",
        f"| all browser processes in the animation ({ANIMATION_SECONDS} s) | "
        f"{100 * animation[0]:.2f} % of a core | | |",
        f"| the page's thread at the title's, the page's wait, in the animation | "
        f"{100 * title[1]:.2f} %, {100 * page[1]:.2f} %, {100 * animation[1]:.2f} % | | |",
    ]
    return lines


def serve(site):
    server = server_module().make_server(str(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def cold_load(url):
    """The first frame in a browser of its own, and what came before it."""
    driver = browser()
    try:
        return first_frame_ms(driver, url), {n.lstrip("/") for n in loaded_before_first_frame(driver)}
    finally:
        driver.quit()


def warm_loads(site, server, url, loads):
    """The first frame of `loads` loads in a browser that has had the page,
    what a warm load asks of the server, and the processor's shares."""
    driver = browser()
    try:
        first_frame_ms(driver, url)
        if (site / "sw.js").exists():
            wait_for(driver, "navigator.serviceWorker.controller !== null")
        warm = [first_frame_ms(driver, url) for _ in range(loads)]
        requests = len(server.requests)
        first_frame_ms(driver, url)
        asked = server.requests[requests:]
        return warm, asked, busy_shares(driver, url)
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site")
    parser.add_argument("--loads", type=int, default=5)
    parser.add_argument("--figures")
    parser.add_argument("--baseline", help="another build of the site, measured by turns with it")
    parser.add_argument("--baseline-name", help="what the baseline is, for the figures")
    args = parser.parse_args()
    sites = [Path(args.site).resolve()]
    if args.baseline:
        sites.append(Path(args.baseline).resolve())
    served = [serve(site) for site in sites]
    results = [{"cold": []} for _ in sites]
    try:
        # By turns, so that both see the same load of the machine.
        for _ in range(args.loads):
            for (server, url), result in zip(served, results):
                frame, result["before"] = cold_load(url)
                result["cold"].append(frame)
        for site, (server, url), result in zip(sites, served, results):
            result["warm"], result["asked"], result["shares"] = warm_loads(site, server, url,
                                                                           args.loads)
    finally:
        for server, _ in served:
            server.shutdown()

    version = subprocess.run(["/usr/bin/chromium", "--version"], capture_output=True,
                             text=True).stdout.strip()
    report = []
    for site, result in zip(sites, results):
        lines = table(sizes(site, result["before"]), result["cold"], result["warm"],
                      result["shares"])
        lines += ["", f"A warm load asked the server for: {', '.join(result['asked']) or 'nothing'}."]
        print(f"== Web page {site}: sizes, first frame, processor")
        print("\n".join(lines))
        if site != sites[0]:
            label = args.baseline_name or str(site)
            report += ["", f"## By turns with {label}", "",
                       "The same measurements of another build of the site, taken by turns with",
                       "the one above, under the same load.", ""]
        report += lines
    if args.figures:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                                text=True, cwd=Path(__file__).parent).stdout.strip()
        Path(args.figures).write_text("\n".join([
            "# The web page's figures",
            "",
            "Written by `bench/measure_web.py` (`make bench`); not to be edited by hand.",
            f"Measured at commit `{commit}` with {version} headless, the site served from",
            f"127.0.0.1, on {os.cpu_count()} cores at a load average of {os.getloadavg()[0]:.1f}.",
            "",
            *report,
            "",
        ]))
        print(f"wrote {args.figures}")


if __name__ == "__main__":
    sys.exit(main())
