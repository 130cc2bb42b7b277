#!/usr/bin/env python3
"""Bytes the terminal backend sends: for one typed character, for a page
down, and for the first full screen of the grid, measured on a pseudo
terminal of 80x25 under TERM=xterm-256color.

Usage: bench/terminal_bytes.py BUILD_DIR  (needs a built airbook)
"""
import fcntl, os, pty, select, shutil, struct, subprocess, sys, tempfile, termios, time

def drain(fd, quiet=0.4, limit=10.0):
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

def main():
    build = os.path.abspath(sys.argv[1])
    src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = tempfile.mkdtemp(prefix="airbytes-")
    shutil.copy(os.path.join(src, "data", "LOGTITLE.LGG"), folder)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ["TERM"] = "xterm-256color"
        os.execv(os.path.join(build, "airbook"), ["airbook"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd)
    os.write(fd, b"1988\r")
    drain(fd)
    os.write(fd, b"Jo\r"); drain(fd)
    os.write(fd, b"ID\r"); drain(fd)
    os.write(fd, b"y\r")
    full = drain(fd, quiet=0.8)
    samples = {"typed character": [], "page down": []}
    for _ in range(7):
        os.write(fd, b"7"); samples["typed character"].append(len(drain(fd)))
        os.write(fd, b"\x1b[D"); drain(fd)  # back onto the same cell
        os.write(fd, b"\x1b[6~"); samples["page down"].append(len(drain(fd)))
    os.write(fd, b"\x1b")
    drain(fd)
    os.waitpid(pid, 0)
    shutil.rmtree(folder)
    print(f"full screen (grid, legend, sums box): {len(full)} bytes")
    for name, xs in samples.items():
        xs.sort()
        med = xs[len(xs) // 2]
        print(f"{name}: median {med} bytes (min {xs[0]}, max {xs[-1]}), "
              f"{med / len(full):.3f} of the full screen")

if __name__ == "__main__":
    main()
