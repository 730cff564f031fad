#!/bin/bash
# The window in a real X server. Starts kartolin-notes on a private Xvfb,
# waits for each screen the headless run shows at its waits for a key,
# types at the window with xdotool, photographs it with ImageMagick and
# compares the picture, brought back to the screen's own size, with the
# headless shot. Then the ways a run ends: closing the window, Esc, SIGINT
# and SIGTERM.
#
#   window_test.sh PROGRAM CLOSE_WINDOW PICTURE_DIR WORK_DIR
#
# Nothing here depends on the machine's speed but the generous time-outs.
set -u

program=$1
close_window=$2
pictures=$3
work=$4

readonly kAppear=30   # seconds for the window to appear
readonly kScreen=60   # for a screen to show
readonly kExit=60     # for the run to end
readonly kMaxDiff=16  # pixels that may differ from a shot (two screens differ by 100s)
readonly kScreenSize=1600x1200
# The window's title: its name, then what it is doing and its keys.
readonly kTitle='^KARTOLIN NOTES( - |$)'

for tool in Xvfb xdotool import convert compare identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (make test installs it)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
xvfb_pid=
run_pid=
# shellcheck source=screens.sh
source "$(dirname "$0")/screens.sh"

cleanup() {
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A private X server on a display no one else uses.
start_xvfb() {
  local attempt n
  for attempt in $(seq 1 20); do
    n=$((100 + RANDOM % 800))
    # Someone's server already answers there.
    if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then continue; fi
    Xvfb ":$n" -screen 0 "${kScreenSize}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  return 1
}

if ! start_xvfb; then
  echo "FAIL: cannot start Xvfb"
  cat "$work/xvfb.log"
  exit 1
fi
unset WAYLAND_DISPLAY
# A home of the test's own: no settings file, and a desktop pictures folder
# (as xdg-user-dirs names it) where a run started from no terminal, as the
# runs here are, puts its captures.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
captures=$HOME/Bilder/kartolin-notes

# The headless shots of the same run, the screens to look for.
if ! "$program" --headless --dir "$pictures" --shots "$work/headless" >"$work/headless.log" 2>&1; then
  echo "FAIL: the headless run failed"
  cat "$work/headless.log"
  exit 1
fi
mapfile -t shots < <(ls "$work/headless"/*-key-wait.png)
if [ "${#shots[@]}" -lt 1 ]; then
  echo "FAIL: the headless run waited for no key"
  exit 1
fi

# Starts a window run in $work/$1 with the remaining arguments, on the
# pictures of $run_pictures (by default the build's); sets run_pid and
# window, once the window shows (with its first frame).
start_run() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir"
  (cd "$dir" && exec "$program" --dir "${run_pictures:-$pictures}" "$@" </dev/null >stdout.txt \
    2>stderr.txt) &
  run_pid=$!
  window=$(timeout "$kAppear" xdotool search --sync --onlyvisible --name "$kTitle" 2>/dev/null |
    head -1)
  if [ -z "$window" ]; then
    fail "$dir: no window titled KARTOLIN NOTES within $kAppear s"
    return 1
  fi
  run_dir=$dir
}

# The window's pixels as a PNG at $1.
photograph() {
  import -window "$window" "$1" 2>/dev/null
}

type_key() {
  xdotool windowfocus --sync "$window" key "$@"
}

# Once the run has ended (expect_exit): no window is left.
after_exit() {
  if xdotool search --name "$kTitle" >/dev/null 2>&1; then
    fail "$run_dir: the window is still open after the run"
  fi
}

# Ctrl+F5 saves the screen as kartolin-notes-$1.png, which is shot $2.
expect_screenshot() {
  local name="$captures/kartolin-notes-$1.png" deadline
  type_key ctrl+F5
  deadline=$((SECONDS + kScreen))
  while [ ! -f "$name" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  sleep 0.5  # the file is complete once its name has been there a moment
  if [ ! -f "$name" ]; then
    fail "Ctrl+F5 saved no $(basename "$name")"
  elif [ "$(compare -metric AE "$name" "$2" null: 2>&1)" != 0 ]; then
    fail "the Ctrl+F5 picture $(basename "$name") is not the shot of the same screen"
  fi
}

# The run has said $1 on standard error (within a few seconds).
expect_said() {
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -qF "kartolin-notes: $1" "$run_dir/stderr.txt" && return 0
    sleep 0.2
  done
  fail "$run_dir: stderr does not say '$1'"
}

# The window's title holds $1 (within a few seconds), or does not ($2 set).
expect_title() {
  local want=$1 without=${2:-} deadline=$((SECONDS + 10)) title
  while [ "$SECONDS" -lt "$deadline" ]; do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    if [ -z "$without" ]; then
      [[ "$title" == *"$want"* ]] && return 0
    else
      [[ "$title" != *"$want"* ]] && return 0
    fi
    sleep 0.2
  done
  fail "$run_dir: the title is '$title', ${without:+not }expected to hold '$want'"
}
expect_title_without() { expect_title "$1" without; }

# Alt+Enter: with no window manager the window covers the whole screen by
# itself, and the whole picture shows in its middle.
expect_fullscreen() {
  local shot=$1 name=$2 deadline size
  type_key alt+Return
  deadline=$((SECONDS + kScreen))
  while [ "$SECONDS" -lt "$deadline" ]; do
    size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')
    [ "$size" = "$kScreenSize" ] && break
    sleep 0.2
  done
  [ "$size" = "$kScreenSize" ] || fail "full screen: the window is $size, not $kScreenSize"
  wait_for_screen "$shot" "$name"
}

# Fit scaling in a window of $3 x $4: the picture as large as fits at 4:3,
# the shot repeated twice in each direction and brought down linearly to
# that size, equal to it but at the edges of its pixels.
expect_fit() {
  local shot=$1 name=$2 w=$3 h=$4 pw ph deadline diff=
  if [ $((w * 3)) -gt $((h * 4)) ]; then ph=$h pw=$((h * 4 / 3)); else pw=$w ph=$((w * 3 / 4)); fi
  convert "$shot" -filter point -resize 200% -interpolate bilinear \
    -interpolative-resize "${pw}x${ph}!" "$run_dir/$name.expected.png"
  deadline=$((SECONDS + kScreen))
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window "$window" "$run_dir/$name.png" 2>/dev/null
    convert "$run_dir/$name.png" -crop "${pw}x${ph}+$(((w - pw) / 2))+$(((h - ph) / 2))" +repage \
      "$run_dir/$name.picture.png"
    diff=$(compare -metric AE -fuzz 10% "$run_dir/$name.picture.png" \
      "$run_dir/$name.expected.png" null: 2>&1 | cut -d' ' -f1)
    if [ "${diff%.*}" -le $((pw * ph / 1000)) ] 2>/dev/null; then return 0; fi
    sleep 0.3
  done
  fail "fit scaling: the window's picture differs from the shot scaled the same way in $diff pixels (see $name.png)"
}

# 1. The whole run, recorded. At the title screen, the window's own keys,
#    which never reach the program: Ctrl+F5 saves the screen and Alt+Enter
#    goes full screen and back, and the title still waits; then a lone Ctrl
#    passes its gate. At the page: the screenshot again, a window of another
#    size in both scalings, the pause, and the two recordings started, which
#    the end of the run finishes.
# The sound goes to SDL's file-writing audio driver: 48 kHz float samples.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw
# Its own pace, 10 ms a block of 10.7, would outrun the clock it follows.
export SDL_DISKAUDIODELAY=11
if start_run walk --gif run.gif --wav run.wav; then
  for i in "${!shots[@]}"; do
    shot=${shots[$i]}
    # The last one is the closing pause of a few seconds.
    last=
    [ "$i" -eq $((${#shots[@]} - 1)) ] && last=yes
    wait_for_screen "$shot" "screen-$((i + 1))" "$last" || break
    if [ "$i" -eq 0 ]; then
      expect_screenshot 001 "$shot"
      wait_for_screen "$shot" title-after-screenshot || break
      expect_fullscreen "$shot" title-fullscreen
      type_key alt+Return
      wait_for_screen "$shot" title-after-fullscreen || break
      [ "$(identify -format '%wx%h' "$run_dir/title-after-fullscreen.png" 2>/dev/null)" = 1280x960 ] ||
        fail "Alt+Enter again did not give the window its size back"
      # A recording at a wait for a key lasts as long as it was on, though
      # the machine slept through the ticks of the wait meanwhile.
      type_key ctrl+F6
      sleep 2
      type_key ctrl+F6
      expect_said "wrote $captures/kartolin-notes-001.wav: the sound of"
      seconds=$(sed -n 's/.*wrote .*kartolin-notes-001.wav: the sound of \([0-9.]*\) s$/\1/p' \
        "$run_dir/stderr.txt")
      awk -v s="$seconds" 'BEGIN { exit !(s >= 1.5) }' ||
        fail "a 2-second recording at the title holds ${seconds:-no} seconds"
      # A lone Ctrl is a key like any other to the title's gate.
      type_key ctrl
      continue
    fi
    if [ "$i" -eq 1 ]; then
      expect_screenshot 002 "$shot"
      # A window of another size: the picture at the largest whole scale
      # that fits, in the middle; then (Ctrl+F8) as large as fits at 4:3.
      xdotool windowsize --sync "$window" 1000 700
      wait_for_screen "$shot" resized-screen
      [ "$(identify -format '%w' "$run_dir/resized-screen.png" 2>/dev/null)" = 1000 ] ||
        fail "the window was not resized"
      type_key ctrl+F8
      expect_fit "$shot" fit-screen 1000 700
      type_key ctrl+F8
      xdotool windowsize --sync "$window" 1280 960
      # The pause: machine time stands still, and a key typed meanwhile is
      # the window's, not the program's.
      type_key alt+Pause
      expect_title paused
      type_key space
      sleep 0.5
      type_key alt+Pause
      expect_title_without paused
      # The program saw none of these keys: the page still waits.
      wait_for_screen "$shot" "screen-$((i + 1))-after-window-keys" || break
      type_key ctrl+F6
      type_key ctrl+F7
      expect_title 'recording WAV and GIF'
    fi
    type_key space
  done
  expect_exit 0
  [ "$(head -c 6 "$run_dir/run.gif" 2>/dev/null)" = GIF89a ] || fail "no GIF recorded in the window"
  [ "$(head -c 4 "$run_dir/run.wav" 2>/dev/null)" = RIFF ] || fail "no WAV recorded in the window"
  # The two recordings begun at the page, finished as the run left.
  [ "$(head -c 4 "$captures/kartolin-notes-002.wav" 2>/dev/null)" = RIFF ] ||
    fail "Ctrl+F6 recorded no kartolin-notes-002.wav"
  [ "$(head -c 6 "$captures/kartolin-notes-001.gif" 2>/dev/null)" = GIF89a ] ||
    fail "Ctrl+F7 recorded no kartolin-notes-001.gif"
  frames=$(identify "$captures/kartolin-notes-001.gif" 2>/dev/null | wc -l)
  [ "$frames" -ge 10 ] || fail "the GIF recording has $frames frames, not the animation's"
  # The recorded sound holds the tone: samples that are not silence.
  loud=$(od -An -v -t d2 -j 44 -w2 "$captures/kartolin-notes-002.wav" 2>/dev/null |
    awk '$1 > 1000 || $1 < -1000 { n++ } END { print n + 0 }')
  [ "$loud" -gt 1000 ] || fail "the WAV recording holds no tone ($loud loud samples)"
  # Each capture named by its full path.
  for said in "saved the screen as $captures/kartolin-notes-001.png" \
    "saved the screen as $captures/kartolin-notes-002.png" \
    "wrote $captures/kartolin-notes-002.wav: the sound of" \
    "wrote $captures/kartolin-notes-001.gif: the screen over"; do
    grep -qF "kartolin-notes: $said" "$run_dir/stderr.txt" || fail "stderr does not say '$said'"
  done
  # The landing's tone: 220 Hz for 56.6 ms (and the ramp down), at a
  # moderate level, and nothing else. (A host too busy to hand over the
  # tone's end in time makes it longer, never shorter.)
  tone=$(od -An -v -f -w4 "$run_dir/audio.raw" 2>/dev/null | awk '
    { v = $1 + 0; a = v < 0 ? -v : v }
    a > 1e-6 { if (first == "") first = NR; last = NR; if (a > peak) peak = a }
    first != "" && previous < 0 && v >= 0 { rises++ }
    { previous = v }
    END { printf "%.1f %d %.3f", (last - first) / 48, rises, peak }')
  read -r tone_ms tone_rises tone_peak <<<"$tone"
  echo "tone: $tone_ms ms, $tone_rises cycles, peak $tone_peak"
  awk -v ms="$tone_ms" -v rises="$tone_rises" -v peak="$tone_peak" 'BEGIN {
    exit !(ms >= 56 && ms <= 80 && rises >= 11 && rises <= 19 && peak > 0.1 && peak < 0.3) }' ||
    fail "the tone played is not 220 Hz for 56.6 ms at a moderate level ($tone)"
fi
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE SDL_DISKAUDIODELAY

# 2. The ways a run ends early, at the title screen and at the page: each
#    through the program's exit procedure, which at the page puts the text
#    screen back (the log's last mode is 0), with the exit code asked for.
end_early() {
  local name=$1 at=$2 code=$3 how=$4
  start_run "$name" --mute --log run.log || return
  local i
  for ((i = 0; i < at; ++i)); do
    wait_for_screen "${shots[$i]}" "screen-$((i + 1))" || return
    type_key space
  done
  wait_for_screen "${shots[$at]}" "screen-$((at + 1))" || return
  case $how in
    close) "$close_window" "$window" ;;
    esc) type_key Escape ;;
    *) kill "-$how" "$run_pid" ;;
  esac
  expect_exit "$code"
  local modes
  modes=$(grep -o '"mode":[0-9]*' "$run_dir/run.log" | tail -1)
  if [ "$at" -gt 0 ] && [ "$modes" != '"mode":0' ]; then
    fail "$run_dir: the text screen was not put back (last $modes)"
  fi
  tail -1 "$run_dir/run.log" | grep -q "\"event\":\"exit\",\"code\":$code}" ||
    fail "$run_dir: the log does not end with exit code $code"
}
end_early close-at-title 0 0 close
end_early close-at-page 1 0 close
end_early esc-at-title 0 0 esc
end_early sigint-at-title 0 130 INT
end_early sigterm-at-page 1 143 TERM

# 3. Full screen from the start, with no window manager: the window covers
#    the screen and shows the whole picture in its middle.
if start_run fullscreen --mute --fullscreen; then
  size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')
  [ "$size" = "$kScreenSize" ] || fail "--fullscreen: the window is $size, not $kScreenSize"
  wait_for_screen "${shots[0]}" screen-1 && type_key Escape
  expect_exit 0
fi

# 4. --keys in a window: typed at the program's waits for a key, as headless;
#    the run then goes on by itself to its end.
if start_run keys --mute --keys Space,Space --log run.log; then
  expect_exit 0
  [ "$(grep -c '"event":"key","name":"Space"' "$run_dir/run.log")" -eq 2 ] ||
    fail "--keys Space,Space: the log does not show two Space keys"
fi

# 5. A scale larger than the screen: the largest that fits, and a line saying so.
if start_run too-large --mute --scale 16; then
  size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')
  [ "$size" = 1280x960 ] || fail "--scale 16 on a $kScreenSize screen: the window is $size, not 1280x960"
  wait_for_screen "${shots[0]}" screen-1 && type_key Escape
  expect_exit 0
  grep -q '^kartolin-notes: --scale 16 is larger than the screen' "$run_dir/stderr.txt" ||
    fail "--scale 16: no message says it was brought down: $(cat "$run_dir/stderr.txt")"
fi

# 6. Through an SDL renderer, as where there is a GPU (here OpenGL drawn by
#    the processor, where Mesa has it): the same screens, in both scalings.
export SDL_RENDER_DRIVER=opengl
if start_run renderer --mute; then
  wait_for_screen "${shots[0]}" screen-1 && type_key space
  if wait_for_screen "${shots[1]}" screen-2; then
    xdotool windowsize --sync "$window" 1000 700
    type_key ctrl+F8
    expect_fit "${shots[1]}" fit-screen 1000 700
    type_key space
  fi
  expect_exit 0
fi
unset SDL_RENDER_DRIVER

# 7. No sound device: one line says so, and the run goes on silent.
export SDL_AUDIODRIVER=no-such-driver
if start_run no-sound; then
  wait_for_screen "${shots[0]}" screen-1 && type_key Escape
  expect_exit 0
  lines=$(wc -l <"$run_dir/stderr.txt")
  grep -q '^kartolin-notes: no sound device (.*); the run goes on silent$' "$run_dir/stderr.txt" &&
    [ "$lines" -eq 1 ] || fail "no sound device: not one warning line: $(cat "$run_dir/stderr.txt")"
fi
unset SDL_AUDIODRIVER

# 10. A run-time error: its explanation, which a program started from a
#     menu has no terminal to show, is in the title bar while the program
#     waits at its closing prompt; a key then ends the run with 255.
mkdir -p "$work/no-pictures"
run_pictures=$work/no-pictures
if start_run runtime-error --mute; then
  expect_title "KARTOLIN NOTES - run-time error 53 (file not found): T1.BAX in $work/no-pictures ("
  type_key space
  expect_exit 255
fi
unset run_pictures

# 9. A run recorded and played again: what the person typed (a Shift held
#    long enough to repeat, a key held through the animation, the window's
#    own keys between them), written by --record-keys, played headless
#    with --keys, gives the same log, GIF, WAV and shots, byte for byte.
if start_run record --mute --start-tick 1000 --record-keys keys.txt --log run.log --gif run.gif \
  --wav run.wav --shots shots; then
  if wait_for_screen "${shots[0]}" screen-1; then
    # Shift, a key to the title's gate, held long enough to repeat while
    # the page is drawn.
    xdotool windowfocus --sync "$window" keydown shift
    sleep 1
    xdotool keyup shift
    if wait_for_screen "${shots[1]}" screen-2; then
      type_key ctrl+F5
      type_key alt+Pause
      expect_title paused
      type_key alt+Pause
      expect_title_without paused
      # The first Right starts the grape; its repeats end the closing pause.
      xdotool windowfocus --sync "$window" keydown Right
      sleep 1
      xdotool keyup Right
    fi
  fi
  expect_exit 0
  entries=$(tr ',' '\n' <"$run_dir/keys.txt" | wc -l)
  tr ',' '\n' <"$run_dir/keys.txt" | grep -q ':+LShift$' ||
    fail "--record-keys: no Shift held down in $(cat "$run_dir/keys.txt")"
  repeats=$(tr ',' '\n' <"$run_dir/keys.txt" | grep -c ':+LShift$')
  [ "$repeats" -ge 3 ] || fail "--record-keys: Shift held for a second did not repeat ($repeats)"
  (cd "$run_dir" && "$program" --headless --dir "$pictures" --start-tick 1000 \
    --keys "$(cat keys.txt)" --log replay.log --gif replay.gif --wav replay.wav \
    --shots replay-shots >replay.out 2>&1) || fail "the replay failed: $(cat "$run_dir/replay.out")"
  for kind in log gif wav; do
    cmp -s "$run_dir/run.$kind" "$run_dir/replay.$kind" ||
      fail "the replay of $entries recorded keys gives another $kind"
  done
  diff -r "$run_dir/shots" "$run_dir/replay-shots" >/dev/null ||
    fail "the replay of $entries recorded keys gives other shots"
fi

# 8. The program's work takes its time on the screen: at a thirtieth of the
#    period PC's pace the loads take some ten seconds and the page as many,
#    long enough to photograph the title's "Loading ...." on row 20 and the
#    page with its upper half done and its lower half still to come.
# The pixels of the same region $3 (WxH+X+Y) of the small picture of $1
# (made by difference) and of shot $2 that differ; with $4 set, of
# everything but that region.
region_difference() {
  local small=$1.small.png shot=$2 region=$3 outside=${4:-} w h x y
  IFS='x+' read -r w h x y <<<"$region"
  if [ -n "$outside" ]; then
    local box="rectangle $x,$y $((x + w - 1)),$((y + h - 1))"
    convert "$small" -fill black -draw "$box" "$small.a.png"
    convert "$shot" -fill black -draw "$box" "$small.b.png"
  else
    convert "$small" -crop "$region" +repage "$small.a.png"
    convert "$shot" -crop "$region" +repage "$small.b.png"
  fi
  compare -metric AE -fuzz 10% "$small.a.png" "$small.b.png" null: 2>&1 | cut -d' ' -f1
}

# Photographs the window until `difference` and region_difference for
# screen $1 say what $2 (a shell test of $whole, $inside and $outside)
# asks of region $3; $4 names the pictures.
wait_for_partial_screen() {
  local shot=$1 test=$2 region=$3 name=$4 deadline=$((SECONDS + kScreen)) n=0
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$run_pid" 2>/dev/null; do
    n=$((n + 1))
    import -window "$window" "$run_dir/$name.png" 2>/dev/null
    whole=$(difference "$run_dir/$name.png" "$shot")
    whole=${whole%.*}
    inside=$(region_difference "$run_dir/$name.png" "$shot" "$region")
    outside=$(region_difference "$run_dir/$name.png" "$shot" "$region" outside)
    inside=${inside%.*} outside=${outside%.*}
    if eval "$test" 2>/dev/null; then return 0; fi
    # Past it: the screen is already the finished one.
    [ "$whole" -le "$kMaxDiff" ] 2>/dev/null && break
  done
  fail "$run_dir: no photograph of $n showed $name (last: $whole pixels differ, $inside inside $region, $outside outside)"
  return 1
}

if start_run slow-work --mute --speed 0.03; then
  # The title in place but row 20, which does not yet say "..........OK";
  # then the page's frame, rows 3 to 16 and the pictures beside them done,
  # the rows from 18 on and the last two pictures not yet.
  if wait_for_partial_screen "${shots[0]}" \
    '[ "$outside" -le "$kMaxDiff" ] && [ "$inside" -gt "$kMaxDiff" ]' 720x16+0+304 loading &&
    wait_for_screen "${shots[0]}" loaded; then
    type_key space
    wait_for_partial_screen "${shots[1]}" \
      '[ "$inside" -le "$kMaxDiff" ] && [ "$whole" -gt "$kMaxDiff" ]' 640x272+0+0 page-half-drawn &&
      wait_for_screen "${shots[1]}" page-drawn
  fi
  kill -TERM "$run_pid"
  expect_exit 143
fi

# 9. The settings file: its scale opens the window at that size, and the
#    command line overrides it; --linger, for headless runs, the window
#    says it ignores.
mkdir -p "$XDG_CONFIG_HOME/kartolin-notes"
printf '# the window small and silent\nscale = 1\nmute = yes\n' \
  >"$XDG_CONFIG_HOME/kartolin-notes/kartolin-notes.conf"
for entry in "settings 640x480" "settings-overridden 1280x960 --scale 2 --linger 1"; do
  read -r name want more <<<"$entry"
  # shellcheck disable=SC2086
  if start_run "$name" $more; then
    size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')
    [ "$size" = "$want" ] || fail "$name: the window is $size, not $want"
    # Esc typed while the title loads is what its gate reads.
    type_key Escape
    expect_exit 0
  fi
done
grep -qx 'kartolin-notes: warning: --linger is for headless runs; the window ignores it' \
  "$work/settings-overridden/stderr.txt" || fail "--linger in the window: no warning"
rm "$XDG_CONFIG_HOME/kartolin-notes/kartolin-notes.conf"

# 10. No session bus: nothing is started to make one. D-Bus would start a bus
#     for the display with dbus-launch, from the PATH; a stand-in first on
#     it notes whether anything ran it.
no_bus=$work/no-bus
mkdir -p "$no_bus/bin" "$no_bus/runtime"
printf '#!/bin/sh\ntouch "%s/launched"\nexit 1\n' "$no_bus" >"$no_bus/bin/dbus-launch"
chmod +x "$no_bus/bin/dbus-launch"
if (
  export PATH="$no_bus/bin:$PATH" XDG_RUNTIME_DIR="$no_bus/runtime"
  unset DBUS_SESSION_BUS_ADDRESS
  start_run no-bus --mute || exit 1
  wait_for_screen "${shots[0]}" screen-1 && type_key Escape
  expect_exit 0
  exit "$failures"
); then
  [ ! -e "$no_bus/launched" ] || fail "no session bus: dbus-launch was run to start one"
else
  fail "no session bus: the run failed (see $work/no-bus)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); pictures and output in $work"
  exit 1
fi
echo "PASS"
