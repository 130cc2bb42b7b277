#!/usr/bin/env python3
"""airledger report opened in headless Chromium.

A two-year log (2025 and 2026) is written byte by byte, with the sums the
page must show added up here from the same lines. The report of it is
opened in Chromium: the page must load without a console error and
without any request leaving the file (Chromium's own network log is the
judge), its DOM must hold one flight-time bar per month and the totals
computed here, and a screenshot is kept in the build folder. The same is
done with REMARKS that hold markup (a script, an image from elsewhere): it
must show as text and fetch nothing.
"""
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

BUILD = os.environ["AIR_BUILD_DIR"]
AIRLEDGER = os.path.join(BUILD, "airledger")
ARTEFACTS = os.path.join(BUILD, "artefacts")

TITLES = ["LDG", "NTLDG", "APPR", "PIC", "SIC", "DUAL", "CFI", "SEL", "MEL", "SES", "MES", "HELO",
          "GLIDER", "TURBIN", "SIM", "DAY", "NIGHT", "IFR", "HOOD", "XC", "TT", "FUEL", "MISC", "RENTAL"]
COL = {t: 7 + i for i, t in enumerate(TITLES)}
MODELS = [("C172", "SEL", "N172A"), ("PA28", "SEL", "N28PA"), ("BE58", "MEL", "N58BE"),
          ("R44", "HELO", "N44RH"), ("AATD", "SIM", "")]
CLASS_NAMES = {"SEL": "airplane single-engine land", "MEL": "airplane multiengine land",
               "HELO": "rotorcraft helicopter"}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def field(text, width):
    return (text + "_" * width)[:width].encode("cp437")


def record(line):
    """A year-file record of 86 bytes from a dict of the line's fields."""
    r = line["date"].encode() + (line["from"] + " " * 8)[:8].encode() + (line["to"] + " " * 8)[:8].encode()
    r += field(line["remarks"], 19) + field(line["model"], 7) + field(line["tail"], 5)
    cells = line["cells"]
    r += bytes(10 + int(cells.get(c, 0)) for c in (7, 8, 9))
    r += bytes(100 + round(cells.get(c, 0) * 10) for c in range(10, 27))
    tt = round(cells.get(27, 0) * 10)
    r += bytes([tt & 0xFF, tt >> 8]) + b"\0" * 12
    assert len(r) == 86
    return r


def placeholder(n):
    num = str(n).rjust(4)
    return record({"date": num[:2] + "/" + num[2:], "from": "_" * 8, "to": "_" * 8, "remarks": "",
                   "model": "", "tail": "", "cells": {}})


def header():
    r = b"12/31" + b"  567890" + b"CFI12345" + b"           Jo Pilot" + b"\0" * 14 + b"21" + b"\0" * 16
    return r + bytes([3, 0]) + b"\0" * 12


def generate(remarks_of=None):
    """The lines of 2025 and 2026: a flight every fifth day, a device session now and then."""
    lines = {2025: [], 2026: []}
    n = 0
    for year in (2025, 2026):
        for month in range(1, 13):
            for day in (3, 8, 13, 18, 23, 28):
                if (n * 7 + month) % 5 == 0:
                    n += 1
                    continue
                model, cls, tail = MODELS[n % len(MODELS)]
                hours = round(0.5 + (n * 37 % 31) / 10, 1)
                cells = {COL[cls]: hours, COL["LDG"]: n % 4 + 1}
                if cls != "SIM":
                    cells[COL["TT"]] = hours
                    cells[COL["PIC"] if n % 3 else COL["DUAL"]] = hours
                else:
                    cells[COL["HOOD"]] = hours
                    cells[COL["DUAL"]] = hours
                remarks = remarks_of(n) if remarks_of else ("XC TRAINING" if n % 4 == 0 else "")
                lines[year].append({"date": "%02d/%02d" % (month, day), "from": "KPAO", "to": "KSQL",
                                    "remarks": remarks, "model": model, "tail": tail, "cells": cells,
                                    "class": cls, "hours": hours, "month": "%04d-%02d" % (year, month)})
                n += 1
    return lines


def write_folder(folder, lines):
    with open(os.path.join(folder, "LOGTITLE.LGG"), "wb") as f:
        f.write(b"Jo Pilot\r\nCFI12345  567890\r\n" + b"".join(t.encode() + b"\r\n" for t in TITLES))
    for year, year_lines in lines.items():
        data = header() + b"".join(record(l) for l in year_lines)
        data += b"".join(placeholder(i) for i in range(len(year_lines) + 1, 301))
        with open(os.path.join(folder, "LOG%d.LGG" % year), "wb") as f:
            f.write(data)


class Dom(html.parser.HTMLParser):
    """What the test reads of the page: bars, table cells by table class, the elements met."""

    def __init__(self):
        super().__init__()
        self.bars = []          # (chart id, class, data-label, data-hours)
        self.tables = {}        # table class -> rows of cell texts
        self.elements = set()
        self.handlers = []      # attributes that would run script (onload=...)
        self.text = []
        self._chart = None
        self._table = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.elements.add(tag)
        self.handlers += [tag + " " + k for k, _ in attrs if k.startswith("on")]
        if tag == "svg" and "chart" in a.get("class", ""):
            self._chart = a.get("id")
        if tag == "rect" and "bar" in a.get("class", ""):
            self.bars.append((self._chart, a["class"], a.get("data-label"), a.get("data-hours")))
        if tag == "table":
            self._table = a.get("class")
            self.tables[self._table] = []
        if tag == "tr" and self._table:
            self.tables[self._table].append([])
        if tag in ("td", "th") and self._table:
            self._cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            self.tables[self._table][-1].append(self._cell.strip())
            self._cell = None
        if tag == "table":
            self._table = None
        if tag == "svg":
            self._chart = None

    def handle_data(self, data):
        self.text.append(data)
        if self._cell is not None:
            self._cell += data


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    fail("no chromium on PATH (./test installs the package chromium)")
    sys.exit(1)


def open_in_browser(page, work, screenshot):
    """The DOM Chromium made of the page, its log and the requests it made (its network log)."""
    profile = tempfile.mkdtemp(dir=work)
    netlog = os.path.join(work, "netlog.json")
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
             "--log-net-log=" + netlog, "--window-size=1200,4200"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium will not start as root otherwise; users are not root
    url = "file://" + page
    dom = subprocess.run([chromium()] + flags + ["--dump-dom", url], capture_output=True, text=True, timeout=120)
    subprocess.run([chromium()] + flags + ["--screenshot=" + screenshot, url], capture_output=True, text=True,
                   timeout=120)
    with open(netlog, encoding="utf-8", errors="replace") as f:
        net = f.read()
    return dom.stdout, dom.stderr, net


def page_requests(netlog_text):
    """The URLs the page asked for, from Chromium's network log. Chromium asks
    for things of its own too (updates, accounts); those start with no page
    as initiator ("not an origin") and are not the page's."""
    try:
        log = json.loads(netlog_text)
    except json.JSONDecodeError:  # the log may end without its closing bracket
        log = json.loads(netlog_text.rstrip().rstrip(",") + "]}")
    start = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
    urls = set()
    for event in log.get("events", []):
        p = event.get("params", {})
        if event.get("type") == start and p.get("initiator") != "not an origin" and "url" in p:
            urls.add(p["url"])
    return urls


def judge_works(work):
    """The judge sees a page that does fetch something: else a quiet log proves nothing."""
    page = os.path.join(work, "control.html")
    with open(page, "w") as f:
        f.write('<!DOCTYPE html><title>c</title><img src="http://fetch.invalid/x.png">')
    _, _, net = open_in_browser(page, work, os.path.join(work, "control.png"))
    if "http://fetch.invalid/x.png" not in page_requests(net):
        fail("the network log did not show a control page's request: the judge is blind")


def report(folder, work, name, extra=()):
    page = os.path.join(work, name + ".html")
    r = subprocess.run([AIRLEDGER, "--dir", folder, "report", "--on", "2026-12-20", "-o", page] + list(extra),
                       capture_output=True, text=True)
    if r.returncode != 0:
        fail("airledger report: status %d: %s" % (r.returncode, r.stderr))
        sys.exit(1)
    os.makedirs(ARTEFACTS, exist_ok=True)
    shot = os.path.join(ARTEFACTS, "report-" + name + ".png")
    dom_text, log, net = open_in_browser(page, work, shot)
    if not os.path.exists(shot) or os.path.getsize(shot) < 10000:
        fail(name + ": no screenshot was taken")
    for line in log.splitlines():
        if "CONSOLE" in line or "Uncaught" in line or "Refused to" in line:
            fail(name + ": the browser's console says: " + line)
    outside = sorted(u for u in page_requests(net) if not u.startswith("file://"))
    if outside:
        fail(name + ": the page asked for " + ", ".join(outside))
    dom = Dom()
    dom.feed(dom_text)
    return dom


def tenth(v):
    return "%.1f" % (round(v * 10) / 10)


def check_sums(dom, lines):
    flights = [l for y in lines.values() for l in y]
    months = ["%04d-%02d" % (y, m) for y in (2025, 2026) for m in range(1, 13)]
    bars = [b for b in dom.bars if b[0] == "chart-months" and "flight" in b[1]]
    if [b[2] for b in bars] != months:
        fail("one flight-time bar per month expected, got %s" % [b[2] for b in bars])
    for month in months:
        want = sum(l["hours"] for l in flights if l["month"] == month and l["class"] != "SIM")
        got = [b[3] for b in bars if b[2] == month]
        if got != [tenth(want)]:
            fail("bar of %s: %s, not %s" % (month, got, tenth(want)))
    rows = {r[0]: r for r in dom.tables.get("months", []) if r}
    for month in months:
        device = sum(l["hours"] for l in flights if l["month"] == month and l["class"] == "SIM")
        count = sum(1 for l in flights if l["month"] == month and l["class"] != "SIM")
        if rows.get(month, [None] * 5)[1:] != [str(count), tenth(sum(
                l["hours"] for l in flights if l["month"] == month and l["class"] != "SIM")),
                str(sum(1 for l in flights if l["month"] == month and l["class"] == "SIM")), tenth(device)]:
            fail("table row of %s: %s" % (month, rows.get(month)))
    total_flight = sum(l["hours"] for l in flights if l["class"] != "SIM")
    if rows.get("Total", [None, None, None])[2] != tenth(total_flight):
        fail("month table total %s, not %s" % (rows.get("Total"), tenth(total_flight)))
    classes = {r[0]: r for r in dom.tables.get("classes", []) if r}
    for cls, name in CLASS_NAMES.items():
        want = sum(l["hours"] for l in flights if l["class"] == cls)
        if classes.get(name, [None] * 3)[2] != tenth(want):
            fail("class %s: %s, not %s" % (name, classes.get(name), tenth(want)))
    models = {r[0]: r for r in dom.tables.get("models", []) if r}
    for model, cls, _ in MODELS:
        if cls == "SIM":
            continue
        want = sum(l["hours"] for l in flights if l["model"] == model)
        if models.get(model, [None] * 3)[2] != tenth(want):
            fail("model %s: %s, not %s" % (model, models.get(model), tenth(want)))
    years = [b for b in dom.bars if b[0] == "chart-years" and "flight" in b[1]]
    if [b[2] for b in years] != ["2025", "2026"]:
        fail("one bar a year expected: %s" % years)
    for section in ("totals", "standing", "experience", "last"):
        if not dom.tables.get(section):
            fail("the page has no %s table" % section)


def main():
    work = tempfile.mkdtemp(prefix="airreport-")
    try:
        judge_works(work)
        folder = os.path.join(work, "log")
        os.mkdir(folder)
        lines = generate()
        write_folder(folder, lines)
        dom = report(folder, work, "two-years")
        check_sums(dom, lines)
        if "Jo Pilot" not in "".join(dom.text):
            fail("the pilot's name is not on the page")

        # Markup in REMARKS is text: no script runs, no image is fetched.
        hostile = ["<script>alert(1)</script>", "<img src=http://x/>", "\"><svg onload=1>"]
        evil = os.path.join(work, "evil")
        os.mkdir(evil)
        write_folder(evil, generate(lambda n: hostile[n % 3][:19]))
        dom = report(evil, work, "hostile-remarks")
        if "script" in dom.elements or "img" in dom.elements or dom.handlers:
            fail("markup from REMARKS became elements: %s %s" % (sorted(dom.elements), dom.handlers))
        shown = "".join(dom.text)
        for h in hostile:
            if h[:19] not in shown:
                fail("REMARKS %r is not shown as text" % h[:19])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("ok: the report in headless Chromium (screenshots in %s)" % ARTEFACTS)


main()
