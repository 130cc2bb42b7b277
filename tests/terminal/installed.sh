#!/usr/bin/env bash
# The programs as installed: cmake --install into a temporary prefix puts the
# programs, the first titles file, the manual pages and the shell completion
# where the system looks for them. Started in an empty folder, the installed
# airbook and airtitle end as they always did, and after the terminal is
# restored say on standard error which file is missing where, with the exact
# command that copies the installed titles file; that command works, and
# airbook then starts.
set -uo pipefail
source "$(dirname "$0")/lib.bash"

prefix=$TT_TMP/prefix
cmake --install "${AIR_BUILD_DIR:?}" --prefix "$prefix" >"$TT_TMP/install.log" 2>&1 ||
    tt_fail "cmake --install failed: $(cat "$TT_TMP/install.log")"
for f in bin/airbook bin/airtitle bin/airledger share/airledger/LOGTITLE.LGG \
    share/man/man1/airbook.1.gz share/man/man1/airtitle.1.gz share/man/man1/airledger.1.gz \
    share/bash-completion/completions/airledger; do
    [[ -f $prefix/$f ]] || tt_fail "not installed: $f"
done
tt_pass "installed layout"

# A folder whose name the shell would split or expand.
folder="$TT_TMP/my logs \$HOME"
mkdir -p "$folder"

check_hint() {  # what: the hint is one line on the normal screen after the restore
    local what=$1 status state
    status=$(tt_wait_exit) || exit 1
    [[ $status == 1 ]] || tt_fail "$what: exit status $status, expected 1"
    tt_modes_restored
    state=$(tt_format 'alternate=#{alternate_on}')
    [[ $state == alternate=0 ]] || tt_fail "$what: terminal left as $state"
    tt_wait_for "$what: no titles file LOGTITLE.LGG in $folder; to start a log-book there: cp"
}

tt_start -x 200 -d "$folder" -- "$prefix/bin/airbook"
tt_wait_for "INPUT YEAR"
tt_type 1988
tt_send Enter
check_hint airbook
tt_pass "airbook: the hint after the restore"

tt_start -x 200 -d "$folder" -- "$prefix/bin/airtitle"
tt_wait_for "DOS ERROR # 53"
tt_send x
check_hint airtitle
copy=$(tt_capture | sed -n 's/^airtitle: .*; to start a log-book there: //p')
[[ $copy == "cp $prefix/share/airledger/LOGTITLE.LGG '$folder/'" ]] || tt_fail "airtitle: copy command \"$copy\""
tt_pass "airtitle: the hint names the installed titles file"

# The command as the hint gives it, run by the shell.
bash -c "$copy" || tt_fail "the copy command failed: $copy"
cmp -s "$folder/LOGTITLE.LGG" "$prefix/share/airledger/LOGTITLE.LGG" || tt_fail "the copy command copied nothing"
tt_start -x 200 -d "$folder" -- "$prefix/bin/airbook"
tt_wait_for "INPUT YEAR"
tt_type 1988
tt_send Enter
tt_wait_for "YOUR NAME:"
tt_pass "after the copy command airbook starts a year"

# Standard error only: the hint is the one line there.
rm -f "$folder/LOGTITLE.LGG"
tt_start -x 200 -d "$folder" -- bash -c 'exec "$0" 2>"$1"' "$prefix/bin/airbook" "$TT_TMP/stderr"
tt_wait_for "INPUT YEAR"
tt_type 1988
tt_send Enter
[[ $(tt_wait_exit) == 1 ]] || tt_fail "airbook with standard error in a file: wrong exit status"
[[ $(wc -l <"$TT_TMP/stderr") == 1 ]] && grep -q "^airbook: no titles file LOGTITLE.LGG in " "$TT_TMP/stderr" ||
    tt_fail "standard error: $(cat "$TT_TMP/stderr")"
tt_pass "the hint is one line on standard error"
