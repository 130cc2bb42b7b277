#!/usr/bin/env bash
# A recording of everything airbook sends to the terminal, in order with its
# file and printer operations (strace), shows each text that comes before
# slow work sent before that work starts (before_work.py).
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"
command -v strace >/dev/null || tt_fail "strace is not installed"

book=$(tt_bin airbook) || exit 1
lb_folder
trace=$TT_TMP/trace

# A year with a flight, saved once.
tt_start -d "$data" -e "PATH=$path" -- "$book"
lb_new_pilot 1988
lb_grid_ready
tt_type "07/22"
tt_wait_for "█07/22│" || exit 1
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "first run ended with $status"

# Loaded, printed, changed and saved under strace.
tt_start -d "$data" -e "PATH=$path" -- strace -f -qq -o "$trace" -e trace=openat,close,pread64,pwrite64,write,rename,renameat,renameat2 -s 65536 -xx "$book"
tt_wait_for "INPUT YEAR" || exit 1
tt_type "1988"; tt_send Enter
lb_grid_ready
tt_type "1"  # a change, so that Esc saves
tt_wait_for "█17/22│" || exit 1
tt_send F2
tt_wait_for "START DATE (Blank=Beginning)" || exit 1
tt_send Enter Enter Enter Enter
tt_wait_for "<?> = toggle on/off" || exit 1
sleep 0.5  # the dialog discards keys typed ahead before it reads this one
tt_send Enter
# The job is done when the printer has the totals page's last bytes (form
# feed, printer reset); then the grid is drawn again.
job_done() { [[ $(tail -c 3 "$data/LPT1" 2>/dev/null | od -An -tx1 | tr -d ' \n') == 8c9b40 ]]; }
tt_poll 60 job_done || tt_fail "the print job did not finish"
tt_wait_gone "Print to last day processed only." || exit 1
tt_send Escape
status=$(tt_wait_exit 60) || exit 1
[[ $status == 0 ]] || tt_fail "second run ended with $status"
python3 "$(dirname "$0")/before_work.py" "$trace" LOG1988.LGG || tt_fail "the terminal was behind the work"
