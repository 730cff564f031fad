#!/bin/bash
# The Debian package on a fresh Debian 12: a minimal system made with
# debootstrap into a folder of the test's, the packages the package depends
# on installed with apt-get, then the package with dpkg -i. Inside it, as a
# person of that system:
#  - from /, `kartolin-notes --headless --shots DIR` plays the whole run from
#    the installed pictures;
#  - the window, started by the desktop entry's Exec line on a private Xvfb,
#    plays the run to its end, keys typed with xdotool; with `scale = 3` in
#    the person's settings file it opens at three times 640x480;
#  - desktop-file-validate and appstreamcli validate take the installed files;
#  - bash, zsh and fish, as installed, complete `--keys Es` to `--keys Esc`.
# The system lives in a mount and process namespace of the test's own, so
# that nothing it mounts or starts outlives it. It needs root, debootstrap
# and a Debian mirror (KN_DEBIAN_MIRROR, else the host's own, else
# deb.debian.org); about two minutes and 800 MB, removed at the end.
#
#   fresh_debian_test.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
set -u

build=$1
source=$2
version=$3
work=$4
readonly kSuite=bookworm
# What the checks need beside the package and what it depends on.
readonly kTools="xvfb xauth xdotool desktop-file-utils appstream bash-completion zsh fish"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: making a Debian system with debootstrap needs root"
  exit 77
fi
# shellcheck source=tests/install/install_support.sh
source "$source/tests/install/install_support.sh"
require_tools debootstrap unshare chroot cpack dpkg-deb

mirror=${KN_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/debian.sources \
    2>/dev/null | head -1)
fi
mirror=${mirror:-http://deb.debian.org/debian}

rm -rf "$work"
mkdir -p "$work"
root=$work/root
cleanup() { rm -rf "$root"; }
trap cleanup EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
deb=$work/deb/kartolin-notes_$version-1_$(dpkg --print-architecture).deb
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g' | tr '\n' ' ')

started=$SECONDS
if ! debootstrap --variant=minbase "$kSuite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  if grep -qE "Failed getting release file|Couldn't download|Temporary failure resolving" \
    "$work/debootstrap.log"; then
    echo "SKIP: the mirror $mirror cannot be reached"
    exit 77
  fi
  tail -20 "$work/debootstrap.log"
  echo "FAIL: debootstrap $kSuite from $mirror failed"
  exit 1
fi
echo "debootstrap: $((SECONDS - started)) s"

cp "$deb" "$root/tmp/kartolin-notes.deb"
cp "$source/tests/install/complete_in_shell.zsh" "$root/tmp/"
cat >"$root/tmp/install.sh" <<EOF
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/tmp/apt.log
apt-get install -y -q --no-install-recommends $depends $kTools >>/tmp/apt.log
dpkg -i /tmp/kartolin-notes.deb
useradd --create-home person
EOF

cat >"$root/tmp/check.sh" <<'EOF'
# As the person, in their home. Each FAIL line is a failure.
set -u
readonly kAppear=30 kRun=120
fail() { echo "FAIL: $*"; }
cd "$HOME"

# Headless, from /.
(cd / && kartolin-notes --headless --shots /tmp/s --log /tmp/s.log) >/tmp/s.out 2>&1
code=$?
[ "$code" -eq 0 ] || fail "from /, the headless run ended with $code: $(cat /tmp/s.out)"
shots=$(cd /tmp/s && ls ./*.png 2>/dev/null | wc -l)
[ "$shots" -eq 4 ] || fail "from /, the headless run took $shots shots, not the 4 of the whole run"
head -1 /tmp/s.log | grep -qF '"folder":"/usr/share/kartolin-notes","why":"installed"' ||
  fail "from /, the pictures were not the installed ones: $(head -1 /tmp/s.log)"
tail -1 /tmp/s.log | grep -qF '"event":"exit","code":0' || fail "the headless log does not end with exit 0"

# The installed files as the desktop's tools take them.
desktop-file-validate /usr/share/applications/kartolin-notes.desktop ||
  fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/org.example.kartolin_notes.metainfo.xml \
  >/tmp/appstream.out 2>&1 || fail "appstreamcli validate: $(cat /tmp/appstream.out)"

# The window, started by the desktop entry's Exec line (which has no field codes).
Xvfb :7 -screen 0 2400x1800x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
export DISPLAY=:7 SDL_AUDIODRIVER=dummy
for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/kartolin-notes.desktop)
# window_run NAME SIZE KEYS: starts the Exec line, checks the window's size,
# types KEYS (space: until the run ends), and checks that it ends with 0.
window_run() {
  local name=$1 size=$2 keys=$3 pid window geometry code deadline
  eval "$exec_line" </dev/null >"/tmp/$name.out" 2>&1 &
  pid=$!
  window=$(timeout "$kAppear" xdotool search --sync --name '^KARTOLIN NOTES' 2>/dev/null | head -1)
  if [ -z "$window" ]; then
    fail "$name: no window within $kAppear s: $(cat "/tmp/$name.out")"
    kill "$pid"
    return
  fi
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
  [ "$geometry" = "$size" ] || fail "$name: the window is $geometry, not $size"
  deadline=$((SECONDS + kRun))
  # Space passes each wait for a key (one typed early is flushed, or
  # waits), and the final pause; Esc ends the run at the title.
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    xdotool key --window "$window" "$keys" 2>/dev/null
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: the run did not end within $kRun s"
    kill -9 "$pid"
  fi
  wait "$pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name: the window's run ended with $code: $(cat "/tmp/$name.out")"
}
window_run desktop-entry 1280x960 space
mkdir -p "$HOME/.config/kartolin-notes"
echo 'scale = 3' >"$HOME/.config/kartolin-notes/kartolin-notes.conf"
window_run scale-3 1920x1440 Escape

# The completions, as installed: `--keys Es` and a Tab.
cat >/tmp/bash.setup <<'SETUP'
source /usr/share/bash-completion/bash_completion
bind -x '"\C-x": printf "%s\n" "$READLINE_LINE" >/tmp/line.txt'
SETUP
cat >/tmp/zsh.setup <<'SETUP'
autoload -Uz compinit && compinit -u -D
kn-print() { print -r -- $BUFFER >/tmp/line.txt }
zle -N kn-print && bindkey '^X' kn-print
SETUP
for shell in bash zsh; do
  line=$(zsh -f /tmp/complete_in_shell.zsh "$shell" "/tmp/$shell.setup" /tmp/line.txt \
    'kartolin-notes --keys Es' | sed 's/ *$//')
  [ "$line" = 'kartolin-notes --keys Esc' ] ||
    fail "$shell completes 'kartolin-notes --keys Es' to '$line', not '--keys Esc'"
done
offers=$(fish -c "complete -C 'kartolin-notes --keys Es'" | cut -f1 | sort | tr '\n' ' ')
[ "$offers" = 'Esc Escape ' ] || fail "fish offers '$offers' for 'kartolin-notes --keys Es'"
echo "checked"
EOF

# In a namespace of its own: /proc, a terminal device for zsh's zpty, and
# shared memory for the X server, gone with the last process.
cat >"$work/inside.sh" <<EOF
set -e
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -sf pts/ptmx "$root/dev/ptmx"
mkdir -p "$root/dev/shm"
mount -t tmpfs tmpfs "$root/dev/shm"
chroot "$root" /bin/bash /tmp/install.sh
chroot "$root" runuser -u person -- env -i HOME=/home/person PATH=/usr/bin:/bin \
  LANG=C.UTF-8 /bin/bash /tmp/check.sh
EOF
started=$SECONDS
unshare --mount --pid --fork --mount-proc="$root/proc" bash "$work/inside.sh" >"$work/inside.log" 2>&1
code=$?
cat "$work/inside.log"
echo "install and checks: $((SECONDS - started)) s"
if [ "$code" -ne 0 ]; then
  tail -20 "$root/tmp/apt.log" 2>/dev/null
  echo "FAIL: installing or checking in the fresh system failed ($code)"
  exit 1
fi
if grep -q '^FAIL' "$work/inside.log" || ! grep -qx checked "$work/inside.log"; then
  exit 1
fi
echo "the package installs and runs on a fresh Debian $kSuite"
