#!/bin/bash
# The installed completion of both programs in the three shells, each
# driven as a person uses it: a command line typed into an interactive bash
# and zsh with a Tab at its end (complete_in_shell.zsh), and the completions
# fish itself offers for it (complete -C), which it inserts as far as they
# agree. Each case is the line as typed and the line it becomes.
#
#   completions_test.sh BUILD_DIR WORK_DIR
set -u

build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/install/install_support.sh
source "$here/install_support.sh"

require_tools cmake zsh fish
require_bash_completion
stage_install "$build" "$work"
bin=$stage/usr/bin
share=$stage/usr/share
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

out=$work/line.txt
cat >"$work/bash.setup" <<SETUP
source $bash_completion
source $share/bash-completion/completions/kartolin-notes
source $share/bash-completion/completions/kartolin
PATH=$bin:\$PATH
bind -x '"\\C-x": printf "%s\\n" "\$READLINE_LINE" >$out'
SETUP
cat >"$work/zsh.setup" <<SETUP
fpath=($share/zsh/vendor-completions \$fpath)
autoload -Uz compinit && compinit -u -D
path=($bin \$path)
kn-print() { print -r -- \$BUFFER >$out }
zle -N kn-print && bindkey '^X' kn-print
SETUP

# fish: what it offers for the line, inserted as far as the offers agree.
fish_line() {
  local line=$1 offers common
  offers=$(PATH=$bin:$PATH fish -c \
    "set -p fish_complete_path $share/fish/vendor_completions.d; complete -C '$line'" |
    cut -f1)
  [ -n "$offers" ] || { echo "$line"; return; }
  common=$(printf '%s\n' "$offers" | sed -e '1{h;d;}' -e 'G;s/^\(.*\).*\n\1.*$/\1/;h;$!d')
  [ "$(wc -l <<<"$offers")" -eq 1 ] && common=$offers
  echo "${line% *} $common"
}

# the line typed | the line it becomes
cases=(
  "kartolin-notes --keys Es|kartolin-notes --keys Esc"
  "kartolin-notes --keys Space,pgu|kartolin-notes --keys Space,PgUp"
  "kartolin-notes --keys Space,@45:ret|kartolin-notes --keys Space,@45:Return"
  "kartolin-notes --scaling f|kartolin-notes --scaling fit"
  "kartolin-notes --speed inst|kartolin-notes --speed instant"
  "kartolin-notes --print-c|kartolin-notes --print-config"
  "kartolin-notes --capture-d|kartolin-notes --capture-dir"
  "kartolin cl|kartolin clip"
  "kartolin clip --ne|kartolin clip --nearest"
  "kartolin view --sc|kartolin view --scale"
  "kartolin help vi|kartolin help view"
)
for entry in "${cases[@]}"; do
  typed=${entry%%|*}
  want=${entry#*|}
  for shell in bash zsh; do
    got=$(zsh -f "$here/complete_in_shell.zsh" "$shell" "$work/$shell.setup" "$out" "$typed")
    code=$?
    [ "$code" -eq 77 ] && { echo "SKIP: zsh has no zpty module"; exit 77; }
    got=$(sed 's/ *$//' <<<"$got")
    [ "$got" = "$want" ] || fail "$shell: '$typed' and a Tab give '$got', expected '$want'"
  done
  got=$(fish_line "$typed")
  [ "$got" = "$want" ] || fail "fish: '$typed' completes to '$got', expected '$want'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "bash, zsh and fish complete the ${#cases[@]} lines"
