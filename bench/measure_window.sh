#!/usr/bin/env bash
# The window under Xvfb, every row of its cost table beside its target: the
# CPU share at the title's and the page's waits for a key, muted and with a
# sound device; during the grape animation at scale 2, at scale 4 and full
# screen on a 4K screen; the time from the start of the process to its first
# frame on the screen; the peak resident memory. Then the same beside
# DOSBox 0.74, the measuring peer: the time from the start to the title on
# the screen, on a new X server each time and on one already running, in
# alternating rounds with the same probe for both.
#   bench/measure_window.sh BIN_DIR [RENDER_DRIVER...]
# For each RENDER_DRIVER (SDL_RENDER_DRIVER: opengl, software, ...;
# "default" leaves the program to choose; none given: default), a few starts
# that wait for the first frame, then whole runs with keys; the comparison
# with DOSBox is for the first.
#
# Frames are timed by libkn_present_probe.so, preloaded; the title on the
# screen by kn_title_probe, which looks at the X display every millisecond
# for the title's line. CPU time is the sum over the process's threads of
# /proc/PID/task/*/schedstat, wake-ups their voluntary context switches;
# the peak resident memory is GNU time's. The sound device is SDL's dummy
# driver, which plays to nowhere at a real device's pace.
#
# DOSBox runs KEYGATE.COM (bench/keygate.asm, assembled here with nasm): the
# line "KEY GATE" where our title stands, then a wait for a key that polls
# the BIOS, as a program of the time waits; DOSBox's own greeting is kept
# off the screen by a language file of empty messages. Without dosbox or
# nasm the comparison is skipped.
#
# The programs run on one core, the X servers on another, the probe on a
# third: the three least busy over a second before the measurements (on a
# machine shared with other work), unless KN_BENCH_CORES="PROGRAM X PROBE"
# says which (KN_BENCH_CORES=none: not pinned).
set -euo pipefail

bin=$(cd "${1:?usage: measure_window.sh BIN_DIR [RENDER_DRIVER...]}" && pwd)
shift
drivers=("$@")
[[ ${#drivers[@]} -gt 0 ]] || drivers=(default)
program="$bin/kartolin-notes"
probe="$bin/libkn_present_probe.so"
title_probe="$bin/kn_title_probe"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Seconds the script waits in each phase.
readonly kSettle=1.5           # after a screen appears (and the sound device has closed)
readonly kKeyWaitSample=4      # CPU sample at a key wait
readonly kAnimationSample=1.8  # the fall, landing and roll take 37 ticks, about 2.0 s
readonly kTimeout=15           # for the first frame, the window, the end of the run
readonly kBetweenStarts=0.3    # for the X server to be done with the last window
readonly kFirstFrameRuns=5     # starts that only wait for the first frame
readonly kScreen=1920x1080     # the usual screen, where the window opens at scale 2
readonly kScreen4k=3840x2160
# The targets.
readonly kKeyWaitLimit=0.05        # per cent of one core
readonly kAnimationLimit=1         # at scale 2
readonly kLargeAnimationLimit=1.5  # at scale 4 and full screen on 4K
readonly kFirstFrameLimitMs=100
readonly kPeakMemoryLimitMiB=35
readonly kTitleNewServerLimitMs=30  # process start to the title, a new X server each start
readonly kTitleRunningLimitMs=25    # the same on an X server already running
readonly kTitlePeerLimit=0.8        # either, against DOSBox's
# Starts of each program, in alternating rounds.
readonly kNewServerRounds=9
readonly kRunningServerRounds=11

for tool in Xvfb xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (make bench installs it)" >&2; exit 1; }
done
for file in "$program" "$probe" "$title_probe"; do
  [[ -e "$file" ]] || { echo "no $file; build it first" >&2; exit 1; }
done

# The three cores that were idle the longest over a second, most idle first.
idlest_cores() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste -d' ' <(echo "$before") <(echo "$after") | awk '{
    n = NF / 2; total = 0; idle = ($(n + 5) + $(n + 6)) - ($5 + $6)
    for (i = 2; i <= n; i++) total += $(n + i) - $i
    printf "%s %.6f\n", substr($1, 4), (total > 0 ? idle / total : 0) }' |
    sort -k2,2gr | head -3 | awk '{ printf "%s%s", sep, $1; sep = " " }'
}

cores=${KN_BENCH_CORES:-}
if [[ -z "$cores" ]]; then
  cores=none
  if (($(nproc) >= 3)); then cores=$(idlest_cores); fi
fi
core_program="" core_x="" core_probe=""
[[ "$cores" == none ]] || read -r core_program core_x core_probe <<<"$cores"
on_core() {  # on_core CORE COMMAND...: the command pinned to CORE, when pinning
  local core=$1
  shift
  if [[ -n "$core" ]]; then exec taskset -c "$core" "$@"; else exec "$@"; fi
}

work=$(mktemp -d)
xvfb_pids=()
time_pid=""
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]]; then kill "$program_pid" 2>/dev/null || true; fi
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a private Xvfb of screen size $1 on the X server's core; sets
# xvfb_display and xvfb_pid.
start_xvfb() {
  local size=$1 file
  file=$(mktemp -p "$work" display.XXXXXX)
  (on_core "$core_x" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$file" \
    >/dev/null 2>&1) &
  xvfb_pid=$!
  xvfb_pids+=("$xvfb_pid")
  for ((i = 0; i < kTimeout * 100; i++)); do
    [[ -s "$file" ]] && break
    sleep 0.01
  done
  [[ -s "$file" ]] || { echo "Xvfb did not start" >&2; exit 1; }
  xvfb_display=":$(head -1 "$file")"
}
stop_xvfb() {  # $1: its pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
start_xvfb "$kScreen"
display_screen=$xvfb_display
start_xvfb "$kScreen4k"
display_4k=$xvfb_display

# CPU nanoseconds of the program so far, over all its threads.
cpu_now() {
  local task ns rest total=0
  for task in /proc/"$program_pid"/task/*; do
    read -r ns rest <"$task/schedstat" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}

# The program's wake-ups so far: its threads' voluntary context switches.
wakeups_now() {
  local task total=0 name value
  for task in /proc/"$program_pid"/task/*; do
    while read -r name value; do
      [[ "$name" == voluntary_ctxt_switches: ]] && total=$((total + value))
    done <"$task/status" 2>/dev/null || continue
  done
  echo "$total"
}

# The CPU share over `seconds`, in per cent of one core, and the wake-ups a
# second: sets share and wakeups.
sample() {
  local seconds=$1 start end before after woken_before woken_after
  before=$(cpu_now)
  woken_before=$(wakeups_now)
  start=$EPOCHREALTIME
  sleep "$seconds"
  after=$(cpu_now)
  woken_after=$(wakeups_now)
  end=$EPOCHREALTIME
  share=$(awk -v c=$((after - before)) -v s="$start" -v e="$end" \
    'BEGIN { printf "%.3f", c / 1e7 / (e - s) }')
  wakeups=$(awk -v w=$((woken_after - woken_before)) -v s="$start" -v e="$end" \
    'BEGIN { printf "%.0f", w / (e - s) }')
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
range() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'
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

press() {
  DISPLAY=$display xdotool windowfocus --sync "$window" key "$1"
}

# The figures, to be listed at the end: what, figure, limit, unit.
rows=()
row() { rows+=("$1|$2|$3|$4"); }

# The program that GNU time (time_pid) runs: sets program_pid; false when
# none came within kTimeout.
find_program_pid() {
  program_pid=""
  for ((i = 0; i < kTimeout * 100; i++)); do
    program_pid=$(pgrep -P "$time_pid" 2>/dev/null | head -1) || true
    [[ -n "$program_pid" ]] && return 0
    sleep 0.01
  done
  return 1
}

# Starts the program on display $1 with render driver $2, sound $3 (mute or
# audio) and further arguments; waits for its first frame and its window.
# Sets first_frame_ms, program_pid, time_pid, window, display.
start_program() {
  display=$1
  local driver=$2 sound=$3
  shift 3
  : >"$work/presents"
  rm -f "$work/time"
  local env=(DISPLAY="$display" KN_PRESENT_LOG="$work/presents" LD_PRELOAD="$probe"
    SDL_AUDIODRIVER=dummy)
  [[ "$driver" == default ]] || env+=(SDL_RENDER_DRIVER="$driver")
  local args=(--dir "$bin" "$@")
  [[ "$sound" == mute ]] && args+=(--mute)
  # In a folder of its own: whatever the run writes there goes with it.
  local start=$EPOCHREALTIME
  (cd "$work" && on_core "$core_program" env "${env[@]}" /usr/bin/time -f %M -o "$work/time" \
    "$program" "${args[@]}" >"$work/output" 2>&1) &
  time_pid=$!
  find_program_pid || true
  wait_for presented_or_ended || true
  if [[ ! -s "$work/presents" ]]; then
    echo "  no frame presented (the program ended, or $kTimeout s passed); it said:"
    sed 's/^/    /' "$work/output"
    stop_program
    return 1
  fi
  first_frame_ms=$(awk -v f="$(head -1 "$work/presents")" -v s="$start" \
    'BEGIN { printf "%.1f", (f / 1e9 - s) * 1000 }')
  window=$(DISPLAY=$display timeout "$kTimeout" xdotool search --sync --pid "$program_pid" \
    --name "KARTOLIN NOTES" | head -1) || true
  [[ -n "$window" ]] || { echo "  no window named KARTOLIN NOTES"; stop_program; return 1; }
}

stop_program() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  wait "$time_pid" 2>/dev/null || true
  program_pid=""
}

# Waits for the run to end by itself; sets peak_mib from GNU time. Prints
# what the program said, unless $1 is "quiet".
finish_program() {
  if ! wait_for eval '! running'; then
    echo "  the run did not end within $kTimeout s; stopped"
    stop_program
  fi
  wait "$time_pid" 2>/dev/null || true
  program_pid=""
  peak_mib=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/time" 2>/dev/null || echo "?")
  [[ "${1:-}" == quiet ]] || grep -v '^$' "$work/output" | sed 's/^/  program: /' || true
}

# A whole run on display $1 with driver $2 and sound $3 (+ arguments): the
# two waits for a key, then the animation; prints and notes its figures,
# named by $4.
whole_run() {
  local name=$4 title title_wakeups page animation frames_before
  start_program "$1" "$2" "$3" "${@:5}" || return 1
  sleep "$kSettle"
  sample "$kKeyWaitSample"
  title=$share title_wakeups=$wakeups
  press space
  sleep "$kSettle"
  sample "$kKeyWaitSample"
  page=$share
  frames_before=$(wc -l <"$work/presents")
  press space
  sample "$kAnimationSample"
  animation=$share
  local frames=$(($(wc -l <"$work/presents") - frames_before))
  finish_program
  echo "  $name: title's key wait $title % ($title_wakeups wake-ups a second), page's $page %, animation $animation % ($frames frames in $kAnimationSample s), peak memory $peak_mib MiB"
  key_wait_title=$title key_wait_page=$page animation_share=$animation
  key_wait_wakeups=$title_wakeups
}

verdict() {  # figure limit: "met" or "MISSED by N %"
  awk -v v="$1" -v l="$2" 'BEGIN {
    if (v + 0 <= l + 0) printf "met"; else printf "MISSED by %.0f%%", (v / l - 1) * 100 }'
}

ratio() {  # ours theirs: ours / theirs, 0 for nothing of ours
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a + 0 == 0) printf "0"; else if (b + 0 == 0) printf "-"; else printf "%.2f", a / b }'
}

measure() {
  local driver=$1 firsts=()
  rows=()
  echo "Window under Xvfb, SDL render driver: $driver"
  for ((run = 1; run <= kFirstFrameRuns; run++)); do
    start_program "$display_screen" "$driver" audio || return 1
    firsts+=("$first_frame_ms")
    stop_program
    sleep "$kBetweenStarts"
  done
  local first
  first=$(median "${firsts[@]}")
  echo "  process start to first frame, ms, $kFirstFrameRuns starts: median $first ($(range "${firsts[@]}"))"

  whole_run "$display_screen" "$driver" mute "muted, scale 2" || return 1
  local muted_title=$key_wait_title muted_page=$key_wait_page scale2=$animation_share
  local peak2=$peak_mib
  whole_run "$display_screen" "$driver" audio "with a sound device, scale 2" || return 1
  local audio_title=$key_wait_title audio_page=$key_wait_page
  ours_key_wait=$audio_title ours_wakeups=$key_wait_wakeups
  whole_run "$display_4k" "$driver" mute "scale 4 on a 4K screen" --scale 4 || return 1
  local scale4=$animation_share
  whole_run "$display_4k" "$driver" mute "full screen on a 4K screen" --fullscreen || return 1
  local full4k=$animation_share peak4k=$peak_mib
  ours_scale2=$scale2 ours_full4k=$full4k ours_peak2=$peak2 ours_peak4k=$peak4k

  local worst_muted worst_audio
  worst_muted=$(printf '%s\n' "$muted_title" "$muted_page" | sort -g | tail -1)
  worst_audio=$(printf '%s\n' "$audio_title" "$audio_page" | sort -g | tail -1)
  row "CPU at a key wait, muted (title / page)" "$muted_title / $muted_page %" \
    "$kKeyWaitLimit %" "$(verdict "$worst_muted" "$kKeyWaitLimit")"
  row "CPU at a key wait, with a sound device" "$audio_title / $audio_page %" \
    "$kKeyWaitLimit %" "$(verdict "$worst_audio" "$kKeyWaitLimit")"
  row "CPU during the animation, scale 2" "$scale2 %" "$kAnimationLimit %" \
    "$(verdict "$scale2" "$kAnimationLimit")"
  row "CPU during the animation, scale 4" "$scale4 %" "$kLargeAnimationLimit %" \
    "$(verdict "$scale4" "$kLargeAnimationLimit")"
  row "CPU during the animation, 4K full screen" "$full4k %" "$kLargeAnimationLimit %" \
    "$(verdict "$full4k" "$kLargeAnimationLimit")"
  row "first frame after the start (median)" "$first ms" "$kFirstFrameLimitMs ms" \
    "$(verdict "$first" "$kFirstFrameLimitMs")"
  row "peak resident memory, scale 2" "$peak2 MiB" "$kPeakMemoryLimitMiB MiB" \
    "$(verdict "$peak2" "$kPeakMemoryLimitMiB")"
  row "peak resident memory, 4K full screen" "$peak4k MiB" "$kPeakMemoryLimitMiB MiB" \
    "$(verdict "$peak4k" "$kPeakMemoryLimitMiB")"
  echo "  the window's targets:"
  local entry what figure limit result
  for entry in "${rows[@]}"; do
    IFS='|' read -r what figure limit result <<<"$entry"
    printf '    %-44s %16s   target %-9s %s\n' "$what" "$figure" "$limit" "$result"
  done
}


# ---- DOSBox beside ours ----

dos="$work/dos"
dosbox_home="$work/dosbox-home"  # DOSBox and its libraries write there, not in the person's home

# Assembles KEYGATE.COM and the language file; false when dosbox or nasm is missing.
prepare_dosbox() {
  local tool
  for tool in dosbox nasm; do
    if ! command -v "$tool" >/dev/null; then
      echo "DOSBox beside ours: skipped, $tool is missing (make bench installs it)"
      return 1
    fi
  done
  mkdir -p "$dos" "$dosbox_home"
  nasm -f bin -o "$dos/KEYGATE.COM" "$here/keygate.asm"
  # The shell's greeting, empty: the screen holds nothing where the title
  # goes until the program writes it.
  printf ':SHELL_STARTUP_BEGIN\n.\n:SHELL_STARTUP_END\n.\n' >"$dos/quiet.lng"
}

# Writes a DOSBox configuration to $1: full screen ($2: window or full) on
# the whole desktop, each pixel doubled as at our scale 2, cycles $3 (auto
# or max), and KEYGATE.COM run at once, DOSBox ending with it.
dosbox_config() {
  local file=$1 fullscreen=false
  [[ "$2" == full ]] && fullscreen=true
  cat >"$file" <<CONFIG
[sdl]
fullscreen=$fullscreen
fullresolution=desktop
[dosbox]
language=$dos/quiet.lng
[render]
scaler=normal2x forced
[cpu]
cycles=$3
[autoexec]
@echo off
mount c $dos
c:
KEYGATE.COM
exit
CONFIG
}

dosbox_env=(HOME="$dosbox_home" SDL_AUDIODRIVER=dummy)

# DOSBox on display $1 with configuration $2, as start_program starts ours:
# sets program_pid, time_pid, window, display.
start_dosbox() {
  display=$1
  rm -f "$work/time"
  (cd "$dos" && on_core "$core_program" env DISPLAY="$display" "${dosbox_env[@]}" \
    /usr/bin/time -f %M -o "$work/time" dosbox -conf "$2" >"$work/output" 2>&1) &
  time_pid=$!
  if ! find_program_pid; then
    echo "  DOSBox did not start; it said:"
    sed 's/^/    /' "$work/output"
    return 1
  fi
  window=$(DISPLAY=$display timeout "$kTimeout" xdotool search --sync --onlyvisible \
    --pid "$program_pid" --name DOSBox | head -1) || true
  if [[ -z "$window" ]]; then
    echo "  no DOSBox window; it said:"
    sed 's/^/    /' "$work/output"
    stop_program
    return 1
  fi
}

# DOSBox at its key gate on display $1, configuration $2: the CPU share and
# wake-ups over a key wait's sample, the CPU share over an animation's, and
# the peak memory once a key has ended it. Sets dosbox_share,
# dosbox_wakeups, dosbox_static, peak_mib.
dosbox_run() {
  start_dosbox "$1" "$2" || return 1
  sleep "$kSettle"
  sample "$kKeyWaitSample"
  dosbox_share=$share dosbox_wakeups=$wakeups
  sample "$kAnimationSample"
  dosbox_static=$share
  press space
  finish_program quiet  # its greeting and its search for MIDI devices
}

# kn_title_probe on display $1 with the variables before "--" added to the
# environment (the probe's own: no further program is timed), for the
# program after it; prints the milliseconds to the title.
probe_title() {
  local display=$1 settings=() figures
  shift
  while [[ "$1" != -- ]]; do
    settings+=("$1")
    shift
  done
  shift
  figures=$(cd "$work" && on_core "$core_probe" env DISPLAY="$display" "${settings[@]}" \
    "$title_probe" ${core_program:+--cpu "$core_program"} --output "$work/probe-output" \
    -- "$@") || {
    echo "  the probe saw no title; the program said:" >&2
    sed 's/^/    /' "$work/probe-output" >&2
    return 1
  }
  echo "${figures%% *}"
}

probe_ours() {  # on display $1
  probe_title "$1" SDL_AUDIODRIVER=dummy -- "$program" --dir "$bin"
}
probe_dosbox() {  # on display $1
  probe_title "$1" "${dosbox_env[@]}" -- dosbox -conf "$dos/window-auto.conf"
}

# Alternating rounds of ours and DOSBox's start to the title: $1 rounds,
# each on a new X server when $2 is "new". Sets ours_titles and
# dosbox_titles (lists of milliseconds).
title_rounds() {
  local rounds=$1 where=$2 display=$display_screen round figure who
  ours_titles=() dosbox_titles=()
  for ((round = 1; round <= rounds; round++)); do
    for who in ours dosbox; do
      if [[ "$where" == new ]]; then
        start_xvfb "$kScreen"
        display=$xvfb_display
      fi
      figure=$(probe_"$who" "$display") || figure=""
      [[ "$where" == new ]] && stop_xvfb "$xvfb_pid"
      [[ -n "$figure" ]] || return 1
      if [[ "$who" == ours ]]; then ours_titles+=("$figure"); else dosbox_titles+=("$figure"); fi
    done
  done
}

compare_with_dosbox() {
  prepare_dosbox || return 0
  echo "DOSBox beside ours ($(dosbox -version 2>/dev/null | grep -o 'version [0-9.-]*' | head -1 || echo dosbox), KEYGATE.COM, cycles=auto)"
  dosbox_config "$dos/window-auto.conf" window auto
  dosbox_config "$dos/window-max.conf" window max
  dosbox_config "$dos/full-auto.conf" full auto

  dosbox_run "$display_screen" "$dos/window-auto.conf" || return 1
  local key_wait=$dosbox_share key_wait_wakeups=$dosbox_wakeups static2=$dosbox_static
  local peak2=$peak_mib
  echo "  windowed, each pixel doubled: key wait $key_wait % ($key_wait_wakeups wake-ups a second), static page $static2 %, peak memory $peak2 MiB"
  dosbox_run "$display_screen" "$dos/window-max.conf" || return 1
  local key_wait_max=$dosbox_share
  echo "  the same with cycles=max: key wait $key_wait_max %"
  dosbox_run "$display_4k" "$dos/full-auto.conf" || return 1
  local static4k=$dosbox_static peak4k=$peak_mib
  echo "  full screen on a 4K screen: static page $static4k %, peak memory $peak4k MiB"

  title_rounds "$kNewServerRounds" new || return 1
  local ours_new dosbox_new
  ours_new=$(median "${ours_titles[@]}") dosbox_new=$(median "${dosbox_titles[@]}")
  echo "  process start to the title, a new X server each start, ms, $kNewServerRounds alternating rounds: ours $ours_new ($(range "${ours_titles[@]}")), DOSBox $dosbox_new ($(range "${dosbox_titles[@]}"))"
  local ours_new_range dosbox_new_range
  ours_new_range=$(range "${ours_titles[@]}") dosbox_new_range=$(range "${dosbox_titles[@]}")
  title_rounds "$kRunningServerRounds" running || return 1
  local ours_running dosbox_running
  ours_running=$(median "${ours_titles[@]}") dosbox_running=$(median "${dosbox_titles[@]}")
  local ours_running_range dosbox_running_range
  ours_running_range=$(range "${ours_titles[@]}") dosbox_running_range=$(range "${dosbox_titles[@]}")
  echo "  the same on an X server already running, $kRunningServerRounds alternating rounds: ours $ours_running ($(range "${ours_titles[@]}")), DOSBox $dosbox_running ($(range "${dosbox_titles[@]}"))"

  local new_ratio running_ratio
  new_ratio=$(ratio "$ours_new" "$dosbox_new")
  running_ratio=$(ratio "$ours_running" "$dosbox_running")
  echo "  ours beside DOSBox:"
  printf '    %-58s %17s %26s %9s\n' "" ours DOSBox "ours/DOSBox"
  printf '    %-58s %17s %26s %9s\n' "processor at the title's key wait" "$ours_key_wait %" \
    "$key_wait % (max $key_wait_max %)" "$(ratio "$ours_key_wait" "$key_wait")"
  printf '    %-58s %17s %26s %9s\n' "wake-ups a second at the key wait" "$ours_wakeups" \
    "$key_wait_wakeups" "$(ratio "$ours_wakeups" "$key_wait_wakeups")"
  printf '    %-58s %17s %26s %9s\n' \
    "processor in the animation, scale 2 / 4K full (DOSBox: static)" \
    "$ours_scale2 / $ours_full4k %" "$static2 / $static4k %" \
    "$(ratio "$ours_scale2" "$static2") / $(ratio "$ours_full4k" "$static4k")"
  printf '    %-58s %17s %26s %9s\n' "peak memory, scale 2 / 4K full screen, MiB" \
    "$ours_peak2 / $ours_peak4k" "$peak2 / $peak4k" \
    "$(ratio "$ours_peak2" "$peak2") / $(ratio "$ours_peak4k" "$peak4k")"
  printf '    %-58s %17s %26s %9s\n' "process start to the title, new X server each run, ms" \
    "$ours_new ($ours_new_range)" "$dosbox_new ($dosbox_new_range)" "$new_ratio"
  printf '    %-58s %17s %26s %9s\n' "the same on an X server already running, ms" \
    "$ours_running ($ours_running_range)" "$dosbox_running ($dosbox_running_range)" \
    "$running_ratio"
  echo "  the start's targets:"
  printf '    %-44s %16s   target %-9s %s\n' "title, new X server each run (median)" "$ours_new ms" \
    "$kTitleNewServerLimitMs ms" "$(verdict "$ours_new" "$kTitleNewServerLimitMs")"
  printf '    %-44s %16s   target %-9s %s\n' "the same against DOSBox" "${new_ratio}x" \
    "${kTitlePeerLimit}x" "$(verdict "$new_ratio" "$kTitlePeerLimit")"
  printf '    %-44s %16s   target %-9s %s\n' "title, X server already running (median)" \
    "$ours_running ms" "$kTitleRunningLimitMs ms" "$(verdict "$ours_running" "$kTitleRunningLimitMs")"
  printf '    %-44s %16s   target %-9s %s\n' "the same against DOSBox" "${running_ratio}x" \
    "${kTitlePeerLimit}x" "$(verdict "$running_ratio" "$kTitlePeerLimit")"
}

echo "Cores: ${cores/none/not pinned} (program, X server, probe); load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((d = 0; d < ${#drivers[@]}; d++)); do
  measure "${drivers[d]}" || continue
  if ((d == 0)); then compare_with_dosbox || echo "  the comparison with DOSBox stopped"; fi
done
