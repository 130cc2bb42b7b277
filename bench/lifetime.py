#!/usr/bin/env python3
"""The whole-log benchmark: airledger's commands over a lifetime log, and
airbook's first screen beside a text editor's.

Builds the release programs (build/release), generates with lifetime_log a
log of 199 full years (1901-2099, 300 different flights each, and
CENTURY.LGG) and one of 10 (2090-2099), then times each command as a whole
process, paired run by run (A B A B ...) against reading the same files
with cat (backup against tar and sha256sum of them; airbook's first grid,
the year typed ahead, against vim -u NONE -N opening that year as text).
Prints one table: medians of wall time, the median of the ratios pair by
pair, and the peak memory (largest resident set of the process) on the 10
and the 199 years. Every figure of a table comes from the one run.

Run from the source tree: bench/lifetime.py [--runs N] [--only NAME,...]
[--programs DIR] (NAME as in the first column; pages and the 10-year runs
take fewer runs; --programs times the airledger and airbook of another
build, an older one say, on the same generated log).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(HERE, "build", "release")
ON_DAY = "2099-12-31"


def build():
    subprocess.run(["cmake", "-S", HERE, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DAIR_TESTS=OFF", "-DAIR_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j4", "--target", "airledger", "airbook", "lifetime_log",
                    "first_screen"], check=True, stdout=subprocess.DEVNULL)


def run_once(argv, cwd):
    """Wall seconds, cpu seconds, peak KiB (this script's own counted in) and
    exit status of one run; its output is read through a pipe and thrown
    away, as a reader of it would."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    while p.stdout.read(1 << 16):
        pass
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, p.returncode


def paired(a, b, cwd, runs):
    """A and B in turn after one warm-up each: A's wall times, B's and the
    ratios pair by pair."""
    run_once(a, cwd)
    if b:
        run_once(b, cwd)
    wa, wb, ratios = [], [], []
    for _ in range(runs):
        t = run_once(a, cwd)[0]
        wa.append(t)
        if b:
            u = run_once(b, cwd)[0]
            wb.append(u)
            ratios.append(t / u)
    return wa, wb, ratios


def peak_only(a, cwd, runs):
    """The peak KiB of a, measured by GNU time's own small process, so that
    none of this script's memory is counted in it."""
    peaks = []
    with tempfile.NamedTemporaryFile("r") as out:
        for _ in range(runs):
            run_once(["/usr/bin/time", "-f", "%M", "-o", out.name] + a, cwd)
            out.seek(0)
            peaks.append(int(out.read().split()[-1]))
    return max(peaks)


def mib(kib):
    return f"{kib / 1024:.1f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--only", default="")
    ap.add_argument("--programs", default=BUILD)
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    build()
    programs = os.path.abspath(args.programs)
    ledger = os.path.join(programs, "airledger")
    top = tempfile.mkdtemp(prefix="airledger-bench-")
    try:
        life, ten = os.path.join(top, "life"), os.path.join(top, "ten")
        gen = os.path.join(BUILD, "lifetime_log")
        subprocess.run([gen, life, "1901", "2099"], check=True)
        subprocess.run([gen, ten, "2090", "2099"], check=True)
        backups = os.path.join(top, "backups")
        os.mkdir(backups)

        def files(folder):
            return sorted(f for f in os.listdir(folder) if f.endswith(".LGG"))

        def cat(folder):
            return ["cat"] + files(folder)

        def tar_sum(folder):
            names = " ".join(files(folder))
            out = os.path.join(top, "ref.tar")
            return ["sh", "-c", f"sha256sum {names} > {top}/ref.sha256 && tar -cf {out} {names} {top}/ref.sha256"]

        rows = [
            ("export csv", ["export"], cat),
            ("export json", ["export", "--format", "json"], cat),
            ("export myflightbook", ["export", "--format", "myflightbook"], cat),
            ("export foreflight", ["export", "--format", "foreflight"], cat),
            ("check", ["check"], cat),
            ("status", ["status", "--on", ON_DAY], cat),
            ("pages", ["pages"], None),
            ("backup", ["backup", "--to", backups, "--keep", "1"], tar_sum),
            ("experience", ["experience"], cat),
            ("totals", ["totals"], cat),
        ]
        floor = peak_only(["true"], life, 3)
        print(f"programs of {programs}; {args.runs} pairs a row (pages {max(3, args.runs // 3)}), "
              f"medians; peak memory is the largest resident set (a bare 'true' shows {mib(floor)} MiB, cat {mib(peak_only(cat(life), life, 1))} MiB)")
        print(f"| command | time, 199 years | ratio | against | peak MiB, 10 -> 199 years |")
        print(f"|---|---|---|---|---|")
        for name, argv, against in rows:
            if only and name not in only:
                continue
            runs = max(3, args.runs // 3) if name == "pages" else args.runs
            wa, wb, ratios = paired([ledger] + argv, against(life) if against else None, life, runs)
            peak10, peak = peak_only([ledger] + argv, ten, 3), peak_only([ledger] + argv, life, 3)
            t = statistics.median(wa)
            if name == "pages":
                pdf = os.path.join(top, "pages.pdf")
                subprocess.run([ledger, "pages", "-o", pdf], cwd=life, check=True)
                info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
                pages = int(next(l.split()[1] for l in info.splitlines() if l.startswith("Pages:")))
                ratio = f"{t * 1000 / pages:.2f} ms a page ({pages} pages)"
                ref = "-"
            else:
                ratio = f"{statistics.median(ratios):.2f}x"
                ref = f"{' '.join(against(life)[:1])} {statistics.median(wb) * 1000:.1f} ms"
                if against is tar_sum:
                    ref = f"sha256sum + tar {statistics.median(wb) * 1000:.1f} ms"
            print(f"| {name} | {t:.3f} s | {ratio} | {ref} | {mib(peak10)} -> {mib(peak)} |", flush=True)

        if not only or "first screen" in only:
            first_screen(life, top, args.runs, programs)
    finally:
        shutil.rmtree(top, ignore_errors=True)


def first_screen(life, top, runs, programs):
    """airbook from exec to its first grid, 2099 typed ahead, against vim
    showing the same year's 300 lines as text."""
    if shutil.which("vim") is None:
        print("| first screen | vim is not installed |")
        return
    rows = subprocess.run([os.path.join(BUILD, "airledger"), "export", "2099"], cwd=life,
                          capture_output=True, text=True, check=True).stdout.splitlines()[1:]
    text = os.path.join(top, "year.txt")
    with open(text, "w") as f:
        f.write("\n".join(rows) + "\n")
    env_runs = max(runs * 3, 31)
    screen = os.path.join(BUILD, "first_screen")
    os.environ["LANG"] = "C.UTF-8"
    a = [screen, "\u255d", "2099\\r", os.path.join(programs, "airbook")]
    b = [screen, f"{len(rows)}L", "", "vim", "-u", "NONE", "-N", text]
    wa, wb, ratios = paired(a, b, life, env_runs)
    print(f"| first screen, airbook 2099 typed ahead | {statistics.median(wa) * 1000:.1f} ms | "
          f"{statistics.median(ratios):.2f}x | vim {statistics.median(wb) * 1000:.1f} ms | - |")


if __name__ == "__main__":
    sys.exit(main())
