#!/usr/bin/env python3
"""Bytes the terminal backend sends per key, against the least a terminal
could be sent for the same change and against a full repaint, measured on a
pseudo terminal of 80x25 under TERM=xterm-256color, in the grid of a year of
300 different flights.

The least is worked out from the screens the program held before and after
the key (the screen log of builds made with AIR_BENCH or AIR_TESTS): the
glyphs of the changed cells in UTF-8, the colour changes between them, and
the shortest cursor moves (ECMA-48 CUP/CUF/CUB/VPA and LF), cursor shapes
left out.

Usage: bench/terminal_bytes.py BUILD_DIR [SAMPLES]  (a bench or test build)
"""
import fcntl, os, pty, select, shutil, struct, sys, tempfile, termios, time

DOS_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def drain(fd, quiet=0.25, limit=20.0):
    got = b""
    end = time.time() + limit
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


def record(n, date, rng):
    """Record n of a year: a flight, different on every line."""
    frm = f"K{n:03d}".ljust(8).encode()
    to = f"K{(n * 7) % 1000:03d}".ljust(8).encode()
    remarks = f"Flight {n}".ljust(19).encode()
    make = f"PA{n % 90 + 10}-18".ljust(7)[:7].encode()
    tail = f"N{n:03d}A".ljust(5)[:5].encode()
    counts = bytes([10 + n % 4, 10 + n % 2, 10 + n % 3])
    tenths = bytes([100 + (n * k) % 40 if k % 3 == 0 else 100 for k in range(1, 18)])
    total = (10 + n % 50).to_bytes(2, "little")
    return date + frm + to + remarks + make + tail + counts + tenths + total + bytes(12)


def year_file():
    header = b"07/22" + b"  567890" + b"CFI12345" + b"           Jo Pilot" + bytes(14) + b"21" + bytes(16)
    header += (1).to_bytes(2, "little") + bytes(12)
    body = b"".join(record(n, f"{(n // 28) % 12 + 1:02d}/{n % 28 + 1:02d}".encode(), None) for n in range(1, 301))
    return header + body


def last_screen(path):
    try:
        text = open(path, encoding="utf-8").read()
    except FileNotFoundError:
        return None
    end = text.rfind("end\n")
    start = text.rfind("wait ", 0, end)
    if end < 0 or start < 0:
        return None
    lines = text[start:end].split("\n")
    head = lines[0].split()
    return (lines[1:26], lines[26:51], int(head[3]), int(head[4]))


def least_bytes(before, after):
    """The least a terminal must be sent to go from one screen to the other."""
    if before is None or after is None:
        return None
    cost = 0
    style = None
    cur = (before[2], before[3])
    for r in range(25):
        for c in range(80):
            a = (after[0][r][c], after[1][r][3 * c:3 * c + 3])
            b = (before[0][r][c], before[1][r][3 * c:3 * c + 3])
            blank = a[0] == " " and b[0] == " "
            if a == b or (blank and a[1][2] == b[1][2]):
                continue
            pos = (r + 1, c + 1)
            if pos != cur:
                cost += move_cost(cur, pos, after[0][r])
            fg, bg = int(a[1][:2], 16), int(a[1][2], 16)
            want = (DOS_TO_ANSI[fg & 7] + (fg & 8), DOS_TO_ANSI[bg & 7], bool(fg & 16))
            if style is None:
                pass  # the terminal may well have these attributes already
            else:
                cost += 5 if want[0] != style[0] else 0
                cost += 5 if want[1] != style[1] else 0
                cost += (4 if want[2] else 5) if want[2] != style[2] else 0
            style = want
            cost += len(a[0].encode())
            cur = (pos[0], pos[1] + 1)
    target = (after[2], min(after[3], 80))
    if target != cur:
        cost += move_cost(cur, target, None)
    return cost


def move_cost(cur, pos, row_text):
    """The shortest way from one cell to another: CUP, CUF or CUB (BS for one
    to the left), VPA in the same column (LF for one down), or, a few cells
    to the right, the cells written again."""
    best = len(f"\x1b[{pos[0]};{pos[1]}H")
    if pos[1] == cur[1]:
        best = min(best, 1 if pos[0] == cur[0] + 1 else len(f"\x1b[{pos[0]}d"))
    if pos[0] == cur[0]:
        d = pos[1] - cur[1]
        if d < 0:
            best = min(best, 1 if d == -1 else len(f"\x1b[{-d}D"))
        else:
            best = min(best, 3 if d == 1 else len(f"\x1b[{d}C"))
            if row_text is not None and d <= 4:
                best = min(best, len(row_text[cur[1] - 1:pos[1] - 1].encode()))
    return best


def main():
    build = os.path.abspath(sys.argv[1])
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = tempfile.mkdtemp(prefix="airbytes-")
    shutil.copy(os.path.join(src, "data", "LOGTITLE.LGG"), folder)
    with open(os.path.join(folder, "LOG1988.LGG"), "wb") as f:
        f.write(year_file())
    log = os.path.join(folder, "screens")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(folder)
        os.environ["TERM"] = "xterm-256color"
        os.environ["AIRLEDGER_SCREEN_LOG"] = log
        os.environ["PATH"] = "/nonexistent"
        os.execv(os.path.join(build, "airbook"), ["airbook"])
    drain(fd)
    os.write(fd, b"1988\r")
    first = drain(fd, quiet=0.8)

    def measure(key, undo=None):
        before = last_screen(log)
        if key == b"7":
            key = str(len(results.get("typed character", [])) % 9 + 1).encode()  # a new digit each time
        os.write(fd, key)
        sent = len(drain(fd))
        least = least_bytes(before, last_screen(log))
        if undo:
            os.write(fd, undo)
            drain(fd)
        return sent, least

    # Open the window at the first hour column of line 1, where typing shows.
    os.write(fd, b"\x1b[1;5H")  # Ctrl-Home
    drain(fd)
    cases = {
        "typed character": (b"7", b"\x1b[D"),
        "Backspace": (b"\x7f", b"\x1b[C"),
        "cursor move (Right)": (b"\x1b[C", b"\x1b[D"),
        "cursor move (Down)": (b"\x1b[B", b"\x1b[A"),
        "page down": (b"\x1b[6~", None),
        "Ctrl-Right": (b"\x1b[1;5C", None),
        "F3 (the dialog's first question)": (b"\x1b[13~", b"X\r"),
    }
    results = {}
    for name, (key, undo) in cases.items():
        xs = results.setdefault(name, [])
        for i in range(samples):
            if name == "page down" and i % 5 == 4:
                os.write(fd, b"\x1b[5~\x1b[5~\x1b[5~\x1b[5~")  # back up, so every page is new flights
                drain(fd)
            xs.append(measure(key, undo))
    # A full repaint: the window resized to the same size again.
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 81, 0, 0))
    drain(fd)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    full = len(drain(fd, quiet=0.5))
    os.write(fd, b"\x1b")
    drain(fd, quiet=1.0)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    shutil.rmtree(folder, ignore_errors=True)
    print(f"first grid after the year prompt (owner screen, LOADING, grid, sums box): {len(first)} bytes")
    print(f"full repaint of the grid: {full} bytes")
    for name, xs in results.items():
        sent = sorted(s for s, _ in xs)
        ratios = sorted(s / m for s, m in xs if m)
        least = sorted(m for _, m in xs if m is not None)
        med = sent[len(sent) // 2]
        line = f"{name}: median {med} bytes (min {sent[0]}, max {sent[-1]})"
        if least:
            line += f", least {least[len(least) // 2]}, ratio {ratios[len(ratios) // 2]:.2f}" if ratios else ""
        line += f", {med / full:.3f} of a full repaint"
        print(line)


if __name__ == "__main__":
    main()
