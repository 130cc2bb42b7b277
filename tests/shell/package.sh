#!/usr/bin/env bash
# The Debian package as ./run deb builds it: a Release build with the
# distribution's flags (dpkg-buildflags), packed by cpack from the install
# rules. It holds the programs, the manual pages, the first titles file, the
# bash completions and the documentation of the installed programs; it
# depends on the package of every library the shipped programs load, and on
# the font; lintian at --pedantic finds no error, warning or pedantic tag,
# no hardening tag and no unneeded section.
set -uo pipefail
src=${AIR_SOURCE_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8
jobs=$(( $(nproc) > 8 ? 4 : ($(nproc) + 1) / 2 ))

build=$tmp/build
{ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAIR_TESTS=OFF -DAIR_DEBIAN_FLAGS=ON &&
    cmake --build "$build" -j "$jobs"; } >"$tmp/build.log" 2>&1 || fail "the package build: $(tail -n 30 "$tmp/build.log")"
(cd "$build" && cpack -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1) || fail "cpack: $(cat "$tmp/cpack.log")"
deb=$(ls "$tmp"/package/airledger_*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || fail "no .deb made: $(ls "$tmp/package")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/airbook ./usr/bin/airtitle ./usr/bin/airledger \
    ./usr/share/man/man1/airbook.1.gz ./usr/share/man/man1/airtitle.1.gz ./usr/share/man/man1/airledger.1.gz \
    ./usr/share/airledger/LOGTITLE.LGG ./usr/share/bash-completion/completions/airledger \
    ./usr/share/bash-completion/completions/airbook ./usr/share/bash-completion/completions/airtitle \
    ./usr/share/doc/airledger/README ./usr/share/doc/airledger/copyright ./usr/share/doc/airledger/changelog.gz; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
# The documentation speaks of the installed programs, not of the source tree.
dpkg-deb -x "$deb" "$tmp/root"
if grep -lE '\./run|\./test|docs/[a-z-]+\.png' "$tmp/root/usr/share/doc/airledger/README"; then
    fail "the installed README speaks of the source tree"
fi
for program in airbook airtitle; do
    "$tmp/root/usr/bin/$program" --help | grep -q '\./run' && fail "$program --help speaks of ./run"
done
grep -q '^License: MIT$' "$tmp/root/usr/share/doc/airledger/copyright" || fail "the copyright file names no MIT licence"

# Depends names the package of every shared library the programs load.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names of Depends, one a line, without versions.
names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//')
for program in airbook airtitle airledger; do
    for soname in $(readelf -d "$tmp/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ {print $NF; exit}')
        [[ -n $path ]] || fail "$program needs $soname, which ldconfig does not know"
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null)
        pkg=${owner%%:*}
        [[ -n $pkg ]] || fail "no package holds $path"
        grep -qxF "$pkg" <<<"$names" || fail "$program needs $soname of $pkg; Depends: $depends"
    done
done
grep -qxF fonts-dejavu-core <<<"$names" || fail "Depends lacks the font: $depends"

# The hardening tags and the unneeded section are of the information level.
report=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null)
if grep -qE '^[EWP]: |hardening-|binary-has-unneeded-section' <<<"$report"; then
    fail "lintian --pedantic: $report"
fi
echo "ok: $(basename "$deb") holds what it must, depends on what its programs load, and lintian --pedantic is clean"
