#!/bin/bash
# Golden runs: the headless program on a table of cases, every output it
# writes (shots by their pixels, the log, the WAV, the GIF) and its exit
# code reduced to SHA-256 sums and compared with expected.txt. Any change
# to what a run shows, logs or sounds shows up here as a changed line.
#
#   golden_runs.sh PROGRAM PICTURE_DIR WORK_DIR [--update]
#
# --update writes the sums of this build into expected.txt instead.
set -u

program=$1
pictures=$2
work=$3
update=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/expected.txt

for tool in convert sha256sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (make test installs it)"
    exit 77
  fi
done

# name | how the picture folder differs | options
# The instant processor (the work between waits takes no time), then the
# period PC's pace, the default.
cases=(
  "full||--speed instant --shots %OUT%/shots --log %OUT%/run.log --wav %OUT%/tone.wav --gif %OUT%/run.gif"
  "esc||--speed instant --keys Esc --shots %OUT%/shots --log %OUT%/run.log --gif %OUT%/run.gif"
  "letters||--speed instant --keys A,B --shots %OUT%/shots --log %OUT%/run.log"
  "keys-run-out||--speed instant --keys Space --shots %OUT%/shots --log %OUT%/run.log"
  "timed-keys||--speed instant --keys Space,Space,@45:Enter --shots %OUT%/shots --log %OUT%/run.log --wav %OUT%/tone.wav"
  "midnight||--speed instant --start-tick 1573015 --shots %OUT%/shots --log %OUT%/run.log --wav %OUT%/tone.wav --gif %OUT%/run.gif"
  "title-picture-missing|rm T1.BAX|--speed instant --shots %OUT%/shots --log %OUT%/run.log --gif %OUT%/run.gif"
  "late-picture-missing|rm OWORD.BAX|--speed instant --shots %OUT%/shots --log %OUT%/run.log --gif %OUT%/run.gif"
  "picture-damaged|truncate -s 100 T2.BAX|--speed instant --shots %OUT%/shots --log %OUT%/run.log"
  "picture-off-page|cp T2.BAX GRAPE.BAX|--speed instant --shots %OUT%/shots --log %OUT%/run.log"
  "period-full||--shots %OUT%/shots --log %OUT%/run.log --wav %OUT%/tone.wav --gif %OUT%/run.gif"
  "period-keys-in-the-work||--keys @2:A,Esc,@7:B,@9:C --shots %OUT%/shots --log %OUT%/run.log --gif %OUT%/run.gif"
  "period-esc-while-loading||--keys @2:Esc,Space --log %OUT%/run.log --gif %OUT%/run.gif"
  "period-twice-as-fast||--speed 2 --shots %OUT%/shots --log %OUT%/run.log --wav %OUT%/tone.wav"
  "period-late-picture-missing|rm OWORD.BAX|--shots %OUT%/shots --log %OUT%/run.log --gif %OUT%/run.gif"
)

rm -rf "$work"
mkdir -p "$work"
actual=$work/actual.txt
: >"$actual"

for entry in "${cases[@]}"; do
  IFS='|' read -r name change options <<<"$entry"
  dir=$work/$name
  mkdir -p "$dir/pictures" "$dir/out"
  cp "$pictures"/*.BAX "$dir/pictures/"
  if [ -n "$change" ]; then (cd "$dir/pictures" && eval "$change"); fi
  # shellcheck disable=SC2086
  "$program" --headless --dir "$dir/pictures" ${options//%OUT%/$dir/out} >"$dir/stdout" 2>"$dir/stderr"
  echo "$name exit $?" >>"$actual"
  (cd "$dir/out" && find . -type f | sort) | while read -r file; do
    path=$dir/out/$file
    case $file in
      *.png) sum=$(convert "$path" -depth 8 rgb:- | sha256sum | cut -c1-64)
             size=$(identify -format '%wx%h' "$path") ;;
      # The log's first line names the pictures' folder, a path of this
      # machine: the rest is the run's.
      *.log) sum=$(grep -v '"event":"pictures"' "$path" | sha256sum | cut -c1-64)
             size=$(grep -v '"event":"pictures"' "$path" | wc -c) ;;
      *) sum=$(sha256sum <"$path" | cut -c1-64); size=$(stat -c %s "$path") ;;
    esac
    echo "$name ${file#./} $size $sum" >>"$actual"
  done
done

if [ "$update" = "--update" ]; then
  cp "$actual" "$expected"
  echo "wrote $expected"
  exit 0
fi
if ! diff -u "$expected" "$actual"; then
  echo "FAIL: the runs differ from the golden sums (lines above: - expected, + this build)"
  exit 1
fi
echo "all $(wc -l <"$actual") golden lines match"
