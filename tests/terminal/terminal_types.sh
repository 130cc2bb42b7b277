#!/usr/bin/env bash
# Terminal types the programs cannot draw on are refused before the screen
# is touched: an unknown type and one that cannot put the cursor anywhere
# ("dumb") get the same one line naming the type, and status 2.
set -uo pipefail
source "$(dirname "$0")/lib.bash"

for program in airbook airtitle; do
    bin=$(tt_bin "$program") || exit 1
    for type in dumb airtest-no-such-terminal; do
        tt_start -x 200 -t "$type" -- "$bin"
        status=$(tt_wait_exit) || exit 1
        [[ $status == 2 ]] || tt_fail "$program, TERM=$type: exit status $status"
        screen=$(tt_capture | sed '/^$/d')
        [[ $screen == "$program: cannot use this terminal (TERM=$type): "* && $screen != *$'\n'* ]] ||
            tt_fail "$program, TERM=$type: not one line naming the type: $(printf '%q' "$screen")"
        tt_modes_restored
        tt_pass "$program refuses TERM=$type"
    done
done
echo "terminal_types: all passed"
