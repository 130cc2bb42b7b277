#!/usr/bin/env bash
# The bash completion of airledger, airbook and airtitle, loaded as
# bash-completion loads it, on the built programs: commands, options and
# which options take a value come from airledger's --help; values of the
# options that have a fixed set, any paper name libpaper knows, years from
# the folder's LOGyyyy.LGG; folders for --dir of airbook and airtitle.
set -uo pipefail
export LC_ALL=C.UTF-8
bin=${AIR_BUILD_DIR:?}
src=${AIR_SOURCE_DIR:?}/data/completion
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[[ -f /usr/share/bash-completion/bash_completion ]] || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
touch "$tmp/LOG1988.LGG" "$tmp/log1989.lgg" "$tmp/LOGTITLE.LGG"
mkdir "$tmp/n123a"

bash --norc --noprofile -s "$bin" "$src" "$tmp" <<'EOF_BASH'
set -u
source /usr/share/bash-completion/bash_completion
source "$2/airledger"
source "$2/airbook"
PATH=$1:$PATH
folder=$3
fail=0
complete_words() {  # the words of a command line; the last is being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function=_airledger
    [[ $1 == airbook || $1 == airtitle ]] && function=_airledger_screen_program
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
check() {  # expected words (sorted, space-separated) | the command line
    local want=$1 got
    shift
    got=$(complete_words "$@")
    [[ $got == "$want " ]] || { echo "FAIL: [$*] completes to \"$got\", not \"$want\"" >&2; fail=1; }
}
# Every command word of airledger --help.
commands="backup check currency experience export help import pages pdf print prints progress report roles status totals"
check "$commands" airledger ""
check "totals" airledger --dir "$folder" to
check "--dir --format --help --output --version" airledger export --
check "--column --count" airledger currency --co
check "csv json text" airledger totals --format ""
check "atp commercial easa-ppl easa-sep instrument private" airledger progress ""
check "csv foreflight json myflightbook" airledger export --format ""
check "easa faa" airledger pages --layout ""
check "json" airledger export --format=j
check "csv foreflight myflightbook" airledger import --format ""
check "ledger legal letter" airledger pdf --paper le
check "a5" airledger prints --paper=a5
check "1988 1989" airledger --dir "$folder" export ""
check "1988 1989" airledger export --dir="$folder" 19
# Values of options are no command words, flags are no options with a value.
check "currency" airledger --dir "$folder" cur
check "export" airledger --dir="$folder" expo
check "--dir --help --version" airledger --
check "--dir --help --output --paper --version" airledger pdf --
check "--dir --help --paper --version" airledger prints --
check "$commands" airledger help ""
check "" airledger roles --write --year ""
check "1988 1989" airledger --dir "$folder" check ""
check "decimal hhmm" airledger status --time ""
check "csv json text" airledger experience --format ""
check "--dir --help --version" airbook --
check "$folder/n123a" airtitle --dir "$folder/n"
check "$folder/n123a" airbook --dir="$folder/n"
exit $fail
EOF_BASH
status=$?
[[ $status == 0 ]] && echo "ok: bash completion of airledger, airbook and airtitle"
exit $status
