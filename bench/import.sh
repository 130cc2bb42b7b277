#!/usr/bin/env bash
# Times `airledger import` of a 1,000-flight file in each format (release
# build), paired with cat of the same file; each run starts from a folder
# holding only the titles, so every run writes four whole years and their
# CENTURY.LGG records. Usage: bench/import.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
build=$here/build/release
if [[ ! -x $build/airledger ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAIR_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j4 --target airledger >/dev/null
bin=$build/airledger
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source" "$work/target"
cp "$here/data/LOGTITLE.LGG" "$work/source/"
cp "$here/data/LOGTITLE.LGG" "$work/target/"

# 1,000 flights over 2090-2093, 250 a year, in airledger's own CSV.
python3 - "$work/flights.csv" <<'PY'
import random, sys
random.seed(26)
header = ("Year,Line,Date,From,To,Remarks,Make & Model,Tail,LDG,NTLDG,APPR,SEL,MEL,SES,MES,HELO,GLIDER,TURBIN,"
          "SIM,DAY,NIGHT,IFR,HOOD,XC,PIC,SIC,DUAL,CFI,TT,FUEL,MISC,RENTAL")
airports = ["KSFO", "KLAX", "KOAK", "KPAO", "KSQL", "KMRY"]
rows = [header]
for year in range(2090, 2094):
    days = sorted(random.randrange(0, 365) for _ in range(250))
    for line, day in enumerate(days, 1):
        month, left = 1, day + 1
        for length in [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]:
            if left <= length:
                break
            left -= length
            month += 1
        total = random.randrange(3, 60) / 10
        night = random.choice([0, 0, round(total / 2, 1)])
        cells = [random.randrange(1, 6), 1 if night else 0, random.randrange(0, 3), total, 0, 0, 0, 0, 0, 0, 0,
                 round(total - night, 1), night, 0, 0, total if random.random() < .3 else 0, total, 0, 0, 0,
                 total, random.randrange(20, 120), 0, 0]
        rows.append(",".join([str(year), str(line), f"{year}-{month:02d}-{left:02d}", random.choice(airports),
                              random.choice(airports), random.choice(["", "Pattern", "XC", '"Night, dual"']),
                              "C172", "N" + str(random.randrange(100, 110)) + "A"] +
                             [("%g" % c) if c else "0" for c in cells]))
open(sys.argv[1], "w", newline="").write("\r\n".join(rows) + "\r\n")
PY
"$bin" import --dir "$work/source" "$work/flights.csv" >/dev/null
"$bin" export --dir "$work/source" --format myflightbook -o "$work/flights-myflightbook.csv"
"$bin" export --dir "$work/source" --format foreflight -o "$work/flights-foreflight.csv"

clean="rm -f $work/target/LOG[0-9]*.LGG $work/target/CENTURY.LGG"
for format in csv myflightbook foreflight; do
    file=$work/flights.csv
    [[ $format != csv ]] && file=$work/flights-$format.csv
    echo "== import --format $format ($(($(wc -l <"$file")))) lines, $(wc -c <"$file") bytes)"
    farm-bench -n "$runs" --vs "sh -c '$clean; exec cat $file'" -- \
        sh -c "$clean; exec $bin import --dir $work/target --format $format $file"
done
# The same file again: every flight is found in the log and skipped.
echo "== import --format csv again (all 1,000 already in the log)"
"$bin" import --dir "$work/target" "$work/flights.csv" >/dev/null
farm-bench -n "$runs" --vs "cat $work/flights.csv" -- "$bin" import --dir "$work/target" "$work/flights.csv"
