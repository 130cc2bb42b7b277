#!/usr/bin/env bash
# --help, --version and a wrong argument for each of the three programs, run
# without a terminal (so an answer that needed one would fail): the exit
# status, which stream the answer is on (the other stays empty) and its
# first line. The version is the same everywhere.
set -uo pipefail
bin=${AIR_BUILD_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

version=$(sed -n 's/^project(AirLedger VERSION \([0-9.]*\).*/\1/p' "${AIR_SOURCE_DIR:?}/CMakeLists.txt")
[[ -n $version ]] || { echo "FAIL: no version in CMakeLists.txt" >&2; exit 1; }

# program | arguments | status | stream | first line
cases=(
    "airbook|--help|0|out|Usage: airbook [--help] [--version]"
    "airbook|-h|0|out|Usage: airbook [--help] [--version]"
    "airbook|--vers|0|out|airbook (AirLedger) $version"
    "airbook|--year=1988|2|err|airbook: unrecognized option '--year' (try 'airbook --help')"
    "airbook|1988|2|err|airbook: unexpected argument '1988': it works in the current folder (try 'airbook --help')"
    "airbook|--help=all|2|err|airbook: option '--help' doesn't allow an argument (try 'airbook --help')"
    "airtitle|--help|0|out|Usage: airtitle [--help] [--version]"
    "airtitle|--version|0|out|airtitle (AirLedger) $version"
    "airtitle|-x|2|err|airtitle: unrecognized option '-x' (try 'airtitle --help')"
    "airledger|--help|0|out|Usage: airledger [--dir DIR] COMMAND [OPTIONS]"
    "airledger|--version|0|out|airledger (AirLedger) $version"
    "airledger|totals --version|0|out|airledger (AirLedger) $version"
    "airledger|--frobnicate|2|err|airledger: unrecognized option '--frobnicate'"
    "airledger|fly|2|err|airledger: unknown command \"fly\""
)
for c in "${cases[@]}"; do
    IFS='|' read -r program args status stream first <<<"$c"
    # shellcheck disable=SC2086  # the arguments are words
    (cd "$tmp" && "$bin/$program" $args </dev/null >"$tmp/out" 2>"$tmp/err")
    got=$?
    other=$([[ $stream == out ]] && echo err || echo out)
    line=$(head -n 1 "$tmp/$stream")
    if [[ $got != "$status" || $line != "$first" || -s $tmp/$other ]]; then
        echo "FAIL: $program $args: status $got, $stream \"$line\", $other \"$(cat "$tmp/$other")\"" >&2
        fail=1
    fi
    # A refusal of airbook or airtitle is one line; a help is not the terminal's.
    if [[ $program != airledger && $status == 2 && $(wc -l <"$tmp/err") != 1 ]]; then
        echo "FAIL: $program $args: the refusal is not one line" >&2
        fail=1
    fi
    if grep -q $'\e' "$tmp/out" "$tmp/err"; then
        echo "FAIL: $program $args: terminal escape sequences in the answer" >&2
        fail=1
    fi
done
[[ $fail == 0 ]] && echo "ok: --help, --version and wrong arguments of the three programs"
exit $fail
