#!/bin/bash
# The installed programs: the install laid out under DESTDIR for two
# prefixes (one with a space in it) and removed again by the uninstall, and
# the Debian package built by CPack, unpacked into a scratch root with
# dpkg-deb. Each install is checked the same way: its files, its desktop
# entry (valid, and its command, run headless, plays the presentation from
# the installed pictures with the same shots as the build's program), the
# program run from / without --dir (it finds its own pictures, also once its
# prefix is moved), its icons, its AppStream data and its man pages naming
# the installed pictures. The package also by lintian, its fields and
# dependencies, and what Debian's packaging steps do to a package.
#
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
set -u

build=$1
source=$2
version=$3
work=$4
component=kartolin-notes

# shellcheck source=tests/install/install_support.sh
source "$(dirname "$0")/install_support.sh"
require_tools cmake cpack dpkg-deb dpkg-shlibdeps dpkg-query desktop-file-validate identify file \
  readelf ldd man lintian appstreamcli rsvg-convert compare

rm -rf "$work"
mkdir -p "$work/empty"
# No settings of the person's running the tests.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The files of an install, relative to its prefix, with their modes: $1 is
# zsh's completion folder, $2 "package" for the package's own files.
expected_layout() {
  local zsh=$1 package=${2:-} size
  for size in 16 32 48 64 128 256; do
    echo "644 share/icons/hicolor/${size}x${size}/apps/kartolin-notes.png"
  done
  cat <<EOF
644 share/applications/kartolin-notes.desktop
644 share/bash-completion/completions/kartolin
644 share/bash-completion/completions/kartolin-notes
644 share/doc/kartolin-notes/copyright
644 share/fish/vendor_completions.d/kartolin-notes.fish
644 share/fish/vendor_completions.d/kartolin.fish
644 share/icons/hicolor/scalable/apps/kartolin-notes.svg
644 share/kartolin-notes/211.BAX
644 share/kartolin-notes/GRAPE.BAX
644 share/kartolin-notes/LOGO.BAX
644 share/kartolin-notes/OWORD.BAX
644 share/kartolin-notes/T1.BAX
644 share/kartolin-notes/T2.BAX
644 share/metainfo/org.example.kartolin_notes.metainfo.xml
644 share/$zsh/_kartolin
644 share/$zsh/_kartolin-notes
755 bin/kartolin
755 bin/kartolin-notes
EOF
  if [ -n "$package" ]; then
    cat <<'EOF'
644 share/doc/kartolin-notes/changelog.Debian.gz
644 share/lintian/overrides/kartolin-notes
644 share/man/man1/kartolin-notes.1.gz
644 share/man/man1/kartolin.1.gz
EOF
  else
    cat <<'EOF'
644 share/man/man1/kartolin-notes.1
644 share/man/man1/kartolin.1
EOF
  fi
}

layout_of() {
  (cd "$1" && find . -type f -printf '%m %P\n' | LC_ALL=C sort)
}

# The log without its first line, which names the pictures' folder.
run_log() { grep -v '"event":"pictures"' "$1"; }

# The build's own run, the reference for every installed one.
reference=$work/reference
mkdir -p "$reference/shots"
(cd "$work/empty" && "$build/bin/kartolin-notes" --headless --dir "$build/bin" \
  --shots "$reference/shots" --log "$reference/run.log")
echo "reference exit $?" >"$reference/exit"

# The Exec command of a desktop entry as its arguments, one a line. The
# values are string-escaped (\\) and then quoted as the shell quotes.
desktop_command() {
  local line value
  line=$(grep '^Exec=' "$1") || return 1
  value=${line#Exec=}
  value=${value//\\\\/\\}
  value=${value//%%/%}
  eval "local args=($value)"
  printf '%s\n' "${args[@]}"
}

# same_run WHAT OUT: the run in OUT (its exit, shots and log) is the build's.
same_run() {
  diff -u "$reference/exit" "$2/exit" || fail "$1: the exit code"
  diff -r "$reference/shots" "$2/shots" >/dev/null || fail "$1: the shots differ from the build's"
  cmp -s <(run_log "$reference/run.log") <(run_log "$2/run.log") ||
    fail "$1: the log differs from the build's"
}

# run_from_root WHAT PROGRAM OUT: PROGRAM run headless from /, no --dir.
run_from_root() {
  mkdir -p "$3/shots"
  (cd / && "$2" --headless --shots "$3/shots" --log "$3/run.log")
  echo "reference exit $?" >"$3/exit"
  same_run "$1" "$3"
}

# check_icons WHAT TOP: each size, its ground transparent and the grape
# opaque, in the page's colours where it is drawn by whole pixels; the SVG
# drawn at 64 and 256 pixels is the PNG of that size.
check_icons() {
  local what=$1 top=$2 icons=$2/share/icons/hicolor size icon colours corner middle
  for size in 16 32 48 64 128 256; do
    icon=$icons/${size}x${size}/apps/kartolin-notes.png
    [ -f "$icon" ] || { fail "$what: no ${size}x${size} icon"; continue; }
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] ||
      fail "$what: $icon is $(identify -format '%wx%h' "$icon"), not ${size}x${size}"
    corner=$(convert "$icon" -format '%[fx:p{0,0}.a]' info:)
    middle=$(convert "$icon" -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" info:)
    [ "$corner" = 0 ] && [ "$middle" = 1 ] ||
      fail "$what: the ${size}px icon's corner is not transparent or its middle not opaque"
    if [ "$size" -ge 64 ]; then
      colours=$(convert "$icon" -alpha off -unique-colors -format '%w' info:)
      [ "$colours" -ge 3 ] && [ "$colours" -le 16 ] ||
        fail "$what: the ${size}px icon has $colours colours, expected the page's (at most 16)"
      rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/kartolin-notes.svg" \
        -o "$work/svg-$size.png"
      [ "$(compare -metric AE "$work/svg-$size.png" "$icon" null: 2>&1)" = 0 ] ||
        fail "$what: the SVG icon drawn at $size px is not the ${size}px icon"
    fi
  done
}

# check_install ROOT PREFIX [package]: the install under ROOT for PREFIX.
check_install() {
  local root=$1 prefix=$2 package=${3:-}
  local top=$root$prefix
  local what="install for prefix '$prefix'"
  local zsh=zsh/site-functions
  [ "$prefix" = /usr ] && zsh=zsh/vendor-completions

  if ! diff -u <(expected_layout "$zsh" "$package" | LC_ALL=C sort) <(layout_of "$top"); then
    fail "$what: files differ from the expected layout (- expected, + installed)"
  fi
  local outside
  outside=$(cd "$root" && find . -type f ! -path "./${prefix#/}/*")
  [ -z "$outside" ] || fail "$what: files outside the prefix: $outside"

  local desktop=$top/share/applications/kartolin-notes.desktop
  local report
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "$what: invalid desktop entry: $report"
  [ -z "$report" ] || fail "$what: desktop-file-validate: $report"
  mapfile -t command < <(desktop_command "$desktop")
  local want=("$prefix/bin/kartolin-notes" --dir "$prefix/share/kartolin-notes")
  if [ "$(printf '%q ' "${command[@]}")" != "$(printf '%q ' "${want[@]}")" ]; then
    fail "$what: the desktop entry runs $(printf '%q ' "${command[@]}")," \
      "expected $(printf '%q ' "${want[@]}")"
  else
    # The entry's command, moved into ROOT, headless.
    local out=$work/run-${root##*/}
    mkdir -p "$out/shots"
    (cd "$work/empty" && "$root${command[0]}" --headless "${command[1]}" "$root${command[2]}" \
      --shots "$out/shots" --log "$out/run.log")
    echo "reference exit $?" >"$out/exit"
    same_run "$what: the desktop entry's command" "$out"
  fi
  # From /, without --dir: the pictures installed beside the program.
  local from_root=$work/from-root-${root##*/}
  run_from_root "$what: run from /" "$top/bin/kartolin-notes" "$from_root"
  grep -qxF "{\"tick\":0,\"event\":\"pictures\",\"folder\":\"$top/share/kartolin-notes\",\"why\":\"installed\"}" \
    "$from_root/run.log" || fail "$what: the log does not name the installed pictures: $(head -1 "$from_root/run.log")"
  "$top/bin/kartolin-notes" --help | tr '\n' ' ' | grep -qF "Without --dir, from $top/share/kartolin-notes:" ||
    fail "$what: --help does not say the pictures come from $top/share/kartolin-notes"
  "$top/bin/kartolin" check "$top/share/kartolin-notes" >/dev/null ||
    fail "$what: kartolin check finds the installed pictures bad"

  [ "$(sed -n 's/^Icon=//p' "$desktop")" = kartolin-notes ] || fail "$what: the desktop entry's icon"
  check_icons "$what" "$top"
  report=$(appstreamcli validate --no-net --pedantic \
    "$top/share/metainfo/org.example.kartolin_notes.metainfo.xml" 2>&1) ||
    fail "$what: appstreamcli validate: $report"

  local page text
  for page in kartolin-notes kartolin; do
    text=$(LC_ALL=C MANWIDTH=200 man -l "$top"/share/man/man1/$page.1* 2>&1)
    grep -qF "$prefix/share/kartolin-notes" <<<"$text" ||
      fail "$what: man page $page does not name the installed pictures $prefix/share/kartolin-notes"
  done
}

# make install under DESTDIR (the component make install and the package
# share: the full install would rewrite install_manifest.txt, which make
# uninstall reads), checked, moved, then removed with the uninstall script.
# A folder that was there before, empty, stays; every folder the install
# made goes.
stage_case=0
for prefix in /usr/local "/opt/kartolin notes"; do
  stage_case=$((stage_case + 1))
  stage=$work/stage$stage_case
  mkdir -p "$stage/usr/local/share/man/man1"
  if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --component "$component" \
    >"$work/install$stage_case.log" 2>&1; then
    cat "$work/install$stage_case.log"
    fail "cmake --install for prefix '$prefix' failed"
    continue
  fi
  check_install "$stage" "$prefix"

  # The prefix moved elsewhere: its program still finds its own pictures.
  mv "$stage$prefix" "$stage$prefix-moved"
  run_from_root "prefix '$prefix' moved" "$stage$prefix-moved/bin/kartolin-notes" \
    "$work/moved$stage_case"
  mv "$stage$prefix-moved" "$stage$prefix"

  DESTDIR=$stage cmake -DMANIFEST="$build/install_manifest_$component.txt" \
    -DFOLDERS="$build/install_folders_$component.txt" -P "$source/packaging/uninstall.cmake" \
    >/dev/null || fail "the uninstall of prefix '$prefix' failed"
  left=$(cd "$stage" && find . -mindepth 1 ! -path ./usr ! -path ./usr/local \
    ! -path ./usr/local/share ! -path ./usr/local/share/man ! -path ./usr/local/share/man/man1)
  [ -z "$left" ] || fail "the uninstall of prefix '$prefix' left: $left"
  [ -d "$stage/usr/local/share/man/man1" ] ||
    fail "the uninstall of prefix '$prefix' removed a folder that was there before"
done

# The package.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
else
  deb=$work/deb/kartolin-notes_$version-1_$(dpkg --print-architecture).deb
  if [ ! -f "$deb" ]; then
    fail "no package $deb; cpack wrote: $(cd "$work/deb" && ls ./*.deb)"
  else
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = kartolin-notes ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
    [ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] ||
      fail "Description: a summary and a long description expected"

    # lintian, pedantic: no error and no warning; its one override says why.
    lintian_report=$(lintian --pedantic -I -E --show-overrides "$deb" 2>/dev/null)
    echo "$lintian_report"
    ! grep -qE '^[EW]: ' <<<"$lintian_report" || fail "lintian reports errors or warnings"

    # Every library the programs load directly comes from a package the
    # package depends on.
    depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/ //g')
    root=$work/root
    dpkg-deb -x "$deb" "$root"
    for program in kartolin-notes kartolin; do
      binary=$root/usr/bin/$program
      file "$binary" | grep -q ', stripped' || fail "$program is not stripped in the package"
      ! readelf -S "$binary" | grep -q '\.comment' || fail "$program keeps its .comment section"
      readelf -d "$binary" | grep -q 'BIND_NOW' || fail "$program is not linked with -z now"
      readelf -lW "$binary" | grep -q 'GNU_RELRO' || fail "$program is not linked with -z relro"
      nm -D "$binary" | grep -q '__[a-z_]*_chk' || fail "$program uses no fortified function"
      for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldd "$binary" | awk -v lib="$library" '$1 == lib { print $3 }')
        owner=
        for candidate in "$path" "/usr${path#/usr}" "${path#/usr}"; do
          owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] &&
            break
        done
        if [ -z "$owner" ]; then
          fail "$program: no package owns $library ($path)"
        elif ! grep -qxF "$owner" <<<"$depends"; then
          fail "$program loads $library of $owner, which Depends ($(field Depends)) leaves out"
        fi
      done
    done
    [ "$("$root/usr/bin/kartolin-notes" --version | head -1)" = "kartolin-notes $version" ] ||
      fail "the packaged kartolin-notes --version: $("$root/usr/bin/kartolin-notes" --version)"
    # The changelog's entry is this version's; compressed files keep no
    # name or time, so that the same files make the same package.
    doc=$root/usr/share/doc/kartolin-notes
    zcat "$doc/changelog.Debian.gz" | head -1 | grep -qF "kartolin-notes ($version-1) " ||
      fail "changelog.Debian.gz does not start with version $version-1"
    for gz in "$doc/changelog.Debian.gz" "$root"/usr/share/man/man1/*.gz; do
      [ "$(od -An -tu1 -j3 -N5 "$gz" | tr -s ' ')" = " 0 0 0 0 0" ] ||
        fail "$gz keeps a name or a time in its gzip header"
    done
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
      "$doc/copyright" || fail "the copyright file is not in Debian's machine-readable form"
    check_install "$root" /usr package
    echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(field Installed-Size) KiB"
    echo "Depends: $(field Depends)"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the installs for /usr/local, '/opt/kartolin notes' and the package all pass"
