#!/usr/bin/env bash
# The window under Xvfb: the time from the start of the process to its
# first presented frame, and its CPU share at the title's key wait, at the
# page's key wait and during the animation. Frames are timed by
# libkn_present_probe.so, preloaded; CPU time is the sum over the
# process's threads of /proc/PID/task/*/schedstat. Sound goes to SDL's
# dummy audio driver, so no sound device is needed.
#   bench/measure_window.sh BIN_DIR [RENDER_DRIVER...]
# For each RENDER_DRIVER (SDL_RENDER_DRIVER: opengl, software, ...;
# "default" leaves SDL to choose; none given: default and software), a few
# starts that wait for the first frame, then one whole run with keys.
set -euo pipefail

bin=$(cd "${1:?usage: measure_window.sh BIN_DIR [RENDER_DRIVER...]}" && pwd)
shift
drivers=("$@")
[[ ${#drivers[@]} -gt 0 ]] || drivers=(default software)
program="$bin/kartolin-notes"
probe="$bin/libkn_present_probe.so"

# Seconds the script waits in each phase.
readonly kSettle=1         # after a screen appears, before measuring
readonly kKeyWaitSample=3  # CPU sample at a key wait
readonly kAnimationSample=1.8  # the fall, landing and roll take 37 ticks, about 2.0 s
readonly kTimeout=15       # for the first frame, the window, the end of the run
readonly kFirstFrameRuns=5  # starts that only wait for the first frame
# The window's targets, in per cent of one core.
readonly kKeyWaitLimit=2
readonly kAnimationLimit=10

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (make bench installs it)" >&2; exit 1; }
done
for file in "$program" "$probe"; do
  [[ -e "$file" ]] || { echo "no $file; build it first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for ((i = 0; i < kTimeout * 100; i++)); do
  [[ -s "$work/display" ]] && break
  sleep 0.01
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY

declare -A cpu_by_group

# CPU nanoseconds of the program so far: into cpu_total, and per thread
# group (main, llvmpipe, audio, other) into cpu_by_group.
cpu_total=0
cpu_now() {
  local task comm ns rest group
  cpu_total=0
  cpu_by_group=()
  for task in /proc/"$program_pid"/task/*; do
    read -r comm <"$task/comm" 2>/dev/null || continue
    read -r ns rest <"$task/schedstat" 2>/dev/null || continue
    case "$comm" in
      llvmpipe*) group=llvmpipe ;;  # Mesa's software GL, where there is no GPU
      SDLAudio*) group=audio ;;
      *) [[ "$task" == */"$program_pid" ]] && group=main || group=other ;;
    esac
    cpu_by_group[$group]=$((${cpu_by_group[$group]:-0} + ns))
    cpu_total=$((cpu_total + ns))
  done
}

# Samples the CPU share over `seconds`; prints it with the split by group.
cpu_share() {
  local seconds=$1 start end start_total key parts=""
  declare -A before
  cpu_now
  start=$EPOCHREALTIME
  start_total=$cpu_total
  for key in "${!cpu_by_group[@]}"; do before[$key]=${cpu_by_group[$key]}; done
  sleep "$seconds"
  cpu_now
  end=$EPOCHREALTIME
  for key in main llvmpipe audio other; do
    [[ -n "${cpu_by_group[$key]:-}" ]] || continue
    parts+=$(awk -v k="$key" -v c=$((cpu_by_group[$key] - ${before[$key]:-0})) -v s="$start" \
      -v e="$end" 'BEGIN { printf "%s %.2f%%, ", k, c / 1e7 / (e - s) }')
  done
  awk -v c=$((cpu_total - start_total)) -v s="$start" -v e="$end" -v parts="${parts%, }" \
    'BEGIN { printf "%.2f%% of one core (%s)", c / 1e7 / (e - s), parts }'
}

frames() { wc -l <"$work/presents"; }

summary() {  # min median max of the arguments
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    printf "min %s  median %s  max %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

# "met" or "MISSED" for a share ("1.23% of one core ...") against a limit in per cent.
verdict() {
  awk -v v="${1%%%*}" -v l="$2" 'BEGIN { printf "%s under %s%%", v < l ? "met" : "MISSED", l }'
}

wait_for() {  # a command to succeed, up to kTimeout seconds
  for ((i = 0; i < kTimeout * 100; i++)); do
    "$@" && return 0
    sleep 0.01
  done
  return 1
}

running() { [[ -e "/proc/$program_pid/stat" ]]; }
presented_or_ended() { [[ -s "$work/presents" ]] || ! running; }

press_space() {
  xdotool windowfocus --sync "$window"
  xdotool key space
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# Starts the program in a window with the given render driver and waits for
# its first frame; sets first_frame_ms. Fails, saying why, when none comes.
start_program() {
  local driver=$1
  : >"$work/presents"
  local env=(KN_PRESENT_LOG="$work/presents" LD_PRELOAD="$probe" SDL_AUDIODRIVER=dummy)
  [[ "$driver" == default ]] || env+=(SDL_RENDER_DRIVER="$driver")
  # A software renderer presents through the window surface, not through GL.
  [[ "$driver" == software ]] && env+=(SDL_FRAMEBUFFER_ACCELERATION=0)
  # In a folder of its own: whatever the run writes there (a screenshot, the
  # GIF of a run that found no display) goes with it.
  local start=$EPOCHREALTIME
  (cd "$work" && exec env "${env[@]}" "$program" --dir "$bin" >"$work/output" 2>&1) &
  program_pid=$!
  wait_for presented_or_ended || true
  if [[ ! -s "$work/presents" ]]; then
    echo "  no frame presented (the program ended, or $kTimeout s passed); it said:"
    sed 's/^/    /' "$work/output"
    stop_program
    return 1
  fi
  first_frame_ms=$(awk -v f="$(head -1 "$work/presents")" -v s="$start" \
    'BEGIN { printf "%.1f", (f / 1e9 - s) * 1000 }')
}

measure() {
  local driver=$1 firsts=()
  echo "Window under Xvfb, SDL render driver: $driver"
  for ((run = 1; run <= kFirstFrameRuns; run++)); do
    start_program "$driver" || return 1
    firsts+=("$first_frame_ms")
    stop_program
  done
  echo "  process start to first presented frame, ms, $kFirstFrameRuns starts: $(summary "${firsts[@]}")"

  start_program "$driver" || return 1
  window=$(timeout "$kTimeout" xdotool search --sync --name "KARTOLIN NOTES" | head -1) || true
  if [[ -z "$window" ]]; then
    echo "  frames were presented, but no window named KARTOLIN NOTES was found"
    stop_program
    return 1
  fi

  local title page animation before_frames
  sleep "$kSettle"
  title=$(cpu_share "$kKeyWaitSample")
  echo "  CPU at the title's key wait:  $title, $(verdict "$title" "$kKeyWaitLimit")"
  press_space
  sleep "$kSettle"
  page=$(cpu_share "$kKeyWaitSample")
  echo "  CPU at the page's key wait:   $page, $(verdict "$page" "$kKeyWaitLimit")"
  before_frames=$(frames)
  press_space
  animation=$(cpu_share "$kAnimationSample")
  echo "  CPU during the animation:     $animation, $(verdict "$animation" "$kAnimationLimit")"
  echo "  frames presented in those $kAnimationSample s: $(($(frames) - before_frames))"

  local code=0
  if wait_for eval '! running'; then
    wait "$program_pid" || code=$?
    echo "  the run ended by itself, exit code $code"
  else
    echo "  the run did not end within $kTimeout s; stopped"
    stop_program
  fi
  program_pid=""
  grep -v '^$' "$work/output" | sed 's/^/  program: /' || true
}

for driver in "${drivers[@]}"; do measure "$driver" || true; done
