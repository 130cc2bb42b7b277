#!/usr/bin/env python3
"""Reads an strace of airbook (trace=openat,close,pread64,pwrite64,write,
rename,renameat,renameat2, -xx) and checks
that each text shown before slow work reached the terminal before that work
began: the owner screen and "LOADING" before the year file's records after
the header are read, " CLOSING " before the year file's new content is
written, " BALANCING " before the century file's is, the print dialog's
last status and " BALANCING " before the printer is opened, and the
start-up sweep's bell after the grid and sums box it follows.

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
        elif call == "close" and result == 0:
            # A number closed may come back from a call not traced (a pipe).
            fds.pop(int(args), None)
        elif call == "pread64" and result > 0:
            fd = int(args.split(",", 1)[0])
            offset = int(args.rsplit(",", 1)[1])
            events.append(("read", fds.get(fd, "?"), out, offset))
        elif call in ("write", "pwrite64") and result >= 0:
            fd = int(args.split(",", 1)[0])
            if fd > 2:
                events.append(("write", fds.get(fd, "?"), out, None))
        elif call in ("rename", "renameat", "renameat2") and result == 0:
            target = STRING.findall(args)[-1]
            events.append(("write", unhex(target).decode("utf-8", "replace").rsplit("/", 1)[-1], out, None))
    failures = []

    def before(text, what, shown, since=b""):
        # Sent after `since` (what the terminal had got at an earlier point)
        # and before the work.
        if text.encode() not in shown[len(since):]:
            failures.append(f"{text!r} had not reached the terminal when {what}")

    def touching(kind, *names):
        """Events of a kind on a file or its temporary copy (".NAME.tmp-...")."""
        return [e for e in events if e[0] == kind and any(e[1] == n or e[1].startswith("." + n + ".tmp") for n in names)]

    reads = [e for e in touching("read", year) if e[3] >= 86]
    if not reads:
        failures.append("the year file's records were never read")
    else:
        for text in ("This Pilot's Log-Book belongs to", "Year of", "LOADING"):
            before(text, "the year file's second record was read", reads[0][2])
    spools, printer = touching("write", "HOURS", "COST"), touching("write", "LPT1")
    if not spools or not printer:
        failures.append("the print job did not write its spool files and the printer")
    else:
        before("Print to last day processed only.", "the printer was written", printer[0][2])
        before("BALANCING", "the printer was written", printer[0][2], since=spools[-1][2])
    saves = [e for e in touching("write", year) if not printer or len(e[2]) > len(printer[-1][2])]
    if not saves:
        failures.append("the year file was not written after the print")
    else:
        before("CLOSING", "the year file was written", saves[0][2], since=printer[-1][2] if printer else b"")
        century = [e for e in touching("write", "CENTURY.LGG") if len(e[2]) >= len(saves[0][2])]
        if not century:
            failures.append("the century file was not written after the year")
        else:
            before("BALANCING", "the century file was written", century[0][2], since=saves[0][2])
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
