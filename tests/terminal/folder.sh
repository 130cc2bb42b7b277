#!/usr/bin/env bash
# The log-book folder of the full-screen programs on a real terminal: started
# in an empty current directory, airtitle works in the folder AIRLEDGER_DIR
# names and airbook in the one --dir names (over AIRLEDGER_DIR); what they
# write lands there and nothing in the current directory.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

title=$(tt_bin airtitle) || exit 1
book=$(tt_bin airbook) || exit 1
logs="$TT_TMP/my logs"
other=$TT_TMP/other
here=$TT_TMP/here
mkdir -p "$logs" "$other" "$here"
cp "${AIR_SOURCE_DIR:?}/data/LOGTITLE.LGG" "$logs/"

tt_start -d "$here" -e "AIRLEDGER_DIR=$logs" -- "$title"
tt_wait_for "Your name:?"
tt_type "Jo Pilot"
tt_send Enter
tt_wait_for "Cert / SS# / tel# / etc.?"
tt_send Enter
tt_wait_for "*FUEL, MISC & MAINT/RENTAL"
tt_send End
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "airtitle in AIRLEDGER_DIR ended with status $status"
grep -q "Jo Pilot" "$logs/LOGTITLE.LGG" || tt_fail "the name is not in $logs/LOGTITLE.LGG"
[[ -f $logs/CENTURY.LGG ]] || tt_fail "no CENTURY.LGG in $logs"
tt_pass "airtitle works in the folder of AIRLEDGER_DIR"

# --dir wins over AIRLEDGER_DIR (which names a folder without titles).
tt_start -d "$here" -e "AIRLEDGER_DIR=$other" -- "$book" --dir "$logs"
lb_new_pilot 1988
lb_grid_ready
tt_send Escape
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "airbook --dir ended with status $status"
[[ -f $logs/LOG1988.LGG ]] || tt_fail "no LOG1988.LGG in $logs: $(ls -A "$logs")"
tt_pass "airbook works in the folder of --dir"

[[ -z $(ls -A "$here") && -z $(ls -A "$other") ]] ||
    tt_fail "files outside the folder: $(ls -A "$here" "$other")"
tt_pass "nothing written in the current directory"
echo "folder: all passed"
