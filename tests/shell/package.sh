#!/usr/bin/env bash
# The Debian package: cpack builds it from the build's install rules, it
# holds the programs, the manual pages, the first titles file, the bash
# completion and the README, depends on the libraries and the font the
# programs need, and lintian finds neither errors nor warnings in it.
set -uo pipefail
build=${AIR_BUILD_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || fail "cpack: $(cat "$tmp/cpack.log")"
deb=$(ls "$tmp"/airledger_*_amd64.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || fail "no .deb made: $(ls "$tmp")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/airbook ./usr/bin/airtitle ./usr/bin/airledger \
    ./usr/share/man/man1/airbook.1.gz ./usr/share/man/man1/airtitle.1.gz ./usr/share/man/man1/airledger.1.gz \
    ./usr/share/airledger/LOGTITLE.LGG ./usr/share/bash-completion/completions/airledger \
    ./usr/share/doc/airledger/README.md ./usr/share/doc/airledger/copyright ./usr/share/doc/airledger/changelog.gz; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done

depends=$(dpkg-deb -f "$deb" Depends)
for p in libncursesw6 libcairo2 libfontconfig1 libarchive13 libnettle8 fonts-dejavu-core; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

report=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null)
if grep -qE '^[EW]: ' <<<"$report"; then
    fail "lintian: $report"
fi
echo "ok: $(basename "$deb") holds what it must, and lintian is clean"
