#!/usr/bin/env bash
# Remakes the pictures of the README from a headless run: the page as the
# program draws it, and the whole run as an animated GIF. The keys come
# late enough for a person to read each screen.
set -euo pipefail
bin=${1:-build/bin}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$bin" && ./kartolin-notes --headless --linger 3 \
  --shots "$out/shots" --gif "$out/run.gif")
cp "$out/shots/02-key-wait.png" docs/page.png
cp "$out/run.gif" docs/kartolin-notes.gif
echo "wrote docs/page.png and docs/kartolin-notes.gif"
