#!/usr/bin/env bash
# What the terminal is left with when a program ends, beyond its modes
# (lifecycle.sh): the normal character set after a signal at the year prompt
# in the C locale (where the line-drawing set is in use and st's sgr0 does
# not leave it; the size notice drawn over that screen is in letters too), the shell's next line below the program's screen on a
# terminal that keeps no second screen, and the user's own cursor style,
# which the program asks the terminal for at the start.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
probe=$(tt_bin keyprobe) || exit 1
lb_folder

# The line the shell writes after the program, inside the pane.
after='printf "after lqkx\n"'

# SIGTERM at the year prompt, C locale, st: the next text is plain letters.
tt_start -t st-256color -d "$data" -e LC_ALL=C -e LANG=C -e "PATH=$path" -- \
    bash -c '"$@"; s=$?; '"$after"'; exit $s' run "$book"
tt_wait_for "INPUT YEAR"
tt_type 1
tt_send BSpace
sleep 0.2
# The size notice over that screen is in letters too.
tt_resize 60 20
tt_wait_for "needs a terminal"
notice=$(tt_capture_colors | grep -a "needs a terminal")
[[ $notice != *$'\x0e'* ]] || tt_fail "the size notice is in the line-drawing set: $(printf '%q' "$notice")"
tt_resize 80 25
tt_wait_gone "needs a terminal"
pid=$(pgrep -s "$(tt_pane_pid)" -x airbook) || tt_fail "airbook is not running"
kill -TERM "$pid"
status=$(tt_wait_exit) || exit 1
tt_wait_for "after lqkx"
line=$(tt_tmux capture-pane -p -e -t "$TT_TARGET" | grep -a "after")
[[ $line != *$'\x0e'* ]] || tt_fail "SIGTERM at the year prompt: the line-drawing set is still on: $(printf '%q' "$line")"
tt_modes_restored
tt_pass "SIGTERM at the year prompt (C locale, st, status $status): the normal character set is back"

# No second screen (the terminal ignores smcup and rmcup, as screen does by
# default): the farewell and the shell's line come under the last row.
tt_start -t xterm-256color -- bash -c 'sleep 0.5; "$@"; '"$after" run "$probe"
tt_tmux set-option -w -t "$TT_TARGET" alternate-screen off
tt_wait_for "keyprobe"
tt_send Left Right
tt_wait_for "002 key 0 77"
tt_send q
tt_wait_exit >/dev/null || exit 1
tt_wait_for "after lqkx"
tail=$(tt_capture | sed -n '23,24p')
[[ $tail == "keyprobe: 3 keys, goodbye"$'\n'"after lqkx" && $(tt_format '#{cursor_y}') == 24 ]] ||
    tt_fail "without a second screen the shell's lines are not below the program's: $(printf '%q' "$tail")"
tt_tmux capture-pane -p -S -10 -t "$TT_TARGET" | grep -q "002 key 0 77" ||
    tt_fail "without a second screen the program's screen should stay above"
tt_pass "without a second screen the shell continues below the program's screen"

# The cursor style: asked for at the start; the answer (sent here as the
# terminal would) is not a key, and comes back at the end. Without an
# answer the terminal's reset string (Se) is sent.
for answer in 4 none; do
    out=$TT_TMP/output.$answer
    tt_start -t xterm-256color -- bash -c 'sleep 0.5; exec "$@"' run "$probe"
    tt_tmux pipe-pane -O -t "$TT_TARGET" "cat >>$(printf '%q' "$out")"
    tt_wait_for "keyprobe"
    grep -qaF $'\eP$q q\e\\' "$out" || tt_fail "the cursor style was not asked for"
    # DECRQSS answer: ESC P 1 $ r 4 SP q ESC \ (steady underline)
    [[ $answer == none ]] || tt_send_hex 1b 50 31 24 72 "$(printf '%x' "'$answer")" 20 71 1b 5c
    tt_send Left
    tt_wait_for "001 key 0 75"
    tt_send q
    tt_wait_exit >/dev/null || exit 1
    tt_wait_for "2 keys, goodbye"
    last=$(grep -aoE $'\e\\[[0-9] q' "$out" | tail -n 1)
    want=$'\e[2 q'
    [[ $answer == none ]] || want=$'\e['"$answer q"
    [[ $last == "$want" ]] || tt_fail "answer $answer: the last cursor style sent was $(printf '%q' "$last")"
    tt_has "002 " && tt_fail "answer $answer: the terminal's answer arrived as a key"
    tt_pass "cursor style (answer: $answer) given back as $(printf '%q' "$want")"
done

echo "leaving: all passed"
