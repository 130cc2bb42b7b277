#!/usr/bin/env bash
# The manual pages as built (docs/man/*.1.in with the version filled in):
# each lints clean (groff -ww, mandoc -T lint), and each names every command
# and option that its program's --help lists, so that a command or option
# added to a program without its manual fails here.
set -uo pipefail
export LC_ALL=C.UTF-8
bin=${AIR_BUILD_DIR:?}
man=$bin/man
fail=0
bad() { echo "FAIL: $*" >&2; fail=1; }

for page in airbook airtitle airledger; do
    src=$man/$page.1
    [[ -f $src ]] || { bad "no $src"; continue; }
    grep -q '@PROJECT_VERSION@' "$src" && bad "$page.1: the version is not filled in"
    out=$(groff -man -ww -z "$src" 2>&1) || bad "$page.1: groff failed"
    [[ -z $out ]] || bad "$page.1: groff -ww: $out"
    out=$(mandoc -T lint "$src" 2>&1)
    [[ -z $out ]] || bad "$page.1: mandoc -T lint: $out"
done

# The page as the reader sees it, without bold or underline.
rendered() { groff -man -Tascii -P-cbou "$man/$1.1" 2>/dev/null; }

# Every --long and -s option that a help text lists on its option lines.
options_of() { grep -oE -- '(^|[ [|,])--?[a-z][a-z0-9-]*' | sed -E 's/^[ [|,]//' | sort -u; }

check_page() {  # page helptext: each option of the help text is in the page
    local page=$1 help=$2 text o
    text=$(rendered "$page")
    [[ -n $text ]] || { bad "$page.1 does not render"; return; }
    while read -r o; do
        [[ -z $o ]] && continue
        grep -qE -- "(^|[^a-z0-9-])$o([^a-z0-9-]|$)" <<<"$text" || bad "$page.1 does not name the option $o"
    done < <(options_of <<<"$help")
}

for program in airbook airtitle; do
    check_page "$program" "$("$bin/$program" --help)"
done

help=$("$bin/airledger" --help) || bad "airledger --help failed"
check_page airledger "$help"
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[[ -n $commands ]] || bad "airledger --help lists no commands"
text=$(rendered airledger)
commands_section=$(sed -n '/^COMMANDS/,/^[A-Z]/p' <<<"$text")
for c in $commands; do
    # Each command heads an entry of the COMMANDS section.
    grep -qE "^ +$c( |$)" <<<"$commands_section" || bad "airledger.1 has no entry for the command $c"
    check_page airledger "$("$bin/airledger" "$c" --help)"
done

[[ $fail == 0 ]] && echo "ok: the manual pages lint clean and name every command and option"
exit $fail
