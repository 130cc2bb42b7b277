#!/usr/bin/env bash
# Times `airledger prints` on a 15-page printout (a full year's F2) as whole
# processes with farm-bench, and gives the size of the PDF it makes.
# Run from the source tree: bench/prints.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/bench
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAIR_TESTS=OFF -DAIR_BENCH=ON >/dev/null
cmake --build "$build" --target airledger printout_maker >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/printout_maker" "$folder"
echo "LPT1: $(stat -c %s "$folder/LPT1") bytes"
farm-bench -n "${1:-21}" -- sh -c "rm -rf '$folder/prints' '$folder/LPT1.converted' && exec '$build/airledger' --dir '$folder' prints --paper letter"
pdf=$(ls "$folder"/prints/*.pdf)
echo "PDF: $(basename "$pdf"), $(stat -c %s "$pdf") bytes, $(pdfinfo "$pdf" | sed -n 's/^Pages: *//p') pages"
