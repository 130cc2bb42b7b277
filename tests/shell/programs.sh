#!/usr/bin/env bash
# --help, --version, the log-book folder and a wrong argument for each of the
# three programs, run without a terminal (so an answer that needed one would
# fail): the exit status, which stream the answer is on (the other stays
# empty) and its first line. A usage error is the message, then the one
# "Try" line of all three. --version is the same version everywhere, with
# the licence.
set -uo pipefail
bin=${AIR_BUILD_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
export LC_ALL=C.UTF-8
unset AIRLEDGER_DIR
mkdir "$tmp/logs"
cp "${AIR_SOURCE_DIR:?}/data/LOGTITLE.LGG" "$tmp/logs/"

version=$(sed -n 's/^project(AirLedger VERSION \([0-9.]*\).*/\1/p' "${AIR_SOURCE_DIR:?}/CMakeLists.txt")
[[ -n $version ]] || { echo "FAIL: no version in CMakeLists.txt" >&2; exit 1; }

# AIRLEDGER_DIR (- for unset) | program | arguments | status | stream | first line
cases=(
    "-|airbook|--help|0|out|Usage: airbook [--dir DIR] [--help] [--version]"
    "-|airbook|-h|0|out|Usage: airbook [--dir DIR] [--help] [--version]"
    "-|airbook|--vers|0|out|airbook (AirLedger) $version"
    "-|airbook|--year=1988|2|err|airbook: unrecognized option '--year'"
    "-|airbook|1988|2|err|airbook: unexpected argument '1988': the folder is given with --dir DIR"
    "-|airbook|--help=all|2|err|airbook: option '--help' doesn't allow an argument"
    "-|airbook|--dir|2|err|airbook: option '--dir' requires an argument"
    "-|airtitle|--help|0|out|Usage: airtitle [--dir DIR] [--help] [--version]"
    "-|airtitle|--version|0|out|airtitle (AirLedger) $version"
    "-|airtitle|-x|2|err|airtitle: unrecognized option '-x'"
    "-|airledger|--help|0|out|Usage: airledger [--dir DIR] COMMAND [OPTIONS]"
    "-|airledger|--version|0|out|airledger (AirLedger) $version"
    "-|airledger|totals --version|0|out|airledger (AirLedger) $version"
    "-|airledger|--frobnicate|2|err|airledger: unrecognized option '--frobnicate'"
    "-|airledger|fly|2|err|airledger: unknown command \"fly\""
    # The folder: --dir, else AIRLEDGER_DIR, else the current directory.
    "-|airbook|--dir $tmp/none|1|err|airbook: no log-book folder $tmp/none"
    "$tmp/none|airtitle||1|err|airtitle: no log-book folder $tmp/none (from AIRLEDGER_DIR)"
    "$tmp/none|airbook|--dir=$tmp/logs|2|err|airbook: needs a terminal: its standard input and output must both be a terminal."
    "$tmp/none|airledger|totals|1|err|airledger: no log-book folder $tmp/none"
    "$tmp/logs|airledger|totals --format csv|0|out|Year,LDG,NTLDG,APPR,SEL,MEL,SES,MES,HELO,GLIDER,TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,PIC,SIC,DUAL,CFI,TT,FUEL,MISC,RENTAL,TOTAL$"
    "$tmp/none|airledger|--dir $tmp/logs totals --format csv|0|out|Year,LDG,NTLDG,APPR,SEL,MEL,SES,MES,HELO,GLIDER,TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,PIC,SIC,DUAL,CFI,TT,FUEL,MISC,RENTAL,TOTAL$"
    "|airledger|totals|1|err|airledger: cannot read LOGTITLE.LGG in $tmp: file not found (DOS error 53)"
)
for c in "${cases[@]}"; do
    IFS='|' read -r folder program args status stream first <<<"$c"
    env=(env -u AIRLEDGER_DIR)
    [[ $folder != - ]] && env=(env "AIRLEDGER_DIR=$folder")
    # shellcheck disable=SC2086  # the arguments are words
    (cd "$tmp" && "${env[@]}" "$bin/$program" $args </dev/null >"$tmp/out" 2>"$tmp/err")
    got=$?
    other=$([[ $stream == out ]] && echo err || echo out)
    line=$(head -n 1 "$tmp/$stream" | tr -d "\r")
    if [[ $got != "$status" || $line != "$first" || -s $tmp/$other ]]; then
        echo "FAIL: AIRLEDGER_DIR=$folder $program $args: status $got, $stream \"$line\", $other \"$(cat "$tmp/$other")\"" >&2
        fail=1
    fi
    # A usage error is two lines: the message, then how to get the help.
    if [[ $status == 2 && $stream == err && $first != *"needs a terminal"* ]]; then
        command=$([[ $program == airledger && $args == totals* ]] && echo "totals ")
        try=$(sed -n 2p "$tmp/err")
        if [[ $(wc -l <"$tmp/err") != 2 || $try != "Try '$program $command--help'." ]]; then
            echo "FAIL: $program $args: the refusal is not the message and the Try line: $(cat "$tmp/err")" >&2
            fail=1
        fi
    fi
    if grep -q $'\e' "$tmp/out" "$tmp/err"; then
        echo "FAIL: $program $args: terminal escape sequences in the answer" >&2
        fail=1
    fi
done

# --version: the licence and the warranty, in the GNU style, for all three.
for program in airbook airtitle airledger; do
    text=$("$bin/$program" --version)
    grep -qx "License MIT: <https://opensource.org/licenses/MIT>" <<<"$text" &&
        grep -qx "There is NO WARRANTY, to the extent permitted by law." <<<"$text" ||
        { echo "FAIL: $program --version lacks the licence: $text" >&2; fail=1; }
done
[[ $fail == 0 ]] && echo "ok: --help, --version, the folder and wrong arguments of the three programs"
exit $fail
