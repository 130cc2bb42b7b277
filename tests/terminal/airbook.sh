#!/usr/bin/env bash
# airbook on a real terminal: the opening screen, leaving through the menu
# program, a missing titles file, and a new pilot's first flight typed in,
# saved, and shown again at the next start, with the year file's bytes.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
lb_folder

# The opening screen, then X: through the menu program.
tt_start -d "$data" -e "PATH=$path" -- "$book"
tt_wait_for "INPUT YEAR.....e.g.,1988:" || exit 1
tt_has "The Airledger will hold 200 year's of information" || tt_fail "first line missing"
tt_has " X = ABORT   [BLANK] = Current yr  1900>YR>2099 = ABORT   Max entries/yr = 300" || tt_fail "bar missing"
[[ $(tt_format '#{cursor_x},#{cursor_y}') == "28,2" ]] || tt_fail "cursor not on the year field: $(tt_format '#{cursor_x},#{cursor_y}')"
tt_type "X"
tt_send Enter
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "menu program exit status $status"
[[ -f $TT_TMP/loafer-ran ]] || tt_fail "LOAFER did not run"
[[ ! -e $data/LOG1988.LGG ]] || tt_fail "a year file was created"
tt_pass "opening screen; X starts the menu program"

# No titles file: quiet end, failure status.
mkdir -p "$TT_TMP/empty"
tt_start -d "$TT_TMP/empty" -e "PATH=$path" -- "$book"
tt_wait_for "INPUT YEAR" || exit 1
tt_type "1988"
tt_send Enter
status=$(tt_wait_exit) || exit 1
[[ $status != 0 ]] || tt_fail "missing titles ended with status 0"
tt_has "DOS ERROR" && tt_fail "missing titles showed a message"
[[ ! -e $TT_TMP/empty/LOG1988.LGG ]] || tt_fail "year file created without titles"
tt_pass "missing LOGTITLE.LGG ends quietly with status $status"

# A new pilot types a flight.
tt_start -d "$data" -e "PATH=$path" -- "$book"
lb_new_pilot 1988
lb_grid_ready
tt_has "  / 1" || tt_fail "placeholder lines not shown"
# A full field leaves the cursor on the next column already; a shorter
# one is left with Tab.
tt_type "07/22"
tt_type "KSFO"; tt_send Tab
tt_type "KLAX"; tt_send Tab
tt_type "Checkride"; tt_send Tab
tt_type "PA28-18"
tt_type "N123A"; tt_send Tab Tab Tab
tt_type "15"
tt_wait_for "07/22│KSFO____│KLAX____│Checkride__________│PA28-18│N123A│  │  │  │1.5│" || exit 1
rm -f "$TT_TMP/loafer-ran"
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "exit status $status after Esc"
[[ -f $TT_TMP/loafer-ran ]] || tt_fail "LOAFER did not run after Esc"
size=$(stat -c %s "$data/LOG1988.LGG")
[[ $size == 25886 ]] || tt_fail "year file has $size bytes"
record=$(od -An -tx1 -j 86 -N 86 "$data/LOG1988.LGG" | tr -s ' \n' ' ')
expect_text=$(printf '07/22KSFO____KLAX____Checkride__________PA28-18N123A' | od -An -tx1 | tr -s ' \n' ' ')
[[ $record == "$expect_text"* ]] || tt_fail "text columns stored as: $record"
hour=$(od -An -tu1 -j $((86 + 55)) -N 1 "$data/LOG1988.LGG" | tr -d ' ')
[[ $hour == 115 ]] || tt_fail "hour cell stored as $hour"
tt_pass "a flight typed into a new year is saved"

# The next start shows the same line.
tt_start -d "$data" -e "PATH=$path" -- "$book"
tt_wait_for "INPUT YEAR" || exit 1
tt_type "1988"; tt_send Enter
lb_grid_ready
tt_has "07/22│KSFO____│KLAX____│Checkride__________│PA28-18│N123A│ 0│ 0│ 0│1.5│" || tt_fail "the saved line is not shown"
tt_has "Jo Pilot" && tt_fail "owner screen still shown over the grid"
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "exit status $status"
tt_pass "the flight shows again at the next start"
