#!/bin/bash
# The window under a Wayland compositor. Starts Weston on its headless
# backend (kiosk shell: every window fills the 1280x960 output), with the
# weston_keys module as its keyboard; runs kartolin-notes on it with SDL's
# Wayland driver; photographs the output with weston-screenshooter and
# compares it with the headless shots: the first frame, a key, the
# screenshot key, the end of the run.
#
#   wayland_test.sh PROGRAM WESTON_KEYS_MODULE PICTURE_DIR WORK_DIR
#
# Nothing here depends on the machine's speed but the generous time-outs.
set -u

program=$1
module=$2
pictures=$3
work=$4

readonly kStart=30    # seconds for Weston or the window to appear
readonly kScreen=60   # for a screen to show
readonly kExit=60     # for the run to end
readonly kMaxDiff=16  # pixels that may differ from a shot
readonly kOutput=1280x960

for tool in weston weston-screenshooter convert compare identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (make test installs it)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work/runtime" "$work/photos"
chmod 700 "$work/runtime"
weston_pid=
run_pid=
run_dir=$work/run
# shellcheck source=../e2e_window/screens.sh
source "$(dirname "$0")/../e2e_window/screens.sh"

cleanup() {
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The headless shots of the same run, the screens to look for.
if ! "$program" --headless --dir "$pictures" --shots "$work/headless" >"$work/headless.log" 2>&1; then
  echo "FAIL: the headless run failed"
  cat "$work/headless.log"
  exit 1
fi
mapfile -t shots < <(ls "$work/headless"/*-key-wait.png)

# A compositor of our own: its own runtime folder, so its socket name is free.
export XDG_RUNTIME_DIR=$work/runtime
export KN_WESTON_KEYS=$work/keys
mkfifo "$KN_WESTON_KEYS"
socket=kn-wayland
weston --backend=headless-backend.so --use-pixman --width="${kOutput%x*}" --height="${kOutput#*x}" \
  --shell=kiosk-shell.so --socket="$socket" --modules="$module" --debug --idle-time=0 \
  --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston_pid=$!
for _ in $(seq 1 $((kStart * 10))); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
  echo "FAIL: Weston did not start"
  cat "$work/weston.log" "$work/weston.out"
  exit 1
fi
unset DISPLAY
export WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland

# Linux input codes of the keys the test types.
declare -A kCode=([Escape]=1 [space]=57 [ctrl]=29 [alt]=56 [Return]=28 [F5]=63)

# Types a key, or a chord such as ctrl+F5: down in order, up in reverse.
type_key() {
  local keys part
  IFS=+ read -r -a keys <<<"$1"
  for part in "${keys[@]}"; do echo "key ${kCode[$part]} 1" >"$KN_WESTON_KEYS"; done
  for ((i = ${#keys[@]} - 1; i >= 0; --i)); do echo "key ${kCode[${keys[$i]}]} 0" >"$KN_WESTON_KEYS"; done
  sleep 0.1
}

# The output as a PNG at $1: a Wayland client may photograph no other
# window, but Weston started with --debug photographs its output.
photograph() {
  rm -f "$work/photos"/*.png
  (cd "$work/photos" && weston-screenshooter >/dev/null 2>&1)
  local taken
  taken=$(ls "$work/photos"/*.png 2>/dev/null | head -1)
  [ -n "$taken" ] && mv "$taken" "$1"
}

# The whole run: the title's first frame, the screenshot key and full
# screen (which under the kiosk shell the window is already) leave it
# waiting; Space passes its gate, Space at the page drops the grape, and the
# run ends by itself.
mkdir -p "$run_dir"
# No settings file of the person's; the captures where the run is (started
# from no terminal, it would put them in the desktop's pictures folder).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
(cd "$run_dir" && exec "$program" --dir "$pictures" --mute --log run.log --capture-dir . \
  </dev/null >stdout.txt 2>stderr.txt) &
run_pid=$!
if wait_for_screen "${shots[0]}" title; then
  type_key ctrl+F5
  deadline=$((SECONDS + kScreen))
  while [ ! -f "$run_dir/kartolin-notes-001.png" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  sleep 0.5
  if [ ! -f "$run_dir/kartolin-notes-001.png" ]; then
    fail "Ctrl+F5 saved no kartolin-notes-001.png"
  elif [ "$(compare -metric AE "$run_dir/kartolin-notes-001.png" "${shots[0]}" null: 2>&1)" != 0 ]; then
    fail "the Ctrl+F5 picture is not the shot of the same screen"
  fi
  type_key alt+Return
  wait_for_screen "${shots[0]}" title-after-window-keys &&
    type_key space &&
    wait_for_screen "${shots[1]}" page &&
    type_key space
fi
expect_exit 0
[ "$(grep -c '"event":"key","name":"Space"' "$run_dir/run.log" 2>/dev/null)" -eq 2 ] ||
  fail "the log does not show the two Space keys: $(cat "$run_dir/run.log")"
tail -1 "$run_dir/run.log" | grep -q '"event":"exit","code":0}' ||
  fail "the log does not end with exit code 0"
if grep -v -e '^No plugins found' -e '^Couldn.t open plugin directory' -e 'saved the screen' \
  "$run_dir/stderr.txt" | grep -q .; then
  fail "unexpected messages: $(cat "$run_dir/stderr.txt")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); pictures and output in $work"
  exit 1
fi
echo "PASS"
