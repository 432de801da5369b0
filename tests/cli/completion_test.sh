#!/usr/bin/env bash
# The shell completions of zaltro-cli, checked by each shell itself: bash completes
# commands, options and the entry names of the archive on the line; zsh's compinit takes
# the file up for zaltro-cli; fish completes the same entry names.
#   completion_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
src=$1/data/completion
bin=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export PATH="$bin:$PATH"
cd "$tmp"
printf 'a' >LEVEL01.RDL
printf 'b' >LEVEL02.RDL
printf 'c' >BRIEF.TXB
zaltro-cli create m.hog LEVEL01.RDL LEVEL02.RDL BRIEF.TXB

# ---- bash ----------------------------------------------------------------------------------
if [ -f /usr/share/bash-completion/bash_completion ]; then
  cat >"$tmp/complete.bash" <<EOS
source /usr/share/bash-completion/bash_completion
source "$src/zaltro-cli.bash"
complete -p zaltro-cli
# Completes the line in \$1 (its last word is the one being completed): one answer a line.
answers() {
  read -ra COMP_WORDS <<<"\$1"
  [[ \$1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
  COMP_LINE=\$1
  COMP_POINT=\${#1}
  COMPREPLY=()
  _zaltro_cli zaltro-cli "\${COMP_WORDS[COMP_CWORD]}" "\${COMP_WORDS[COMP_CWORD-1]}"
  printf '%s\n' "\${COMPREPLY[@]}" | sort
}
echo "== commands"; answers "zaltro-cli ex"
echo "== options"; answers "zaltro-cli extract --to"
echo "== entries"; answers "zaltro-cli extract m.hog LEVEL"
echo "== sort"; answers "zaltro-cli sort m.hog --by "
echo "== format"; answers "zaltro-cli create --format "
EOS
  out=$(bash "$tmp/complete.bash" 2>&1) || fail "bash: $out"
  want='complete -F _zaltro_cli zaltro-cli
== commands
export
extract
== options
--to-stdout
== entries
LEVEL01.RDL
LEVEL02.RDL
== sort
name
type
== format
hog
mvl'
  [ "$out" = "$want" ] || fail "bash completed:
$out"
  echo "bash: ok"
else
  echo "skipped: bash-completion is not installed (scripts/install-deps.sh installs it)"
fi

# ---- zsh -----------------------------------------------------------------------------------
if command -v zsh >/dev/null; then
  mkdir -p "$tmp/zfunc"
  cp "$src/_zaltro-cli" "$tmp/zfunc/"
  zsh -n "$src/_zaltro-cli" || fail "zsh cannot parse _zaltro-cli"
  out=$(HOME=$tmp zsh -f -c "fpath=($tmp/zfunc \$fpath); autoload -Uz compinit; compinit -u -d $tmp/zcompdump; print -r -- \${_comps[zaltro-cli]}" 2>&1) ||
    fail "zsh: $out"
  [ "$out" = "_zaltro-cli" ] || fail "zsh's compinit did not take _zaltro-cli up: $out"
  echo "zsh: ok"
else
  echo "skipped: zsh is not installed (scripts/install-deps.sh installs it)"
fi

# ---- fish ----------------------------------------------------------------------------------
if command -v fish >/dev/null; then
  fish_answers() {
    HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data \
      fish --no-config -c "source $src/zaltro-cli.fish; complete -C '$1'" | cut -f1 | sort
  }
  out=$(fish_answers "zaltro-cli extract m.hog LEV")
  [ "$out" = $'LEVEL01.RDL\nLEVEL02.RDL' ] || fail "fish completed entries: $out"
  out=$(fish_answers "zaltro-cli mis")
  [ "$out" = mission ] || fail "fish completed the command: $out"
  out=$(fish_answers "zaltro-cli sort m.hog --by ")
  [ "$out" = $'name\ntype' ] || fail "fish completed --by: $out"
  out=$(fish_answers "zaltro-cli create x.mvl --format ")
  [ "$out" = $'hog\nmvl' ] || fail "fish completed --format: $out"
  echo "fish: ok"
else
  echo "skipped: fish is not installed (scripts/install-deps.sh installs it)"
fi
echo "completion: ok"
