#!/usr/bin/env bash
# clang-tidy over every C++ source of the project (src, tests, bench, fuzz,
# packaging), JOBS at a time, with the checks of .clang-tidy and the compile database of
# BUILD_DIR (a tree configured with the `lint` preset). Any finding fails,
# once every file has been checked; so does a source the database does not
# know, which would go unchecked. The web page's sources build only with
# Emscripten and are left out.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR JOBS" >&2
  exit 2
fi
build_dir=$1
jobs=$2
cd "$(dirname "$0")/.."
database="$build_dir/compile_commands.json"
if [[ ! -f "$database" ]]; then
  echo "$0: no $database (configure with: cmake --preset lint -B $build_dir)" >&2
  exit 2
fi

mapfile -t sources < <(find src tests bench fuzz packaging -path src/frontend/web -prune -o -name '*.cc' -print | sort)
unknown=0
for source in "${sources[@]}"; do
  if ! grep -qF "\"file\": \"$PWD/$source\"" "$database"; then
    echo "$0: $source is not in $database" >&2
    unknown=1
  fi
done
[[ $unknown -eq 0 ]] || exit 1

echo "clang-tidy: ${#sources[@]} files, $jobs at a time"
printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$jobs" -n 1 clang-tidy -p "$build_dir" --quiet 2> >(grep -v -E '^[0-9]+ warnings? generated\.$' >&2)
