#!/usr/bin/env python3
"""The terminal against the program: airbook and airtitle run in tmux and
get long random key sequences (every key of their tables, the dialogs, the
prompts with typing and erasing, resizes below 80 x 25 and back). After
every key, once the program waits for the next one, what tmux shows (text,
colours and blinking from capture-pane -e, the cursor) must be the screen
the program holds.

The program hands its screen over through the screen log of the test
builds (common/platform/terminal/screen_log.h): with AIRLEDGER_SCREEN_LOG
naming a file, it appends the screen it holds each time it waits for a key.
Programs built by ./run or installed have no screen log.

Usage: differential.py PROGRAM KEYS SEED  (AIR_BUILD_DIR, AIR_SOURCE_DIR set)
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

DOS_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def tmux(sock, *args, check=True):
    return subprocess.run(["tmux", "-L", sock, *args], check=check, capture_output=True, text=True).stdout


def parse_capture(text):
    """capture-pane -e output as rows of (char, fg, bg, blink) cells."""
    rows = []
    # The attributes run on from one line to the next.
    fg, bg, blink, bold = None, None, False, False
    for line in text.split("\n")[:25]:
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg, blink, bold = None, None, False, False
                    elif p == 1:
                        bold = True
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif p == 49:
                        bg = None
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        if p == 38:
                            fg = params[i + 2]
                        else:
                            bg = params[i + 2]
                        i += 2
                    i += 1
                pos = m.end()
                continue
            cells.append((line[pos], fg, bg, blink))
            pos += 1
        rows.append(cells)
    while len(rows) < 25:
        rows.append([])
    return rows


class ScreenLog:
    """The screen log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = b""
        self.last = (0, None, None)

    def last_record(self):
        """The last complete record: (count, kind, data)."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return self.last
        self.offset += len(chunk)
        self.pending += chunk
        end = self.pending.rfind(b"end\n")
        if end < 0:
            return self.last
        done, self.pending = self.pending[:end], self.pending[end + 4:]
        start = max(done.rfind(b"\nwait "), done.rfind(b"\nnotice "))
        text = done[start + 1 if start >= 0 else 0:].decode("utf-8")
        lines = text.split("\n")
        head = lines[0].split()
        if head[0] == "notice":
            self.last = (int(head[1]), "notice", None)
        else:
            row, col, visible = int(head[3]), int(head[4]), head[5] == "1"
            self.last = (int(head[1]), "wait", (lines[1:26], lines[26:51], row, col, visible))
        return self.last


def differences(model, shown, cursor):
    chars, colors, row, col, visible = model
    out = []
    for r in range(25):
        text = chars[r]
        for c in range(80):
            ch = text[c] if c < len(text) else " "
            code = colors[r][3 * c:3 * c + 3]
            mfg, mbg = int(code[:2], 16), int(code[2], 16)
            want_fg = DOS_TO_ANSI[mfg & 7] + (mfg & 8)
            want_bg = DOS_TO_ANSI[mbg & 7]
            want_blink = bool(mfg & 16)
            cells = shown[r]
            if c >= len(cells):
                # Left out by capture-pane: a blank in the terminal's colours.
                if ch != " " or want_bg != 0:
                    out.append(f"row {r + 1} col {c + 1}: model {ch!r} bg {want_bg}, terminal nothing")
                continue
            sch, sfg, sbg, sblink = cells[c]
            if sch != ch:
                out.append(f"row {r + 1} col {c + 1}: model {ch!r}, terminal {sch!r}")
            elif (sbg or 0) != want_bg:
                out.append(f"row {r + 1} col {c + 1} {ch!r}: model bg {want_bg}, terminal {sbg}")
            elif ch not in " \u00a0" and ((sfg if sfg is not None else 7) != want_fg or sblink != want_blink):
                out.append(f"row {r + 1} col {c + 1} {ch!r}: model fg {want_fg} blink {want_blink}, "
                           f"terminal fg {sfg} blink {sblink}")
    cx, cy, flag = cursor
    if flag != visible:
        out.append(f"cursor visible: model {visible}, terminal {flag}")
    elif visible and (cy + 1, cx + 1) != (row, min(col, 80)):
        out.append(f"cursor: model {row},{col}, terminal {cy + 1},{cx + 1}")
    return out


GRID_KEYS = ["Left", "Right", "Up", "Down", "Home", "End", "PPage", "NPage", "IC", "M-F1", "C-Left",
             "C-Right", "C-Home", "Tab", "BTab", "Enter", "BSpace", "F3", "F3", "F2", "DC"]
# A dialog's first question answered with typing and every way of erasing.
DIALOG = [["F3"], ["0"], ["7"], ["BSpace"], ["Left"], ["1"], ["2"], ["Escape"], ["0"], ["Left"], ["X"], ["Enter"]]
TITLE_KEYS = ["Left", "Right", "Up", "Down", "Home", "Tab", "Enter", "BSpace"]


def main():
    program, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    build, source = os.path.abspath(os.environ["AIR_BUILD_DIR"]), os.environ["AIR_SOURCE_DIR"]
    rng = random.Random(seed)
    tmp = tempfile.mkdtemp(prefix="airdiff-")
    data = os.path.join(tmp, "log")
    os.makedirs(os.path.join(tmp, "bin"))
    os.makedirs(data)
    shutil.copy(os.path.join(source, "data", "LOGTITLE.LGG"), data)
    with open(os.path.join(tmp, "bin", "LOAFER"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(tmp, "bin", "LOAFER"), 0o755)
    log = os.path.join(tmp, "screens")
    screens = ScreenLog(log)
    sock = f"airdiff-{os.getpid()}"
    cmd = (f"env TERM=xterm-256color PATH={tmp}/bin:{os.environ['PATH']} AIRLEDGER_SCREEN_LOG={log} "
           f"{os.path.join(build, program)}; sleep 86400")
    tmux(sock, "-f", "/dev/null", "new-session", "-d", "-s", "d", "-x", "80", "-y", "25", "-c", data, cmd)
    tmux(sock, "set-option", "-g", "status", "off")
    failures = []
    waits = 0
    small = False
    history = []

    def settle(what):
        nonlocal waits
        deadline = time.time() + 30
        while time.time() < deadline:
            n, kind, model = screens.last_record()
            if n > waits:
                break
            time.sleep(0.02)
        else:
            return f"after {what}: the program did not wait for a key again"
        waits = n
        # The terminal catches up with the program: poll until it agrees.
        deadline = time.time() + 10
        diff = []
        while time.time() < deadline:
            n, kind, model = screens.last_record()
            waits = max(waits, n)
            if kind == "notice":
                notice = " ".join(tmux(sock, "capture-pane", "-p").split())
                if "AirLedger needs a terminal of at least 80 x 25" in notice:
                    return None
                diff = ["the size notice is not shown"]
            else:
                shown = parse_capture(tmux(sock, "capture-pane", "-p", "-e", "-N"))
                cursor = tmux(sock, "display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
                diff = differences(model, shown, (int(cursor[0]), int(cursor[1]), cursor[2] == "1"))
                if not diff:
                    return None
            time.sleep(0.05)
        return f"after {what}:\n  " + "\n  ".join(diff[:12])

    def press(keys, literal=False, what=None):
        nonlocal small
        args = ["send-keys", "-t", "d"] + (["-l", "--"] if literal else []) + list(keys)
        tmux(sock, *args)
        history.append(what or " ".join(keys))
        if small:
            return None  # keys typed while the notice shows are dropped
        return settle(what or " ".join(keys))

    def step(fail):
        if fail:
            failures.append(fail + "\n  keys so far: " + " | ".join(history[-25:]))
        return fail is None

    try:
        if not step(settle("start")):
            raise StopIteration
        # The year prompt: typing and erasing, then the year.
        for keys in (["1", "9"], ["BSpace"], ["Left"], ["7"], ["Escape"], ["x"], ["BSpace"]):
            if not step(press(keys)):
                raise StopIteration
        if program == "airbook":
            for text in ("1988", "Jo Pilot", "CFI1234567", "y"):
                for ch in text:
                    if not step(press([ch], literal=True)):
                        raise StopIteration
                if not step(press(["Enter"])):
                    raise StopIteration
        elif not step(press(["Enter"])):
            raise StopIteration
        keys = GRID_KEYS if program == "airbook" else TITLE_KEYS
        for i in range(count):
            roll = rng.random()
            if roll < 0.03:
                small = True
                tmux(sock, "resize-window", "-t", "d", "-x", str(rng.randint(40, 79)), "-y", str(rng.randint(10, 24)))
                history.append("resize small")
                fail = settle("resize below 80 x 25")
                if not step(fail):
                    break
                small = False
                tmux(sock, "resize-window", "-t", "d", "-x", "80", "-y", "25")
                history.append("resize back")
                if not step(settle("resize back to 80 x 25")):
                    break
                continue
            if roll < 0.06 and program == "airbook":
                fail = None
                for k in DIALOG:
                    fail = fail or press(k)
            elif roll < 0.55:
                key = rng.choice(keys)
                fail = press([key])
            else:
                fail = press([rng.choice("0123456789.,/ABCXYZabcxyz ")], literal=True)
            if not step(fail):
                break
        else:
            # Leaving: Esc saves and ends airbook, End ends airtitle.
            history.append("leave")
            tmux(sock, "send-keys", "-t", "d", "Escape" if program == "airbook" else "End")
    except StopIteration:
        pass
    finally:
        subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print(f"FAIL: {program}, seed {seed}: the terminal does not show the program's screen")
        print(failures[0])
        return 1
    print(f"ok: {program}, seed {seed}: {len(history)} keys, the terminal showed every screen")
    return 0


if __name__ == "__main__":
    sys.exit(main())
