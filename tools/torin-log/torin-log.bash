# bash completion for torin-log: its commands, each command's options, level
# names after --level, kinds after --kind, and files and directories for the paths.
_torin_log() {
  local current previous command word
  COMPREPLY=()
  current="${COMP_WORDS[COMP_CWORD]}"
  previous="${COMP_WORDS[COMP_CWORD - 1]}"
  command=""
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case "$word" in
      count | show | events | follow | stats)
        command="$word"
        break
        ;;
    esac
  done

  case "$previous" in
    --level)
      COMPREPLY=($(compgen -W "Debug Event Warning Error Crushed ImportantEvent Unknown" -- "$current"))
      return
      ;;
    --kind)
      COMPREPLY=($(compgen -W "sys_error biz_error all" -- "$current"))
      return
      ;;
    --packet-out)
      COMPREPLY=($(compgen -f -- "$current"))
      return
      ;;
    --fun | --err-no | --biz-errno | --sys-errno | --id | --since | --until | --interval | --piece-count | \
      --max-file-size | --rate-minutes)
      return
      ;;
  esac

  local options
  case "$command" in
    "")
      COMPREPLY=($(compgen -W "count show events follow stats --help --version" -- "$current"))
      return
      ;;
    count) options="--fun --err-no --sys-errno --json --help" ;;
    show) options="--kind --fun --err-no --sys-errno --biz-errno --json --raw --packet-out --help" ;;
    events) options="--level --id --since --until --json --raw --help" ;;
    follow) options="--json --packets --raw --from-start --interval --help" ;;
    stats) options="--json --piece-count --max-file-size --rate-minutes --help" ;;
  esac
  if [[ "$current" == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$current"))
  else
    COMPREPLY=($(compgen -f -- "$current"))
  fi
}
complete -o filenames -F _torin_log torin-log
