#!/usr/bin/env bash
# The whole headless run as a process: wall time, CPU time and peak
# resident memory over a few runs, with GNU time, with no outputs, with
# shots, and with every output (shots, GIF, WAV, log); beside them the same
# process that only prints its version, which is the cost of starting it.
#   bench/measure_headless.sh BIN_DIR [RUNS]
set -euo pipefail

bin=$(cd "${1:?usage: measure_headless.sh BIN_DIR [RUNS]}" && pwd)
runs=${2:-10}
program="$bin/kartolin-notes"
[[ -x "$program" ]] || { echo "no $program; build it first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is missing" >&2; exit 1; }

report=$(mktemp)
outputs=$(mktemp -d)
trap 'rm -rf "$report" "$outputs"' EXIT

field() {  # the value of one line of GNU time's -v report
  awk -F': ' -v name="$1" 'index($0, name) { print $NF }' "$report"
}

# Targets: wall time (median) and peak resident memory (largest).
readonly kWallLimitMs=50
readonly kMemoryLimitKb=$((20 * 1024))
# Outputs: the run with shots, and with every output, against the plain run.
readonly kShotsLimitRatio=2
readonly kAllOutputsLimitRatio=3

# One process under GNU time; appends its figures to walls, cpus and rsss.
# Wall and CPU time are taken around GNU time (bash's clock and its
# children's rusage, to the microsecond), so they also hold GNU time's own
# fork and exec, well under a millisecond.
measure() {
  local start end status cpu
  local TIMEFORMAT='%3U %3S'
  rm -rf "${outputs:?}"/*  # each run writes its outputs afresh
  start=$EPOCHREALTIME
  cpu=$({ time /usr/bin/time -v -o "$report" "$program" "$@" >/dev/null; } 2>&1)
  end=$EPOCHREALTIME
  status=$(field "Exit status")
  [[ "$status" == 0 ]] || { echo "$program $* ended with exit status $status" >&2; exit 1; }
  walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }')")
  rsss+=("$(field "Maximum resident set size")")
  cpus+=("$(awk -v t="$cpu" 'BEGIN { split(t, p, " "); printf "%.1f", (p[1] + p[2]) * 1000 }')")
}

summary() {  # min median max of the arguments
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    printf "min %s  median %s  max %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

# measure_runs WHAT ARGUMENT...: RUNS runs, their figures printed under WHAT.
measure_runs() {
  local what=$1
  shift
  walls=() rsss=() cpus=()
  for ((i = 1; i <= runs; i++)); do measure "$@"; done
  echo "$what, $runs runs:"
  echo "  wall time, ms:            $(summary "${walls[@]}")"
  echo "  CPU user+system, ms:      $(summary "${cpus[@]}")"
  echo "  peak resident memory, KB: $(summary "${rsss[@]}")"
}

measure_runs "Process start alone (kartolin-notes --version)" --version
measure_runs "Headless run, instant processor (--headless --speed instant, no outputs)" \
  --headless --speed instant --dir "$bin"
instant_wall=$(median "${walls[@]}")
instant_cpu=$(median "${cpus[@]}")
measure_runs "Headless run at the period PC's pace (kartolin-notes --headless, no outputs)" \
  --headless --dir "$bin"
wall=$(median "${walls[@]}")
cpu=$(median "${cpus[@]}")
rss=$(largest "${rsss[@]}")
measure_runs "Headless run with --shots" --headless --dir "$bin" --shots "$outputs/shots"
shots_wall=$(median "${walls[@]}")
measure_runs "Headless run with --shots --gif --wav --log" --headless --dir "$bin" \
  --shots "$outputs/shots" --gif "$outputs/run.gif" --wav "$outputs/tone.wav" --log "$outputs/run.log"
all_wall=$(median "${walls[@]}")

verdict() { awk -v v="$1" -v l="$2" 'BEGIN { printf "%s (%.0f%% of the limit)", v < l ? "met" : "MISSED", 100 * v / l }'; }
verdict_at_most() { awk -v v="$1" -v l="$2" 'BEGIN { printf "%s (%.0f%% of the limit)", v <= l ? "met" : "MISSED", 100 * v / l }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "Targets:"
echo "  headless run under $kWallLimitMs ms wall (median):     $wall ms, $(verdict "$wall" "$kWallLimitMs")"
echo "  instant run under $kWallLimitMs ms wall (median):      $instant_wall ms, $(verdict "$instant_wall" "$kWallLimitMs")"
period_ratio=$(ratio "$cpu" "$instant_cpu")
echo "  period run at most 2x the instant run's CPU:      $period_ratio x ($cpu ms against $instant_cpu ms), $(verdict_at_most "$period_ratio" 2)"
echo "  headless run under 20 MB peak resident (largest): $rss KB, $(verdict "$rss" "$kMemoryLimitKb")"
shots_ratio=$(ratio "$shots_wall" "$wall")
all_ratio=$(ratio "$all_wall" "$wall")
echo "  --shots at most ${kShotsLimitRatio}x the plain run (medians):  $shots_ratio x ($shots_wall ms), $(verdict "$shots_ratio" "$kShotsLimitRatio")"
echo "  every output at most ${kAllOutputsLimitRatio}x the plain run:      $all_ratio x ($all_wall ms), $(verdict "$all_ratio" "$kAllOutputsLimitRatio")"
