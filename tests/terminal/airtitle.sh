#!/usr/bin/env bash
# The titles program on a real terminal. A new pilot starts airtitle in an
# empty log-book folder holding only the first titles file, answers the two
# questions, changes one title and one total and presses End: the titles
# file, record 1 of CENTURY.LGG and the page in LPT1 must hold what was
# typed, and the last screen must stay readable after the program. Then a
# folder without a titles file: the DOS error 53 is shown, a key ends the
# program with status 1.
set -uo pipefail
source "$(dirname "$0")/lib.bash"

prog=$(tt_bin airtitle) || exit 1
data="$TT_TMP/data"
mkdir -p "$data"
cp "${AIR_SOURCE_DIR:?}/data/LOGTITLE.LGG" "$data/"

tt_start -d "$data" -- "$prog"
tt_wait_for "Your name:?"
tt_type "Jane Q. Pilot, ATP"
tt_send Enter
tt_wait_for "Cert / SS# / tel# / etc.?"
tt_type "CFI 12345"
tt_send Enter
tt_wait_for "*FUEL, MISC & MAINT/RENTAL dedicated to Expense \$"
tt_has "*Name: Jane Q. Pilot, ATP" || tt_fail "the name is not in the notes"
tt_has "10.- SEL   │    0.0 hrs" || tt_fail "no zero hours on a first run"
tt_pass "questions asked, screen drawn"

# Row 1's title, then row 4's value field: the units land before the fixed
# point, the last digit after it.
tt_type "WINGS"
tt_send Enter Down Down Tab
tt_type "  1234"
tt_wait_for "10.- SEL   │  123.4 hrs"
tt_has " 7.- WINGS │      0 number of" || tt_fail "the title was not typed over"
tt_send End
status=$(tt_wait_exit) || exit 1
[[ $status == 0 ]] || tt_fail "airtitle ended with status $status"
# The last screen stays on the terminal after it has been given back.
tt_has "10.- SEL   │  123.4 hrs" || tt_fail "the last screen is not left on the terminal"
tt_pass "End saved and ended with status 0"

python3 - "$data" <<'EOF' || tt_fail "the saved files do not hold what was typed"
import os, re, struct, sys
data = sys.argv[1]

def mbf_single(b):
    if b[3] == 0:
        return 0.0
    frac = ((b[2] | 0x80) << 16) | (b[1] << 8) | b[0]
    value = frac * 2.0 ** (b[3] - 152)
    return -value if b[2] & 0x80 else value

titles = open(os.path.join(data, "LOGTITLE.LGG"), "rb").read()
lines = titles.split(b"\r\n")
assert len(lines) == 27 and lines[26] == b"", lines
assert lines[0] == b"Jane Q. Pilot, ATP", lines[0]
assert lines[1] == b"CFI 12345", lines[1]
assert lines[2] == b"WINGS ", lines[2]
assert lines[5] == b"SEL   ", lines[5]
assert all(len(t) == 6 for t in lines[2:26]), lines

century = open(os.path.join(data, "CENTURY.LGG"), "rb").read()
assert len(century) == 116, len(century)
assert century[12:16] == bytes([0xCD, 0xCC, 0x76, 0x87]), century[12:16].hex()
assert abs(mbf_single(century[12:16]) - 123.4) < 1e-4
assert century[:12] == bytes(12) and century[16:] == bytes(100), century.hex()

page = open(os.path.join(data, "LPT1"), "rb").read()
assert page.startswith(b"\x9b@\x8ePREVIOUS YEARS ACCUMULATED TOTALS \r\n\r\n"), page[:60]
assert page.endswith(b"30.- RENTAL        0\r\n\x8c"), page[-30:]
lines = page[2:-1].split(b"\r\n")
assert re.fullmatch(rb" {25}\x8e\d\d-\d\d-\d{4}", lines[2]), lines[2]
assert lines[4] == b" TALLYWINGS AIRLEDGER \x94\x0fCopyright (C) AirLedger developers\x92", lines[4]
assert lines[6] == b"\x8eJane Q. Pilot, ATP\x94   CFI 12345", lines[6]
assert lines[8] == b" 7.- WINGS         0", lines[8]
assert lines[11] == b"10.- SEL       123.4", lines[11]
assert len(lines) == 33 and lines[32] == b"", len(lines)
EOF
tt_pass "LOGTITLE.LGG, record 1 and the page hold what was typed"

# No titles file: the error is shown where the program shows its messages,
# a key ends the run, and nothing is created.
empty="$TT_TMP/empty"
mkdir -p "$empty"
tt_start -d "$empty" -- "$prog"
tt_wait_for " DOS ERROR # 53 Press <Any Key>."
row1=$(tt_capture | head -n 1)
[[ $row1 == "$(printf '%39s' '') DOS ERROR # 53 Press <Any Key>." ]] || tt_fail "the message is not at row 1, column 40: \"$row1\""
tt_type "x"
status=$(tt_wait_exit) || exit 1
[[ $status == 1 ]] || tt_fail "a missing titles file ended with status $status"
tt_has " DOS ERROR # 53 Press <Any Key>." || tt_fail "the message did not stay on the terminal"
[[ -z $(ls -A "$empty") ]] || tt_fail "files were created: $(ls -A "$empty")"
tt_pass "missing LOGTITLE.LGG: DOS ERROR # 53, status 1"
