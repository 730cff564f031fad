#!/usr/bin/env python3
"""Serves the web page's folder on 127.0.0.1, as a static host would.

    serve-web.py SITE_DIR [PORT]

PORT 0 (the default 8000 aside) picks a free one. The address is printed
once the server listens. Only this computer can reach it.

Like a static host: every file with its validators (an ETag and its time of
change), answered "not modified" when the browser has it already; files
whose names carry a content hash (name-0123456789.ext, which the build
gives them) may be kept for a year without asking again, the rest (the
page itself, its service worker) are asked after on every load; no
folder listings. The server notes the path of every request (`requests`).
"""
import functools
import hashlib
import http.server
import os
import re
import sys
from http import HTTPStatus

# The build's content-hashed names: 10 hex digits, or esbuild's 8 capitals and digits.
HASHED = re.compile(r"-([0-9a-f]{10}|[0-9A-Z]{8})\.[A-Za-z0-9]+$")
KEEP = "public, max-age=31536000, immutable"
ASK = "no-cache"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".css": "text/css",
        ".webmanifest": "application/manifest+json",
        ".BAX": "application/octet-stream",
    }

    def send_head(self):
        self.server.requests.append(self.path)
        self.etag = None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if os.path.isfile(path):
            tag = etag(path)
            if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(HTTPStatus.NOT_MODIFIED)
                self.send_header("ETag", tag)
                self.end_headers()
                return None
            self.etag = tag
        return super().send_head()

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")
        return None

    def end_headers(self):
        if getattr(self, "etag", None) and self.command in ("GET", "HEAD"):
            self.send_header("ETag", self.etag)
        name = self.path.split("?")[0]
        self.send_header("Cache-Control", KEEP if HASHED.search(name) else ASK)
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def etag(path):
    status = os.stat(path)
    return '"' + hashlib.sha256(f"{status.st_size}-{status.st_mtime_ns}".encode()).hexdigest()[:16] + '"'


def make_server(site, port=0, verbose=False):
    handler = functools.partial(Handler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.verbose = verbose
    server.requests = []
    return server


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    server = make_server(sys.argv[1], port, verbose=True)
    print(f"Serving {sys.argv[1]} at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
