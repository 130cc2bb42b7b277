#!/usr/bin/env python3
"""Reads an strace of airbook (trace=openat,pread64,write, -xx) and checks
that each text shown before slow work reached the terminal before that work
began: the owner screen and "LOADING" before the year file's records after
the header are read, " CLOSING " before the new year file is written,
" BALANCING " before the century file is written, the print dialog's last
status before the printer is opened, and the start-up sweep's bell after
the grid and sums box it follows.

Usage: before_work.py TRACE YEARFILE
"""
import re
import sys

CALL = re.compile(r'^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)')
STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')


def unhex(s):
    return bytes(int(s[i + 2:i + 4], 16) for i in range(0, len(s), 4))


def main():
    trace, year = sys.argv[1], sys.argv[2]
    out = b""
    fds = {}
    events = []  # (what, name, terminal output so far)
    for line in open(trace, encoding="ascii", errors="replace"):
        m = CALL.match(line)
        if not m:
            continue
        call, args, result = m.group(1), m.group(2), int(m.group(3))
        first = STRING.search(args)
        if call == "write" and args.startswith("1,") and first:
            out += unhex(first.group(1))
        elif call == "openat" and first and result >= 0:
            name = unhex(first.group(1)).decode("utf-8", "replace").rsplit("/", 1)[-1]
            fds[result] = name
            events.append(("open", name, out, args))
        elif call == "pread64" and result > 0:
            fd = int(args.split(",", 1)[0])
            offset = int(args.rsplit(",", 1)[1])
            events.append(("read", fds.get(fd, "?"), out, offset))
    failures = []

    def before(text, what, shown, since=b""):
        # Sent after `since` (what the terminal had got at an earlier point)
        # and before the work.
        if text.encode() not in shown[len(since):]:
            failures.append(f"{text!r} had not reached the terminal when {what}")

    def opens(prefix):
        return [e for e in events if e[0] == "open" and e[1].startswith(prefix)]

    reads = [e for e in events if e[0] == "read" and e[1] == year and e[3] >= 86]
    if not reads:
        failures.append("the year file's records were never read")
    else:
        for text in ("This Pilot's Log-Book belongs to", "Year of", "LOADING"):
            before(text, "the year file's second record was read", reads[0][2])
    spools, printer = opens(".HOURS.tmp") + opens(".COST.tmp"), opens("LPT1")
    if not spools or not printer:
        failures.append("the print job did not write its spool files and open the printer")
    else:
        before("Print to last day processed only.", "the printer was opened", printer[0][2])
        before("BALANCING", "the printer was opened", printer[0][2], since=spools[-1][2])
    temps = opens("." + year + ".tmp")
    if not temps:
        failures.append("the year file was never written")
    else:
        before("CLOSING", "the new year file was opened", temps[-1][2], since=printer[-1][2] if printer else b"")
        century = [e for e in opens("CENTURY.LGG") if len(e[2]) >= len(temps[-1][2])]
        if not century:
            failures.append("the century file was not opened after the save")
        else:
            before("BALANCING", "the century file was opened after the save", century[0][2], since=temps[-1][2])
    bell = out.find(b"\x07")
    if bell < 0:
        failures.append("no bell")
    else:
        before("[Shift-Tab]=Bck", "the start-up sweep's bell rang", out[:bell])
        before("\u255d", "the start-up sweep's bell rang", out[:bell])
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("ok: owner and LOADING, CLOSING, BALANCING and the print status reached the terminal before their work")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
