#!/usr/bin/env bash
# Runs every fuzzer for a set time, side by side, from the seeds the build
# made and the corpus earlier runs grew; fails on any finding (a crash, a
# sanitizer report, a broken invariant, a hang or a memory blow-up).
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS
# Inputs that fail are kept in BUILD_DIR/fuzz/findings/, each run's log in
# BUILD_DIR/fuzz/logs/.
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
seeds=$build/fuzz/seeds
corpus=$build/fuzz/corpus
findings=$build/fuzz/findings
logs=$build/fuzz/logs
mkdir -p "$findings" "$logs"

fuzzers=(pictures png pcx bsave key_list)
declare -A options=(
  [pictures]="-max_len=65600"  # a BSAVE file holds up to 65535 data bytes
  [bsave]="-max_len=65600"
  [png]="-dict=$seeds/png.dict"
  [pcx]=""
  [key_list]="-dict=$seeds/key_list.dict"
)
declare -A pids

for name in "${fuzzers[@]}"; do
  mkdir -p "$corpus/$name"
  # shellcheck disable=SC2086  # the options are several words
  "$build/bin/kn_fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -rss_limit_mb=2048 -artifact_prefix="$findings/$name-" ${options[$name]} \
    "$corpus/$name" "$seeds/$name" >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
done

status=0
printf '%-10s %10s %8s %8s  %s\n' fuzzer exec/s cov ft result
for name in "${fuzzers[@]}"; do
  if wait "${pids[$name]}"; then
    result=ok
  else
    result="FINDING (see $logs/$name.log)"
    status=1
  fi
  log=$logs/$name.log
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-10s %10s %8s %8s  %s\n' "$name" "${speed:--}" "${cov:--}" "${ft:--}" "$result"
done

if [[ $status -ne 0 ]]; then
  for name in "${fuzzers[@]}"; do
    if grep -qE '^(==[0-9]+==ERROR|SUMMARY|invariant broken|.*Test unit written)' \
      "$logs/$name.log"; then
      echo "---- $name"
      grep -E 'ERROR|SUMMARY|invariant broken|Test unit written|deadly signal|timeout' \
        "$logs/$name.log" | head -n 20
    fi
  done
fi
exit $status
