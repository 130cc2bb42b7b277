#!/usr/bin/env python3
"""The terminal against the program: airbook and airtitle run in tmux and
get long random key sequences (every key of their tables, the dialogs, the
prompts with typing and erasing, resizes below 80 x 25 and back). After
every key, once the program waits for the next one, what tmux shows (text,
colours and blinking from capture-pane -e, the cursor) must be the screen
the program holds.

The program runs under a given terminal type and locale: it then sends that
type's own terminfo strings, which tmux takes as the terminal does. What
counts as the program's screen follows what the type can show: without
colours the coloured background is reverse video and bright is bold, with
8 colours bright is bold, and without civis a hidden cursor stays visible.
In a locale that is not UTF-8, lines, blocks and shades must come out of the
line-drawing set (double lines as single ones, every shade as the
checkerboard), a full block may be a blank in reverse video, and other
characters beyond ASCII may be an ASCII letter of the same look.

The program hands its screen over through the screen log of the test
builds (common/platform/terminal/screen_log.h): with AIRLEDGER_SCREEN_LOG
naming a file, it appends the screen it holds each time it waits for a key.
Programs built by ./run or installed have no screen log.

Usage: differential.py PROGRAM KEYS SEED [TERM [LOCALE]]
       differential.py --matrix KEYS SEED  every terminal type under a UTF-8
           and the C locale, a few at a time; prints the table of waits whose
           screen the terminal did not show
(AIR_BUILD_DIR, AIR_SOURCE_DIR set)
"""
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

DOS_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def tmux(sock, *args, check=True):
    return subprocess.run(["tmux", "-L", sock, *args], check=check, capture_output=True, text=True).stdout


# What tmux shows for the vt100 line-drawing letters.
LINE_DRAWING = dict(zip("jklmnqtuvwxa`f~0", "┘┐┌└┼─├┤┴┬│▒◆°·█"))
# Letters some terminals add to the set (tmux draws them as letters): rxvt's
# and st's arrows and block.
EXTRA_LINE_DRAWING = {"rxvt": dict(zip("ABCDE", "↑↓→←█")), "st": dict(zip("ABCDE", "↑↓→←█"))}


def line_drawing(term):
    glyphs = dict(LINE_DRAWING)
    glyphs.update(EXTRA_LINE_DRAWING.get(re.split(r"[-.]", term)[0], {}))
    return glyphs


def parse_capture(text, glyphs=LINE_DRAWING):
    """capture-pane -e output as rows of (char, fg, bg, blink, bold, reverse)
    cells; the line-drawing set (shifted in with SO) is read as its glyphs."""
    rows = []
    # The attributes run on from one line to the next.
    fg, bg, blink, bold, rev = None, None, False, False, False
    acs = False
    for line in text.split("\n")[:25]:
        cells = []
        pos = 0
        while pos < len(line):
            if line[pos] in "\x0e\x0f":
                acs = line[pos] == "\x0e"
                pos += 1
                continue
            m = SGR.match(line, pos)
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg, bg, blink, bold, rev = None, None, False, False, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif p == 7:
                        rev = True
                    elif p == 27:
                        rev = False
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
            ch = glyphs.get(line[pos], line[pos]) if acs else line[pos]
            cells.append((ch, fg, bg, blink, bold, rev))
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


class Kind:
    """What a terminal type and a locale can show."""

    def __init__(self, term, utf8):
        caps = subprocess.run(["infocmp", "-1", term], capture_output=True, text=True, check=True).stdout
        colors = re.search(r"\bcolors#(0x[0-9a-f]+|\d+)", caps)
        self.colors = int(colors.group(1), 0) if colors else 0
        self.hides = re.search(r"\bcivis=", caps) is not None
        self.utf8 = utf8


# Without UTF-8: the line-drawing glyph that shows each box, block and shade
# glyph (the set has single lines only and one shade).
FOLD = {}
for group, single in (("╔╓╒┌", "┌"), ("╗╖╕┐", "┐"), ("╚╙╘└", "└"), ("╝╜╛┘", "┘"), ("╠╟╞├", "├"),
                      ("╣╢╡┤", "┤"), ("╦╥╤┬", "┬"), ("╩╨╧┴", "┴"), ("╬╫╪┼", "┼"), ("═─", "─"), ("║│", "│"),
                      ("░▒▓", "▒"), ("█▄▀▌▐■", "█")):
    for g in group:
        FOLD[g] = single


def glyph_shown(want, got, kind):
    if got == want or kind.utf8:
        return got == want
    if want in FOLD:
        return got == FOLD[want]
    if ord(want) < 128:
        return False
    # Another character beyond ASCII: its letter without accents, or any
    # ASCII stand-in for a symbol.
    base = unicodedata.normalize("NFKD", want)[0]
    if base.isalpha():
        return got.lower() == base.lower() and ord(got) < 128
    return ord(got) < 128 and got != " "


def differences(model, shown, cursor, kind):
    chars, colors, row, col, visible = model
    out = []
    for r in range(25):
        text = chars[r]
        for c in range(80):
            ch = text[c] if c < len(text) else " "
            code = colors[r][3 * c:3 * c + 3]
            mfg, mbg = int(code[:2], 16), int(code[2], 16)
            want_blink = bool(mfg & 16)
            cells = shown[r]
            sch, sfg, sbg, sblink, sbold, srev = cells[c] if c < len(cells) else (" ", None, None, False, False, False)
            where = f"row {r + 1} col {c + 1} {ch!r}"
            block = ch == "█" and sch == " " and srev and not kind.utf8  # a full block as a reverse blank
            if block:
                sch = ch
            if not glyph_shown(ch, sch, kind):
                out.append(f"row {r + 1} col {c + 1}: model {ch!r}, terminal {sch!r}")
                continue
            blank = ch in " \u00a0" or block
            if kind.colors == 0:
                # No colours: a coloured background is reverse video, a
                # bright foreground bold.
                if srev != (mbg != 0) ^ block:
                    out.append(f"{where}: model bg {mbg}, terminal reverse {srev}")
                elif not blank and sbold != bool(mfg & 8):
                    out.append(f"{where}: model fg {mfg}, terminal bold {sbold}")
                continue
            want_fg = DOS_TO_ANSI[mfg & 7] + (mfg & 8)
            want_bg = DOS_TO_ANSI[mbg & 7]
            fg = 7 if sfg is None else sfg
            bg = 0 if sbg is None else sbg
            if kind.colors < 16 and sbold and fg < 8:
                fg += 8  # bright as bold
            if srev:
                fg, bg = bg, fg
            if block:
                want_bg, bg = want_fg, bg  # the block shows its foreground
            if kind.colors < 16:
                want_bg, bg = want_bg & 7, bg & 7  # no bright backgrounds
            if bg != want_bg:
                out.append(f"{where}: model bg {want_bg}, terminal {bg}")
            elif not blank and (fg != want_fg or sblink != want_blink):
                out.append(f"{where}: model fg {want_fg} blink {want_blink}, terminal fg {fg} blink {sblink}")
    cx, cy, flag = cursor
    if not kind.hides:
        visible = visible or flag  # a type without civis cannot hide it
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


class Run:
    """One program under one terminal type and locale."""

    def __init__(self, program, count, seed, term="xterm-256color", locale="C.UTF-8", keep_going=False):
        self.program, self.count, self.seed, self.term, self.locale = program, count, seed, term, locale
        self.keep_going = keep_going  # count every mismatching wait instead of stopping at the first
        self.shows = Kind(term, utf8=re.search(r"utf-?8", locale, re.I) is not None)
        self.glyphs = line_drawing(term)
        self.failures = []
        self.waits = 0
        self.history = []

    def go(self):
        build, source = os.path.abspath(os.environ["AIR_BUILD_DIR"]), os.environ["AIR_SOURCE_DIR"]
        rng = random.Random(self.seed)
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
        sock = f"airdiff-{os.getpid()}-{self.term}-{self.locale}-{self.seed}"
        cmd = (f"env TERM={self.term} LANG={self.locale} LC_ALL={self.locale} PATH={tmp}/bin:{os.environ['PATH']} "
               f"AIRLEDGER_SCREEN_LOG={log} ASAN_OPTIONS=detect_leaks=0 {os.path.join(build, self.program)}; "
               f"sleep 86400")
        tmux(sock, "-f", "/dev/null", "new-session", "-d", "-s", "d", "-x", "80", "-y", "25", "-c", data, cmd)
        tmux(sock, "set-option", "-g", "status", "off")
        patience = 1.5 if self.keep_going else 10
        small = False
        history = self.history

        def settle(what):
            deadline = time.time() + 30
            while time.time() < deadline:
                n, kind, model = screens.last_record()
                if n > self.waits:
                    break
                time.sleep(0.02)
            else:
                raise StopIteration(f"after {what}: the program did not wait for a key again")
            self.waits = n
            # The terminal catches up with the program: poll until it agrees.
            deadline = time.time() + patience
            diff = []
            while time.time() < deadline:
                n, kind, model = screens.last_record()
                self.waits = max(self.waits, n)
                if kind == "notice":
                    shown = tmux(sock, "capture-pane", "-p", "-e")
                    notice = " ".join(shown.split())
                    if "AirLedger needs a terminal of at least 80 x 25" in notice and "\x0e" not in shown:
                        return None
                    diff = ["the size notice is not shown"]
                else:
                    shown = parse_capture(tmux(sock, "capture-pane", "-p", "-e", "-N"), self.glyphs)
                    cursor = tmux(sock, "display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
                    diff = differences(model, shown, (int(cursor[0]), int(cursor[1]), cursor[2] == "1"), self.shows)
                    if not diff:
                        return None
                time.sleep(0.05)
            return f"after {what}:\n  " + "\n  ".join(diff[:12])

        def press(keys, literal=False, what=None):
            args = ["send-keys", "-t", "d"] + (["-l", "--"] if literal else []) + list(keys)
            tmux(sock, *args)
            history.append(what or " ".join(keys))
            if small:
                return None  # keys typed while the notice shows are dropped
            return settle(what or " ".join(keys))

        def step(fail):
            if fail:
                self.failures.append(fail + "\n  keys so far: " + " | ".join(history[-25:]))
                if not self.keep_going:
                    raise StopIteration()

        try:
            step(settle("start"))
            # The year prompt: typing and erasing, then the year.
            for keys in (["1", "9"], ["BSpace"], ["Left"], ["7"], ["Escape"], ["x"], ["BSpace"]):
                step(press(keys))
            if self.program == "airbook":
                for text in ("1988", "Jo Pilot", "CFI1234567", "y"):
                    for ch in text:
                        step(press([ch], literal=True))
                    step(press(["Enter"]))
            else:
                step(press(["Enter"]))
            keys = GRID_KEYS if self.program == "airbook" else TITLE_KEYS
            for i in range(self.count):
                roll = rng.random()
                if roll < 0.03:
                    small = True
                    tmux(sock, "resize-window", "-t", "d", "-x", str(rng.randint(40, 79)), "-y",
                         str(rng.randint(10, 24)))
                    history.append("resize small")
                    step(settle("resize below 80 x 25"))
                    small = False
                    tmux(sock, "resize-window", "-t", "d", "-x", "80", "-y", "25")
                    history.append("resize back")
                    step(settle("resize back to 80 x 25"))
                    continue
                if roll < 0.06 and self.program == "airbook":
                    for k in DIALOG:
                        step(press(k))
                elif roll < 0.55:
                    step(press([rng.choice(keys)]))
                else:
                    step(press([rng.choice("0123456789.,/ABCXYZabcxyz ")], literal=True))
            # Leaving: Esc saves and ends airbook, End ends airtitle.
            history.append("leave")
            tmux(sock, "send-keys", "-t", "d", "Escape" if self.program == "airbook" else "End")
        except StopIteration as stop:
            if stop.args:
                self.failures.append(stop.args[0])
        finally:
            subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True)
            # The hang-up makes airbook save its files: the folder goes once
            # nothing writes into it any more.
            for _ in range(50):
                shutil.rmtree(tmp, ignore_errors=True)
                if not os.path.exists(tmp):
                    break
                time.sleep(0.1)
        return self


# The terminal types the programs are run under: xterm's family, the
# multiplexers (no bce; screen's cvvis does not show a hidden cursor), the
# other emulators, the Linux console, the DEC terminals (vt100: no colours,
# no civis) and ansi (automatic margins without the newline glitch).
TYPES = ["xterm", "xterm-16color", "xterm-256color", "screen", "screen-256color", "tmux-256color",
         "rxvt-unicode-256color", "st-256color", "putty", "linux", "vt100", "vt220", "ansi"]
LOCALES = ["C.UTF-8", "C"]
# ansi's line-drawing set is the PC's own code page, which tmux does not
# draw: under ansi the C locale has no judge here.
NOT_JUDGED = {("ansi", "C")}


def matrix(count, seed):
    cells = [(t, l) for t in TYPES for l in LOCALES if (t, l) not in NOT_JUDGED]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        runs = list(pool.map(lambda tl: Run("airbook", count, seed, tl[0], tl[1], keep_going=True).go(), cells))
    width = max(len(t) for t in TYPES)
    print(f"{'terminal type':<{width}}  " + "  ".join(f"{l:>9}" for l in LOCALES) + "   (waits whose screen differed)")
    by_cell = {(r.term, r.locale): r for r in runs}
    for t in TYPES:
        row = []
        for l in LOCALES:
            r = by_cell.get((t, l))
            row.append(f"{'-':>9}" if r is None else f"{len(r.failures):>3}/{r.waits:<5}")
        print(f"{t:<{width}}  " + "  ".join(row))
    bad = [r for r in runs if r.failures]
    for r in bad:
        print(f"FAIL: TERM={r.term} locale {r.locale}: {len(r.failures)} waits differ; the first:")
        print(r.failures[0])
    return 1 if bad else 0


def main():
    if sys.argv[1] == "--matrix":
        return matrix(int(sys.argv[2]), int(sys.argv[3]))
    program, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    term = sys.argv[4] if len(sys.argv) > 4 else "xterm-256color"
    locale = sys.argv[5] if len(sys.argv) > 5 else "C.UTF-8"
    run = Run(program, count, seed, term, locale).go()
    if run.failures:
        print(f"FAIL: {program}, seed {seed}, TERM={term}, locale {locale}: the terminal does not show the program's screen")
        print(run.failures[0])
        return 1
    print(f"ok: {program}, seed {seed}, TERM={term}, locale {locale}: {len(run.history)} keys, "
          f"the terminal showed every screen")
    return 0


if __name__ == "__main__":
    sys.exit(main())
