#!/usr/bin/env bash
# A printer that is never ready (LPT1 a FIFO nobody reads) keeps the
# log-book trying, a sweep at every try. A request to end (SIGTERM) or the
# terminal closing during that wait ends the program as at any other
# moment: the line typed is saved, and the process is gone within seconds,
# never left spinning with no terminal to ring.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
lb_folder
mkfifo "$data/LPT1"

book_pid() { pgrep -P "$(tt_pane_pid)" -x airbook; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The year, a date typed on line 1, then F2 over every line: the printer
# is tried again and again.
waiting_for_printer() {
    local typed=$1 before
    lb_start_book
    if [[ -e $data/LOG1988.LGG ]]; then
        tt_wait_for "INPUT YEAR" || exit 1
        tt_type "1988"; tt_send Enter
    else
        lb_new_pilot 1988
    fi
    lb_grid_ready
    tt_type "$typed"
    before=$(lb_bell_count)
    lb_print_every_line
    lb_wait_bells $((before + 4)) 30
}

saved() { [[ $(head -c 91 "$data/LOG1988.LGG" | tail -c 5) == "$1" ]]; }

waiting_for_printer "07/20"
pid=$(book_pid) || tt_fail "no airbook process"
kill -TERM "$pid"
status=$(tt_wait_exit) || exit 1
[[ $status == 143 ]] || tt_fail "SIGTERM while the printer was tried: exit status $status"
saved "07/20" || tt_fail "SIGTERM while the printer was tried: the typed line was not saved"
tt_pass "SIGTERM during the printer's retry ends the program and keeps the typing"

waiting_for_printer "08"
pid=$(book_pid) || tt_fail "no airbook process"
tt_stop
tt_poll "$TT_TIMEOUT" gone "$pid" ||
    tt_fail "the terminal closed during the printer's retry: airbook still runs ($(ps -o stat=,pcpu= -p "$pid"))"
saved "08/20" || tt_fail "the terminal closed during the printer's retry: the typed line was not saved"
tt_pass "a hang-up during the printer's retry ends the program and keeps the typing"
