#!/bin/zsh -f
# Types a command line into an interactive bash or zsh, as a person would,
# with a Tab at its end, and prints the line as the shell's completion left
# it. The shell runs in a terminal of its own (zsh's zpty); SETUP, sourced
# first, loads the completion and binds Ctrl+X to write the line to OUT.
#
#   complete_in_shell.zsh bash|zsh SETUP OUT LINE
#
# Exit 77 when zsh has no zpty.
zmodload zsh/zpty 2>/dev/null || exit 77
shell=$1 setup=$2 out=$3 line=$4
readonly kWaitTenths=100  # for the shell to write the line

rm -f -- $out
case $shell in
  bash) zpty -b typed env TERM=xterm INPUTRC=/dev/null bash --norc --noprofile -i ;;
  zsh) zpty -b typed env TERM=xterm zsh -f -i ;;
  *) print -u2 "no such shell: $shell"; exit 2 ;;
esac
zpty -w typed "source ${(q)setup}"
zpty -w -n typed "$line"$'\t'
# The completion runs the program for key names: let it finish first.
sleep 0.5
zpty -w -n typed $'\C-x'
for (( i = 0; i < kWaitTenths; ++i )); do
  [[ -s $out ]] && break
  sleep 0.1
done
zpty -d typed
[[ -s $out ]] || exit 1
cat -- $out
