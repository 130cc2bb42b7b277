#!/usr/bin/env bash
# airbook's F2 on a real terminal: two flights typed into a new year are
# printed into the file LPT1 of the data folder; then, with LPT1 a FIFO that
# nobody reads, the program keeps trying again (an alert sweep, so a bell,
# at every try) and, once a reader attaches, prints the bytes a ready
# printer gets. Then the real airledger makes the job a PDF in prints/.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
lb_folder

back_in_grid() {
    tt_wait_gone "Print to last day processed only." || exit 1
    tt_wait_for " 1988 ╘═" || exit 1
}

has_bytes() { [[ -f $1 ]] && grep -aqF -- "$2" "$1"; }
# The last bytes of a job: the totals page's signature line, form feed,
# printer reset.
job_done() { [[ -f $1 ]] && [[ $(tail -c 3 "$1" | od -An -tx1 | tr -d ' \n') == 8c9b40 ]] && has_bytes "$1" "TOTALS 1988"; }

# --- A new year, two flights, F2: the job goes into the file LPT1. ---
lb_start_book
lb_new_pilot 1988
lb_grid_ready
tt_type "07/22"; tt_type "KSFO"; tt_send Tab; tt_type "KLAX"; tt_send Tab
tt_type "Checkride"; tt_send Tab; tt_type "PA28-18"; tt_type "N123A"; tt_send Tab Tab Tab
tt_type "15"
tt_send Enter
tt_type "07/23"; tt_type "KLAX"; tt_send Tab; tt_type "KSFO"; tt_send Tab
tt_type "Return"; tt_send Tab; tt_type "PA28-18"; tt_type "N123A"; tt_send Tab Tab Tab
tt_type "20"
tt_wait_for "07/23│KLAX____│KSFO____│Return_____________│PA28-18│N123A│  │  │  │2.0│" || exit 1
lb_print_every_line
tt_poll "$TT_TIMEOUT" job_done "$data/LPT1" || tt_fail "the job did not reach LPT1"
# The grid's redraw after the job puts the label row back over the status.
back_in_grid
[[ -f $data/LPT1 && ! -p $data/LPT1 ]] || tt_fail "LPT1 is not a plain file"
for text in "HOURS Page - 1 -" "COST Page - 1 -" \
    "07/22|KSFO____|KLAX____|Checkride__________|PA28-18|N123A|         1.5 " \
    "07/23|KLAX____|KSFO____|Return_____________|PA28-18|N123A|         2.0 "; do
    has_bytes "$data/LPT1" "$text" || tt_fail "LPT1 lacks \"$text\""
done
[[ $(head -c 2 "$data/LPT1" | od -An -tx1 | tr -d ' \n') == 9b40 ]] || tt_fail "LPT1 does not start with the reset"
[[ $(grep -ac $'\r$' "$data/HOURS") == 2 && $(grep -ac $'\r$' "$data/COST") == 2 ]] ||
    tt_fail "the spool files do not hold one line per flight"
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "exit status $status after Esc"
tt_pass "F2 over two typed flights prints the job into LPT1 ($(stat -c %s "$data/LPT1") bytes)"

# --- LPT1 a FIFO without a reader: retried until a reader comes. ---
rm "$data/LPT1"
mkfifo "$data/LPT1"
lb_start_book
tt_wait_for "INPUT YEAR" || exit 1
tt_type "1988"; tt_send Enter
lb_grid_ready
lb_print_every_line
before=$(lb_bell_count)
# Two sweeps of the sums boxes, then one at every try of the printer.
lb_wait_bells $((before + 6)) 20
[[ $(tt_format '#{pane_dead}') == 0 ]] || tt_fail "the program ended while the printer was not ready"
[[ -p $data/LPT1 ]] || tt_fail "LPT1 is no longer a FIFO"
tt_pass "no reader: the program keeps trying, $(($(lb_bell_count) - before)) sweeps so far"

# A reader that keeps the FIFO open for the whole job (it also holds a
# writer end, so it never sees an end of file between the pages).
exec 3<>"$data/LPT1"
cat <&3 >"$TT_TMP/paper" &
reader=$!
tt_poll "$TT_TIMEOUT" job_done "$TT_TMP/paper" || tt_fail "the job did not come through the FIFO"
back_in_grid
kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
exec 3>&-

# The same job again, into a plain file this time: the bytes must be the
# same as those that waited for the reader.
rm "$data/LPT1"
lb_print_every_line
tt_poll "$TT_TIMEOUT" job_done "$data/LPT1" || tt_fail "the second job did not reach LPT1"
back_in_grid
cmp "$TT_TMP/paper" "$data/LPT1" >&2 ||
    tt_fail "the job through the FIFO ($(stat -c %s "$TT_TMP/paper") bytes) differs from the one printed at once"
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "exit status $status after Esc"
tt_pass "once a reader attaches the job is printed whole, byte for byte as a ready printer gets it"

# --- The real airledger turns the printed job into one PDF in prints/,
# named by today's date (the date on its signature lines) and the year. ---
ledger=$(tt_bin airledger) || exit 1
made=$("$ledger" --dir "$data" prints --paper letter) || tt_fail "airledger prints failed"
[[ $made == "$data/prints/$(date +%F)_log1988.pdf" ]] || tt_fail "airledger prints made '$made'"
# pdftotext spaces the double-width print out; blanks are squeezed.
text=$(pdftotext -layout "$made" - | tr -s " ") || tt_fail "pdftotext cannot read $made"
for want in "HOURS Page - 1 -" "COST Page - 1 -" "TOTALS 1988" "07/23|KLAX" "Signature"; do
    grep -qF -- "$want" <<<"$text" || tt_fail "the PDF lacks '$want'"
done
[[ -z $("$ledger" --dir "$data" prints) ]] || tt_fail "a second conversion made another PDF"
tt_pass "airledger prints made $made of the job, and nothing more the second time"
