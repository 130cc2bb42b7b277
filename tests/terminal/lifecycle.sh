#!/usr/bin/env bash
# The terminal backend gives the terminal back on every way out: a normal
# close (the last message then shows on the normal screen), SIGTERM, SIGINT
# and SIGHUP (the program is told through TerminationRequest and unwinds), a
# crash or an uncaught exception (restored before the process dies, so any
# last message is readable), and a real hang-up (the terminal
# vanishes: the program must still end, not hang). "Given back" means the
# terminal modes are the ones the shell had before (stty -g), the normal
# screen is shown, the cursor is visible and the keypad in normal mode.
set -uo pipefail
source "$(dirname "$0")/lib.bash"

probe=$(tt_bin keyprobe) || exit 1

# Not a terminal: a clear message, no full-screen attempt.
msg=$("$probe" </dev/null 2>&1 >/dev/null)
[[ $? == 1 && $msg == *"needs a terminal"* ]] || tt_fail "without a terminal: \"$msg\""
tt_pass "refuses to start without a terminal"

# A terminal type without a terminfo entry: the same, on a real terminal.
tt_start -t airtest-no-such-terminal -- "$probe"
status=$(tt_wait_exit) || exit 1
[[ $status == 1 ]] || tt_fail "unknown terminal type: exit status $status"
tt_has "cannot use this terminal (TERM=airtest-no-such-terminal)" || tt_fail "unknown terminal type: no message"
tt_modes_restored
tt_pass "refuses an unknown terminal type"

start_probe() {
    rm -f "$TT_TMP/log"
    tt_start -- "$probe" "$TT_TMP/log"
    probe_pid >/dev/null
    tt_wait_for "keyprobe"
}

probe_pid() {
    tt_poll "$TT_TIMEOUT" test -s "$TT_TMP/log" || tt_fail "keyprobe did not start"
    sed -n 's/^pid //p' "$TT_TMP/log"
}

check_restored() {
    local what=$1 want_status=$2 status
    status=$(tt_wait_exit) || exit 1
    [[ $status == "$want_status" ]] || tt_fail "$what: exit status $status, expected $want_status"
    tt_modes_restored
    local state
    state=$(tt_format 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}#{keypad_flag}')
    [[ $state == "alternate=0 cursor=1 keypad=00" ]] || tt_fail "$what: terminal left as $state"
    tt_pass "$what: terminal restored"
}

# A normal end: the farewell is printed after the restore, so it is on the
# normal screen and stays there.
start_probe
tt_send Left
tt_wait_for "001 key 0 75"
tt_send q
check_restored "quit" 0
tt_has "keyprobe: 2 keys, goodbye" || tt_fail "quit: farewell not on the normal screen"
tt_has "001 key 0 75" && tt_fail "quit: the full-screen display was left behind"
tt_wait_file_has "$TT_TMP/log" "closed"
tt_pass "quit: farewell shown"

# Stopped and continued from outside: the program takes the terminal again
# and draws its whole screen (here over a terminal reset meanwhile). A stop
# asked for with SIGTSTP gives the terminal back first; in this pane, with
# no shell to continue it, the stop is discarded and the program goes on.
start_probe
pid=$(probe_pid)
kill -s STOP "$pid"
tt_tmux send-keys -R -t "$TT_TARGET"
tt_tmux clear-history -t "$TT_TARGET"
tt_has "keyprobe" && tt_fail "stop: the reset did not clear the pane"
kill -s CONT "$pid"
tt_wait_for "keyprobe"
kill -s TSTP "$pid"
tt_send Left
tt_wait_for "001 key 0 75"
[[ $(tt_format '#{alternate_on}') == 1 ]] || tt_fail "SIGTSTP: the full screen was not taken again"
tt_send q
check_restored "stop and continue" 0

# Termination signals reach the program as TerminationRequest.
for sig in TERM:15 INT:2 HUP:1; do
    start_probe
    kill -s "${sig%%:*}" "$(probe_pid)"
    tt_wait_file_has "$TT_TMP/log" "terminated ${sig#*:}"
    check_restored "SIG${sig%%:*}" 2
done

# A crash: the terminal is restored, then the signal does its work.
start_probe
tt_type '!'
check_restored "abort" 134

# An exception nothing catches: the terminal comes back first, so the
# runtime's last words land on the normal screen.
start_probe
tt_type '#'
check_restored "uncaught exception" 134
tt_has "terminate called" || tt_fail "uncaught exception: the message is not on the normal screen"

# A real hang-up: the terminal goes away under the program.
start_probe
pid=$(probe_pid)
tt_stop
tt_wait_file_has "$TT_TMP/log" "terminated 1"
tt_poll "$TT_TIMEOUT" bash -c "! kill -0 $pid 2>/dev/null" ||
    tt_fail "hang-up: keyprobe is still running ($(ps -o stat=,wchan= -p "$pid"))"
tt_pass "hang-up: program ended"

echo "lifecycle: all passed"
