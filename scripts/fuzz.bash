#!/usr/bin/env bash
# scripts/fuzz.bash BUILD_DIR SECONDS [TARGET...]: runs each libFuzzer target
# built in BUILD_DIR (all of them when none is named, e.g. "year_file") for
# SECONDS, starting from its seed corpus fuzz/corpus/TARGET and from what
# earlier runs found (kept in BUILD_DIR/fuzz-corpus/TARGET). Stops at the
# first crash, sanitizer report, hang or failed check; the input that caused
# it is kept as BUILD_DIR/fuzz-artifacts/TARGET-*.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$here"/fuzz/*_fuzz.cpp; do
        name=$(basename "$f" .cpp)
        targets+=("${name%_fuzz}")
    done
fi
mkdir -p "$build/fuzz-artifacts"
for name in "${targets[@]}"; do
    work="$build/fuzz-corpus/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$work"
    if ! "$build/${name}_fuzz" "$work" "$here/fuzz/corpus/$name" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "fuzz $name: FAILED (log $log, input in $build/fuzz-artifacts/)" >&2
        exit 1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    keys=$(grep -o 'keys driven: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: $runs executions in ${seconds}s${keys:+, $keys keys driven}"
done
