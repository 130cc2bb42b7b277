#!/usr/bin/env bash
# The bash completion of airledger, loaded as bash-completion loads it, on
# the built program: commands, options and which options take a value come
# from its --help; values of the options that have a fixed set, years from
# the folder's LOGyyyy.LGG.
set -uo pipefail
bin=${AIR_BUILD_DIR:?}
src=${AIR_SOURCE_DIR:?}/data/completion/airledger
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[[ -f /usr/share/bash-completion/bash_completion ]] || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
touch "$tmp/LOG1988.LGG" "$tmp/log1989.lgg" "$tmp/LOGTITLE.LGG"

bash --norc --noprofile -s "$bin" "$src" "$tmp" <<'EOF_BASH'
set -u
source /usr/share/bash-completion/bash_completion
source "$2"
PATH=$1:$PATH
folder=$3
fail=0
complete_words() {  # the words of a command line; the last is being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _airledger airledger "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
check() {  # expected words (sorted, space-separated) | the command line
    local want=$1 got
    shift
    got=$(complete_words "$@")
    [[ $got == "$want " ]] || { echo "FAIL: [$*] completes to \"$got\", not \"$want\"" >&2; fail=1; }
}
check "backup check currency experience export import pages pdf print prints progress report roles status totals" airledger ""
check "totals" airledger --dir "$folder" to
check "--dir --format --help --output --version" airledger export --
check "--column --count" airledger currency --co
check "csv json text" airledger totals --format ""
check "atp commercial easa-ppl easa-sep instrument private" airledger progress ""
check "csv foreflight json myflightbook" airledger export --format ""
check "easa faa" airledger pages --layout ""
check "json" airledger export --format=j
check "csv foreflight myflightbook" airledger import --format ""
check "a4 letter" airledger pdf --paper ""
check "1988 1989" airledger --dir "$folder" export ""
check "1988 1989" airledger export --dir="$folder" 19
# Values of options are no command words, flags are no options with a value.
check "currency" airledger -o out.txt --count 3 cur
check "backup check currency experience export import pages pdf print prints progress report roles status totals" airledger --format json ""
check "" airledger roles --write --year ""
check "1988 1989" airledger --dir "$folder" check ""
check "decimal hhmm" airledger status --time ""
check "csv json text" airledger experience --format ""
exit $fail
EOF_BASH
status=$?
[[ $status == 0 ]] && echo "ok: bash completion of airledger"
exit $status
