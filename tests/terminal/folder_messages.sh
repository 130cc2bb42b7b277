#!/usr/bin/env bash
# What a failure of the folder says once the terminal is restored: the DOS
# screen keeps its number, and standard error gets one line naming the
# file, the folder and the reason. Text taken from the folder (who holds a
# year, as written into the lock file by another program) reaches the
# terminal with its control characters made visible, never as commands.
set -uo pipefail
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/logbook.bash"

book=$(tt_bin airbook) || exit 1
lb_folder

# The lock file a named pipe: DOS ERROR # 75, then the line on stderr.
mkfifo "$data/.airledger.lock"
tt_start -d "$data" -e "PATH=$path" -- bash -c 'exec "$0" 2>"$1"' "$book" "$TT_TMP/stderr"
tt_wait_for "INPUT YEAR" || exit 1
tt_type 1988
tt_send Enter
[[ $(tt_wait_exit) == 1 ]] || tt_fail "a FIFO as the lock file: wrong exit status"
want="airbook: cannot open the lock file .airledger.lock in $data: a named pipe, not a file"
[[ $(cat "$TT_TMP/stderr") == "$want" ]] || tt_fail "stderr holds: $(cat "$TT_TMP/stderr"), not: $want"
tt_pass "a FIFO as the lock file is named on standard error"
rm -f "$data/.airledger.lock"

# Another program holds 1988 and wrote an escape sequence as its name (a
# POSIX record lock on the year's slot conflicts with ours). The title of
# the terminal stays as it was; the holder is shown as text.
python3 - "$data/.airledger.lock" "$TT_TMP/held" <<'EOF' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
slot = (1988 - 1900) * 64
os.pwrite(fd, b"\x1b]2;owned\x07 process 1".ljust(64, b"\0"), slot)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 64, slot)
open(sys.argv[2], "w").close()
time.sleep(60)
EOF
holder=$!
tt_poll 10 test -e "$TT_TMP/held" || tt_fail "the holder did not start"
tt_start -d "$data" -e "PATH=$path" -- bash -c 'exec "$0" 2>"$1"' "$book" "$TT_TMP/stderr"
title=$(tt_format '#{pane_title}')
tt_wait_for "INPUT YEAR" || exit 1
tt_type 1988
tt_send Enter
[[ $(tt_wait_exit) == 1 ]] || tt_fail "a year held elsewhere: wrong exit status"
kill "$holder"
wait "$holder" 2>/dev/null
[[ $(tt_format '#{pane_title}') == "$title" ]] || tt_fail "the holder's text changed the terminal's title"
grep -qF 'airbook: LOG1988.LGG is in use by ^[]2;owned^G process 1 (in ' "$TT_TMP/stderr" ||
    tt_fail "stderr holds: $(cat -v "$TT_TMP/stderr")"
! grep -q $'\e' "$TT_TMP/stderr" || tt_fail "an escape character reached standard error"
tt_pass "the holder's name is shown as text"
