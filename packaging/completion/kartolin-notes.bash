# bash completion for kartolin-notes                       -*- shell-script -*-

# The key names for the last entry of a --keys list (after its last comma,
# and after @TICK: when it has one), in any case, from the program's own
# listing: _kartolin_notes_keys PROGRAM.
_kartolin_notes_keys() {
  local entry=${cur##*,}
  local before=${cur%"$entry"}
  if [[ $entry == @* ]]; then
    [[ $entry == *:* ]] || return # the tick is being typed
    before+=${entry%%:*}:
    entry=${entry#*:}
  fi
  local names name
  names=$("$1" --list-keys 2>/dev/null) || return
  COMPREPLY=()
  for name in $names; do
    [[ ${name,,} == "${entry,,}"* ]] && COMPREPLY+=("$before$name")
  done
  __ltrim_colon_completions "$cur"
}

_kartolin_notes() {
  local cur prev words cword split
  # A key list's @TICK:NAME is one word.
  _init_completion -s -n : || return

  case $prev in
    --dir | --shots | --capture-dir)
      _filedir -d
      return
      ;;
    --log | --wav | --gif | --record-keys | --config)
      _filedir
      return
      ;;
    --scale)
      COMPREPLY=($(compgen -W '{1..16}' -- "$cur"))
      return
      ;;
    --scaling)
      COMPREPLY=($(compgen -W 'integer fit' -- "$cur"))
      return
      ;;
    --speed)
      COMPREPLY=($(compgen -W 'period instant' -- "$cur"))
      return
      ;;
    --keys)
      _kartolin_notes_keys "$1"
      return
      ;;
    --linger | --start-tick | -h | --help | --version | --list-keys | --print-config)
      return
      ;;
  esac
  $split && return

  COMPREPLY=($(compgen -W '-h --help --version --list-keys --config --print-config
    --keys --speed --start-tick --dir --scale --scaling --fullscreen --mute --capture-dir
    --headless --linger --shots --log --wav --gif --record-keys' -- "$cur"))
} &&
  complete -F _kartolin_notes kartolin-notes

# ex: filetype=sh
