#!/usr/bin/env bash
# The terminal backend's keyboard on a real terminal: keyprobe runs in a
# private tmux under each TERM the programs are used with, every key the
# programs need is sent and must arrive as its PC code (one key per line,
# numbered, so a key that arrives twice or as loose bytes is caught). Under
# the first TERM the window is also made too small: the notice must show,
# keys typed meanwhile must not arrive, and the screen must come back.
set -uo pipefail
source "$(dirname "$0")/lib.bash"

probe=$(tt_bin keyprobe) || exit 1

# tmux key (or hex:BYTES, or text:STRING) | what keyprobe must show
keys=(
    "Up|key 0 72"
    "Down|key 0 80"
    "Left|key 0 75"
    "Right|key 0 77"
    "Home|key 0 71"
    "End|key 0 79"
    "PPage|key 0 73"
    "NPage|key 0 81"
    "IC|key 0 82"
    "DC|key 0 83"
    "F1|key 0 59"
    "F2|key 0 60"
    "F3|key 0 61"
    "F4|key 0 62"
    "F5|key 0 63"
    "F6|key 0 64"
    "F7|key 0 65"
    "F8|key 0 66"
    "F9|key 0 67"
    "F10|key 0 68"
    "C-Left|key 0 115"
    "C-Right|key 0 116"
    "C-Home|key 0 119"
    "C-End|key 0 117"
    "BTab|key 0 15"
    "M-F1|key 0 104"
    "Escape|char 27"
    "Enter|char 13"
    "Tab|char 9"
    "BSpace|char 8"
    "hex:08|char 8"
    "hex:7f|char 8"
    "hex:0a|char 13"
    "C-c|char 3"
    "text:A|char 65"
    "text:,|char 44"
    "text:é|char 130"
    "text:▒|char 177"
    "M-x|key 0 45"
)

send_key() {
    case $1 in
    hex:*) tt_send_hex "${1#hex:}" ;;
    text:*) tt_type "${1#text:}" ;;
    *) tt_send "$1" ;;
    esac
}

# Sends one key and checks the line it must produce. $count is the number of
# keys keyprobe has shown so far.
count=0
expect_key() {
    local key=$1 want=$2 num
    count=$((count + 1))
    printf -v num '%03d' "$count"
    send_key "$key"
    tt_poll "$TT_TIMEOUT" tt_has "$num " || tt_fail "$key: nothing arrived (expected $want)"
    local got
    got=$(tt_capture | grep -E "^$num " | tail -n 1)
    [[ $got == "$num $want" ]] || tt_fail "$key arrived as \"${got#$num }\", expected \"$want\""
}

check_resize() {
    tt_resize 60 20
    tt_wait_for "needs a terminal of at least 80 x 25"
    tt_wait_for "(now 60 x 20)"
    # Typed blind while the notice shows: must not reach the program.
    tt_type "x"
    tt_resize 70 22
    tt_wait_for "(now 70 x 22)"
    tt_resize 80 25
    tt_wait_gone "needs a terminal"
    # The screen is whole again, down to the last key's line.
    local first last
    printf -v first '%03d ' $((count - 23))
    printf -v last '%03d ' "$count"
    tt_wait_for "$last"
    tt_has "$first" || tt_fail "the screen did not come back whole after the resize"
    expect_key "text:B" "char 66"
    tt_pass "too-small notice, keys held back, screen restored"
}

# The last run also has the plain C locale: the screen is drawn with the
# terminal's line-drawing set (screen's is switched to with SO and SI, which
# capture-pane -e shows as they are) and ASCII stand-ins, and typed UTF-8
# is still understood.
for run in xterm-256color tmux-256color "screen-256color LC_ALL=C"; do
    term=${run%% *}
    locale=()
    [[ $run == *LC_ALL=C ]] && locale=(-e LC_ALL=C)
    count=0
    tt_start -t "$term" "${locale[@]}" -- "$probe" "$TT_TMP/$term.log"
    tt_wait_for "keyprobe"
    # Colours in DOS order: bright yellow (14) on blue (1) is the terminal's
    # bright yellow (ANSI 11) on blue (ANSI 4).
    header=$(tt_capture_colors | head -n 1)
    [[ $header =~ (93|38\;5\;11)m ]] && [[ $header =~ (44|48\;5\;4)m ]] ||
        tt_fail "$term: header colours wrong: $(printf '%q' "$header")"
    if [[ $run == *LC_ALL=C ]]; then
        [[ $header == *$'\x0elqk\x0f keyprobe \x0ea\x0f e'* ]] ||
            tt_fail "$term: not drawn with the line-drawing set: $(printf '%q' "$header")"
    else
        tt_has "╔═╗ keyprobe ▒ é" || tt_fail "$term: CP437 glyphs not shown"
    fi
    for entry in "${keys[@]}"; do
        expect_key "${entry%%|*}" "${entry#*|}"
    done
    tt_pass "$run: ${#keys[@]} keys"
    [[ $term == xterm-256color ]] && check_resize
    tt_send q
    status=$(tt_wait_exit) || exit 1
    [[ $status == 0 ]] || tt_fail "$term: keyprobe ended with $status"
    tt_stop
done
# A Latin-1 locale (made here, in a folder of the test's own): typed
# characters are the locale's, "é" the one byte 0xE9.
locales=$TT_TMP/locales
mkdir -p "$locales"
localedef -c -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" >/dev/null 2>&1
[[ -d $locales/en_US.ISO-8859-1 ]] || tt_fail "could not make a Latin-1 locale (localedef, package locales)"
tt_start -e "LOCPATH=$locales" -e LANG=en_US.ISO-8859-1 -e LC_ALL=en_US.ISO-8859-1 -- "$probe" "$TT_TMP/latin1.log"
tt_wait_for "keyprobe"
count=0
for entry in "hex:e9|char 130" "hex:fc|char 129" "hex:b0|char 248" "text:A|char 65" "M-x|key 0 45"; do
    expect_key "${entry%%|*}" "${entry#*|}"
done
tt_send q
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "Latin-1: keyprobe ended with $status"
tt_pass "Latin-1 locale: typed characters in the locale's set"
echo "keys: all passed"
