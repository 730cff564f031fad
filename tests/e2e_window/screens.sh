# What the window tests share: failures counted, a photograph of the
# window compared with a headless shot, the wait for a screen, the wait for
# the run's end. Sourced; the test defines photograph PICTURE (the window's
# pixels as a PNG), kScreen, kMaxDiff, kExit, run_pid and run_dir, and may
# define after_exit, a check of its own once the run has ended.

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The number of pixels of window picture $1 that differ from shot $2: the
# 4:3 picture cut out of the window as the program places it, and brought
# to the shot's size by taking every pixel's middle.
difference() {
  local picture=$1 shot=$2 size w h fw fh k pw ph
  size=$(identify -format '%w %h' "$picture" 2>/dev/null) || { echo 999999; return; }
  read -r w h <<<"$size"
  read -r fw fh <<<"$(identify -format '%w %h' "$shot")"
  k=$((w / 640 < h / 480 ? w / 640 : h / 480))
  [ "$k" -ge 1 ] || { echo 999999; return; }
  pw=$((640 * k)) ph=$((480 * k))
  convert "$picture" -crop "${pw}x${ph}+$(((w - pw) / 2))+$(((h - ph) / 2))" +repage \
    -sample "${fw}x${fh}!" "$picture.small.png"
  compare -metric AE -fuzz 10% "$picture.small.png" "$shot" null: 2>&1 | cut -d' ' -f1
}

# Waits until the window shows the screen of shot $1; $2 names the picture.
# With $3 set, the screen is a wait with a time limit, which a slow machine
# may see run out before the window is photographed: the run may end.
wait_for_screen() {
  local shot=$1 name=$2 may_end=${3:-} deadline=$((SECONDS + kScreen)) diff=
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$run_pid" 2>/dev/null; then
      [ -n "$may_end" ] && return 1
      fail "$run_dir: the run ended while waiting for $(basename "$shot")"
      return 1
    fi
    photograph "$run_dir/$name.png"
    diff=$(difference "$run_dir/$name.png" "$shot")
    if [ "${diff%.*}" -le "$kMaxDiff" ] 2>/dev/null; then return 0; fi
    sleep 0.3
  done
  fail "$run_dir: the window did not show $(basename "$shot") within $kScreen s ($diff pixels differ, see $name.png)"
  return 1
}

# Waits for the run to end; checks its exit code against $1.
expect_exit() {
  local want=$1 deadline=$((SECONDS + kExit)) code
  while kill -0 "$run_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  if kill -0 "$run_pid" 2>/dev/null; then
    fail "$run_dir: the run did not end within $kExit s"
    kill -9 "$run_pid" 2>/dev/null
  fi
  wait "$run_pid"
  code=$?
  run_pid=
  [ "$code" -eq "$want" ] || fail "$run_dir: exit code $code, expected $want"
  if declare -F after_exit >/dev/null; then after_exit; fi
}
