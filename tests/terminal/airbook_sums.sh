#!/usr/bin/env bash
# airbook on a real terminal: flights typed into a new year, then F3 over a
# date range of them shows their sums in the box under the grid; leaving
# stores the whole year's totals in CENTURY.LGG.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
lb_folder

tt_start -d "$data" -e "PATH=$path" -- "$book"
lb_new_pilot 1988
tt_wait_for "[F2]=PRINT" || exit 1
tt_wait_for "  / 1" || exit 1

# The grid is drawn before start-up discards the keys typed ahead, so a key
# sent too early is lost: send cursor-down until one moves the cursor from
# line 1 to line 2 (screen row 3, tmux row 2), waiting for each.
cursor_row_is() { [[ $(tt_format '#{cursor_y}') == "$1" ]]; }
listening=""
for _ in 1 2 3 4 5; do
    tt_send Down
    if tt_poll 2 cursor_row_is 2; then listening=yes; break; fi
done
[[ -n $listening ]] || tt_fail "the grid never took a key"

# Three flights on lines 2 to 4: the date, then eight Tabs from FROM to the
# SEL column.
# The first also gets MEL hours (the column after SEL).
flight() {
    tt_type "$1"
    for _ in 1 2 3 4 5 6 7 8; do tt_send Tab; done
    tt_type "$2"
}
flight "07/01" "1520"
tt_send Enter
flight "07/15" "07"
tt_send Enter
flight "08/02" "30"
tt_wait_for "08/02│________│________│___________________│_______│_____│  │  │  │3.0│" || exit 1
tt_has "07/01│________│________│___________________│_______│_____│  │  │  │1.5│2.0│" || tt_fail "first flight not as typed"

# F3 over July.
tt_send F3
tt_wait_for "START DATE (Blank=Beginning)" || exit 1
tt_type "07"; tt_send Enter
tt_wait_for "END   DATE (Blank=End/Print last)" || exit 1
tt_type "07"; tt_send Enter
tt_wait_for "MAKE & MODEL (Blank = any/all)" || exit 1
tt_send Enter
tt_wait_for "TAIL Number (Blank = any/all)" || exit 1
tt_send Enter
tt_wait_for "<?> = toggle on/off" || exit 1
tt_send Enter
tt_wait_for "║ LDG =0     ║ NTLD=0     ║ APPR=0     ║ SEL =2.2   ║ MEL =2     ║ SES =0     ║" || exit 1
tt_wait_gone "START DATE" || exit 1
tt_has "1988 ╘═════════════════╛" || tt_fail "label row not redrawn"
tt_pass "F3 over July shows the sums of the July flights"

# Leaving stores the year's totals (all three flights) as record 89.
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "exit status $status after Esc"
[[ -f $TT_TMP/loafer-ran ]] || tt_fail "the menu program did not run"
size=$(stat -c %s "$data/CENTURY.LGG")
[[ $size == $((89 * 116)) ]] || tt_fail "CENTURY.LGG has $size bytes"
sel=$(od -An -tx1 -j $((88 * 116 + 12)) -N 4 "$data/CENTURY.LGG" | tr -s ' \n' ' ')
[[ $sel == " 66 66 26 83 " ]] || tt_fail "SEL total stored as$sel"
tt_pass "the year's totals are in CENTURY.LGG"
