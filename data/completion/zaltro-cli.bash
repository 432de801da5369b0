# bash completion for zaltro-cli: commands, options, files, and the entry names of the
# archive already on the line for the commands that name entries.

_zaltro_cli() {
  local cur prev words cword
  _init_completion || return

  local commands="list extract add remove rename sort create txb2txt txt2txb export info import mission check"
  local globals="--yes --quiet -q --verbose -v --game --wait --help --version"
  case $prev in
    --game) COMPREPLY=($(compgen -W "1 2" -- "$cur")); return ;;
    --wait | --name | --exclude) return ;;
    --by) COMPREPLY=($(compgen -W "name type" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "hog mvl" -- "$cur")); return ;;
    --as) COMPREPLY=($(compgen -W "png wav mid" -- "$cur")); return ;;
    --palette) return ;;
    -C | --directory) _filedir -d; return ;;
    -T | --files-from) _filedir; return ;;
  esac

  # The command, and the words after it that are no options: its arguments so far.
  local i command="" args=()
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --game | --wait | --by | --format | --as | --palette | -C | --directory | -T | --files-from | --name | --exclude) ((i++)) ;;
      -*) ;;
      *) if [[ -z $command ]]; then command=${words[i]}; else args+=("${words[i]}"); fi ;;
    esac
  done
  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$globals" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options="--help $globals"
  case $command in
    list) options+=" --long -l --json" ;;
    extract) options+=" -C --directory -O --to-stdout --force -T --files-from --null --exclude" ;;
    add) options+=" --force --no-mission -C --directory -T --files-from --null --exclude --name" ;;
    create) options+=" --force --no-mission --format -C --directory -T --files-from --null --exclude --name" ;;
    remove | rename | import) options+=" --force --no-mission" ;;
    sort) options+=" --by --force --no-mission" ;;
    txb2txt | txt2txb) options+=" --force" ;;
    export) options+=" --force --as --palette -C --directory" ;;
    info | check) options+=" --json" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  # The first argument is the archive (a file for the converters); entries follow it.
  if ((${#args[@]} == 0)); then
    case $command in
      txb2txt) _filedir '@(txb|TXB)' ;;
      txt2txb) _filedir '@(txt|TXT)' ;;
      *) _filedir '@(hog|HOG|mvl|MVL)' ;;
    esac
    return
  fi
  case $command in
    extract | remove | rename | export | info)
      # One listing of the archive: cheap, as it reads only the headers.
      if [[ $command == rename || $command == info || ($command == export && ! " ${words[*]} " =~ " --as ") ]] &&
        ((${#args[@]} > 1)); then
        _filedir
        return
      fi
      local archive=${args[0]}
      archive=${archive/#\~/$HOME}
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(zaltro-cli list -- "$archive" 2>/dev/null | cut -f1)" -- "$cur"))
      ;;
    *) _filedir ;;
  esac
}
complete -F _zaltro_cli zaltro-cli
