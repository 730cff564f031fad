#!/bin/bash
# The installed man pages and completion against the installed programs:
# each page renders without a warning, within 80 columns, with the sections
# a reader looks for; every option and command that --help prints is in its
# page's OPTIONS or COMMANDS section, is what the bash completion offers (no
# more, no fewer), and is in the zsh and fish completion; the bash
# completion of option values offers the right kind of file. --help itself
# keeps within 80 columns and names every value in its own words.
#
#   docs_test.sh BUILD_DIR WORK_DIR
set -u

build=$1
work=$2
# shellcheck source=tests/install/install_support.sh
source "$(dirname "$0")/install_support.sh"

require_tools cmake man groff
require_bash_completion
stage_install "$build" "$work"
bin=$stage/usr/bin
man_dir=$stage/usr/share/man/man1
completions=$stage/usr/share/bash-completion/completions
zsh_completions=$stage/usr/share/zsh/vendor-completions
fish_completions=$stage/usr/share/fish/vendor_completions.d

# The options of a --help text, in all its groups, one a line: the names
# that start an entry ("  -o, --output FILE").
help_options() {
  awk '/^  -/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/,$/, "", $i); print $i } }' |
    LC_ALL=C sort -u
}
# The commands in the "Commands:" part of a --help text.
help_commands() {
  awk '/^Commands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [^ ]/ { print $1 }' |
    LC_ALL=C sort -u
}

rendered() {
  LC_ALL=C MANWIDTH=80 man -l "$man_dir/$1.1" 2>/dev/null
}
# The body of one section of a rendered page.
section() {
  awk -v name="$2" '$0 == name { on = 1; next } /^[^ ]/ { on = 0 } on' <<<"$1"
}
# Whether WORD stands in TEXT as a word of its own (options end at a space,
# a comma, a bracket or the end of the line).
has_word() {
  grep -qE "(^|[][ ,(|])$(sed 's/[.[\*^$]/\\&/g' <<<"$1")([][ ,.;:)|]|\$)" <<<"$2"
}

# Each page renders cleanly and has its sections.
for entry in "kartolin-notes|KEYS" "kartolin|COMMANDS"; do
  page=${entry%%|*}
  extra=${entry#*|}
  source_page=$man_dir/$page.1
  warnings=$(groff -ww -z -man "$source_page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$source_page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l warns about $page.1: $warnings"
  text=$(rendered "$page")
  for name in NAME SYNOPSIS DESCRIPTION OPTIONS "$extra" "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$name" <<<"$text" || fail "$page.1 has no $name section"
  done
  long=$(awk 'length > 80' <<<"$text")
  [ -z "$long" ] || fail "$page.1 has lines wider than 80 columns: $long"
done

# complete WORD...: what the installed completion offers for the command
# line WORD... (the last word is the one being completed), one a line.
complete_words() {
  (
    # shellcheck disable=SC1090
    source "$bash_completion"
    # shellcheck disable=SC1090
    source "$completions/$1"
    PATH=$bin:$PATH # the completion of --keys asks the program
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    function=$(complete -p "$1" | sed -E 's/.* -F ([^ ]+) .*/\1/')
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u | sed '/^$/d'
  )
}

# compare WHAT EXPECTED ACTUAL: two sorted lists, one a line.
compare() {
  if [ "$2" != "$3" ]; then
    fail "$1: --help has [$(echo $2)], but it is [$(echo $3)]"
  fi
}

# kartolin-notes: every option in the OPTIONS section and the completion.
help=$("$bin/kartolin-notes" --help)
options=$(help_options <<<"$help")
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "kartolin-notes --help lists too few options: $options"
options_section=$(section "$(rendered kartolin-notes)" OPTIONS)
for option in $options; do
  has_word "$option" "$options_section" ||
    fail "kartolin-notes.1 does not describe $option in OPTIONS"
done
compare "the completion of 'kartolin-notes -'" "$options" "$(complete_words kartolin-notes -)"
# The zsh and fish completion name every option too.
in_other_shells() {
  local program=$1 option
  shift
  for option in "$@"; do
    grep -qE "(^|[^-a-z])$option([^-a-z]|\$)" "$zsh_completions/_$program" ||
      fail "the zsh completion of $program leaves out $option"
    [[ $option == --* ]] || continue
    grep -qE -- "-l ${option#--}( |\$)" "$fish_completions/$program.fish" ||
      fail "the fish completion of $program leaves out $option"
  done
}
# shellcheck disable=SC2086
in_other_shells kartolin-notes $options
# --help in the program's own words: within 80 columns, no type name,
# range or mark of the parser's, every value named.
for words in kartolin-notes kartolin "kartolin clip" "kartolin view" "kartolin info" \
  "kartolin check" "kartolin help"; do
  read -r program command <<<"$words"
  # shellcheck disable=SC2086
  text=$("$bin/$program" $command --help)
  # (A path longer than a line stands on a line of its own.)
  long=$(awk '{ t = $0; sub(/^ +/, "", t) } length > 80 && t ~ / /' <<<"$text")
  [ -z "$long" ] || fail "$words --help has lines wider than 80 columns: $long"
  for leftover in TEXT UINT INT REQUIRED ' in \[[0-9]' 'not in range' ':UINT' SUBCOMMAND; do
    ! grep -qE -- "$leftover" <<<"$text" || fail "$words --help shows the parser's '$leftover'"
  done
done
grep -qE '^  --start-tick TICKS +.*0 to 1,573,039' <<<"$help" ||
  fail "kartolin-notes --help does not name --start-tick's TICKS and their range"
for group in "Window and headless:" "Window:" "Headless:" "Outputs, window and headless:"; do
  grep -qx "$group" <<<"$help" || fail "kartolin-notes --help has no group '$group'"
done

# The page's key names are what --keys takes: each key of --list-keys, with
# its other names in brackets, and no more keys.
keys_section=$(section "$(rendered kartolin-notes)" "   KEY NAMES" | tr -s ' \n' '  ')
listing=$("$bin/kartolin-notes" --list-keys)
for key in $(tr ' ' '|' <<<"$listing"); do
  name=${key%%|*}
  phrase=$name
  if [[ $key == *'|'* ]]; then
    others=${key#*|}
    phrase="$name (${others//|/, })"
  fi
  grep -qE "(^| )$(sed 's/[.[\*^$()]/\\&/g' <<<"$phrase")[,.]( |\$)" <<<"$keys_section" ||
    fail "kartolin-notes.1 does not list the key '$phrase' in KEY NAMES"
done
listed=$(sed 's/([^)]*)//g' <<<"${keys_section#*one key a line.}" | grep -oE '[,.]( |$)' | wc -l)
[ "$listed" -eq "$(wc -l <<<"$listing")" ] ||
  fail "kartolin-notes.1 lists $listed keys in KEY NAMES, --list-keys $(wc -l <<<"$listing")"

# kartolin: its commands, each command's options, the options before one.
help=$("$bin/kartolin" --help)
commands=$(help_commands <<<"$help")
[ -n "$commands" ] || fail "kartolin --help lists no commands"
text=$(rendered kartolin)
commands_section=$(section "$text" COMMANDS)
options_section=$(section "$text" OPTIONS)
for option in $(help_options <<<"$help"); do
  has_word "$option" "$options_section" || fail "kartolin.1 does not describe $option in OPTIONS"
done
compare "the completion of 'kartolin -'" "$(help_options <<<"$help")" "$(complete_words kartolin -)"
compare "the completion of 'kartolin '" "$commands" "$(complete_words kartolin '')"
for command in $commands; do
  grep -qE "^       $command( |\$)" <<<"$commands_section" ||
    fail "kartolin.1 has no entry for the command $command in COMMANDS"
  command_options=$(help_options < <("$bin/kartolin" "$command" --help))
  for option in $command_options; do
    has_word "$option" "$commands_section" ||
      fail "kartolin.1 does not describe '$command $option' in COMMANDS"
  done
  compare "the completion of 'kartolin $command -'" "$command_options" \
    "$(complete_words kartolin "$command" -)"
  # shellcheck disable=SC2086
  in_other_shells kartolin $command_options
  # The same text, whichever way it is asked for.
  [ "$("$bin/kartolin" help "$command")" = "$("$bin/kartolin" "$command" --help)" ] ||
    fail "kartolin help $command and kartolin $command --help differ"
done

# The values: a small folder of each kind of file.
values=$work/values
mkdir -p "$values/folder"
touch "$values/GRAPE.BAX" "$values/drawing.png" "$values/old.pcx" "$values/notes.txt"
cd "$values" || exit 1
# words (| between them, the last one completed) | expected offers (space-separated)
cases=(
  "kartolin-notes|--dir||folder"
  "kartolin-notes|--headless|--shots||folder"
  "kartolin-notes|--gif||GRAPE.BAX drawing.png folder notes.txt old.pcx"
  "kartolin-notes|--scale|1|1 10 11 12 13 14 15 16"
  "kartolin-notes|--keys|esc|Esc Escape"
  "kartolin-notes|--keys|Space,PG|Space,PgDn Space,PgUp"
  "kartolin-notes|--keys|Space,@45:ret|Return"
  "kartolin-notes|--keys|@4|"
  "kartolin-notes|--linger||"
  "kartolin-notes|--scaling||fit integer"
  "kartolin-notes|--capture-dir||folder"
  "kartolin|check||folder"
  "kartolin|info||GRAPE.BAX folder"
  "kartolin|view|GRAPE.BAX|-o||drawing.png folder"
  "kartolin|clip||drawing.png folder old.pcx"
  "kartolin|clip|drawing.png|--output||GRAPE.BAX folder"
  "kartolin|cl|clip"
  "kartolin|help||check clip help info view"
  "kartolin|help|clip||"
)
for entry in "${cases[@]}"; do
  head=${entry%|*}
  IFS='|' read -ra words <<<"$head"
  [[ $head == *'|' ]] && words+=("")
  expected=${entry##*|}
  actual=$(complete_words "${words[@]}" | tr '\n' ' ' | sed 's/ $//')
  [ "$actual" = "$expected" ] ||
    fail "completing '${words[*]}': [$actual], expected [$expected]"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the man pages and completions match what --help prints"
