#!/usr/bin/env bash
# Times `airledger backup` and takes its peak memory on a log-book of 10 and
# of 199 years, paired with `tar` + `sha256sum` of the same files, so the
# figures show whether the backup's memory grows with the log.
# Run from the source tree: bench/backup.sh [RUNS] [AIRLEDGER]
# (AIRLEDGER: another build of airledger to measure, e.g. an older one.)
#
# The folder is made by bench/lifetime_log (the generated lifetime log)
# when that program is built; otherwise each year file is 301 records of
# pseudo-random bytes, which is enough here: backup copies and digests the
# files without reading what they hold.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/bench
runs=${1:-11}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAIR_TESTS=OFF -DAIR_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target airledger >/dev/null
cmake --build "$build" -j 4 --target lifetime_log >/dev/null 2>&1 || true  # the generated log, where it is built
airledger=${2:-$build/airledger}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_folder() {  # FOLDER YEARS: the years up to 2099
    mkdir -p "$1"
    if [ -x "$build/lifetime_log" ]; then
        "$build/lifetime_log" "$1" $((2100 - $2)) 2099 >/dev/null
        return
    fi
    cp "$here/data/LOGTITLE.LGG" "$1/"
    python3 - "$1" "$2" <<'PY'
import random, sys
folder, years = sys.argv[1], int(sys.argv[2])
rng = random.Random(1988)
for year in range(2099 - years + 1, 2100):
    with open(f"{folder}/LOG{year}.LGG", "wb") as f:
        f.write(rng.randbytes(301 * 86))
with open(f"{folder}/CENTURY.LGG", "wb") as f:
    f.write(rng.randbytes(201 * 116))
PY
}

for years in 10 199; do
    folder=$work/log$years
    make_folder "$folder" "$years"
    echo "== $years years: $(ls "$folder" | wc -l) files, $(du -sb "$folder" | cut -f1) bytes"
    # Each run starts from an empty target: two archives of one second
    # are never made.
    farm-bench -n "$runs" --timeout 600 \
        --vs "sh -c 'cd $folder && tar -cf $work/plain.tar LOG*.LGG CENTURY.LGG LOGTITLE.LGG && sha256sum LOG*.LGG CENTURY.LGG LOGTITLE.LGG >/dev/null'" \
        -- sh -c "rm -rf $work/out && exec $airledger --dir $folder backup --to $work/out"
    # The check of that archive, against tar -xf and sha256sum -c of it.
    rm -rf "$work/out" && "$airledger" --dir "$folder" backup --to "$work/out" >/dev/null
    archive=$(ls "$work"/out/*.tar)
    echo "-- backup --check, $(stat -c %s "$archive") bytes"
    farm-bench -n "$runs" --timeout 600 \
        --vs "sh -c 'rm -rf $work/x && mkdir $work/x && cd $work/x && tar -xf $archive && sha256sum --quiet -c MANIFEST.SHA256'" \
        -- "$airledger" backup --check "$archive"
done
