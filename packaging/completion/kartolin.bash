# bash completion for kartolin                             -*- shell-script -*-

_kartolin() {
  local cur prev words cword split
  _init_completion -s || return

  local i command=
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} != -* ]]; then
      command=${words[i]}
      break
    fi
  done

  local options
  case $command in
    '')
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help --version' -- "$cur"))
      else
        COMPREPLY=($(compgen -W 'clip view info check help' -- "$cur"))
      fi
      return
      ;;
    clip)
      case $prev in
        --rect) return ;;
        -o | --output)
          _filedir bax
          return
          ;;
      esac
      options='--rect -o --output --nearest --dither --background -h --help'
      ;;
    view)
      case $prev in
        --scale)
          COMPREPLY=($(compgen -W '{1..16}' -- "$cur"))
          return
          ;;
        -o | --output)
          _filedir png
          return
          ;;
      esac
      options='-o --output --scale -h --help'
      ;;
    info) options='-h --help' ;;
    check) options='-h --help' ;;
    help) options='-h --help' ;;
    *) return ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command in
    clip) _filedir 'png|pcx' ;;
    view | info) _filedir bax ;;
    check) _filedir -d ;;
    help) [[ $prev == help ]] && COMPREPLY=($(compgen -W 'clip view info check help' -- "$cur")) ;;
  esac
} &&
  complete -F _kartolin kartolin

# ex: filetype=sh
