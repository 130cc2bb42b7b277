#!/usr/bin/env bash
# ./run as a newcomer meets it, without building anything: a mistyped word
# is refused (no folder is made); a user without sudo rights, with and
# without a terminal, is told which packages are missing and the one command
# for an administrator, and sudo asks at most once; a user whom sudo lets in
# gets one line on the terminal while apt's output goes to
# build/packages.log. sudo, apt-get, dpkg-query and id are stubs on PATH
# that answer as the real ones do.
set -uo pipefail
src=${AIR_SOURCE_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*" >&2; fail=1; }
export LC_ALL=C.UTF-8
unset AIRLEDGER_DIR

# A mistyped word of ./run: refused before anything is installed or built.
mkdir "$tmp/cwd"
(cd "$tmp/cwd" && HOME=$tmp "$src/run" title </dev/null >"$tmp/out" 2>"$tmp/err")
status=$?
[[ $status == 2 ]] || bad "./run title: status $status"
[[ -z $(ls -A "$tmp/cwd") ]] || bad "./run title made $(ls -A "$tmp/cwd")"
grep -qF 'run: "title" is neither a word of ./run (titles, book, print, pdf, report, deb) nor a folder here.' "$tmp/err" &&
    grep -qxF 'To start a new log-book folder of that name: ./run ./title' "$tmp/err" &&
    grep -qxF "Try './run --help'." "$tmp/err" || bad "./run title says: $(cat "$tmp/err")"
# Two folders are refused too.
(cd "$tmp/cwd" && "$src/run" a b </dev/null >/dev/null 2>"$tmp/err")
[[ $? == 2 ]] && grep -qF "run: one folder at most" "$tmp/err" || bad "./run a b: $(cat "$tmp/err")"

# The stubs. sudo: "-n" without a cached password fails as sudo does, -v
# asks (once, counted) and refuses a user without rights.
stubs=$tmp/stubs
mkdir "$stubs"
cat >"$stubs/id" <<'STUB'
#!/bin/sh
[ "$1" = -u ] && { echo 1000; exit 0; }
exec /usr/bin/id "$@"
STUB
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
echo "dpkg-query: no packages found matching $3" >&2
exit 1
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$STUB_LOG"
if [ "$STUB_SUDO" = allowed ]; then
    [ "$1" = -n ] && shift
    [ "$1" = true ] && exit 0
    exec "$@"
fi
case "$1" in
-n) echo "sudo: a password is required" >&2; exit 1 ;;
-v) printf '[sudo] password for %s: ' "$(/usr/bin/id -un)" >&2; read -r _
    echo "$(/usr/bin/id -un) is not in the sudoers file." >&2; exit 1 ;;
esac
exit 1
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUB_LOG"
case " $* " in
*" -s "*) for p in a b c; do echo "Inst lib$p (1.0 Debian:12/stable [amd64])"; done ;;
*" install "*) for p in a b c; do echo "Unpacking lib$p (1.0) ..."; echo "Setting up lib$p (1.0) ..."; done ;;
esac
exit 0
STUB
chmod +x "$stubs"/*
export STUB_LOG=$tmp/stub.log

# Without sudo rights and without a terminal: no question, the list and the command.
: >"$STUB_LOG"
(cd "$tmp/cwd" && PATH=$stubs:$PATH HOME=$tmp "$src/run" </dev/null >"$tmp/out" 2>"$tmp/err")
status=$?
[[ $status == 1 ]] || bad "./run without sudo rights: status $status"
wanted=$(here=$tmp bash -c 'source "$1"; echo "${BUILD_PACKAGES[*]}"' _ "$src/scripts/setup.bash")
grep -qxF "These Debian packages are missing and cannot be installed here (sudo needs a password and there is no terminal to ask on): $wanted" "$tmp/err" &&
    grep -qxF "  sudo apt-get install $wanted" "$tmp/err" ||
    bad "./run without sudo rights says: $(cat "$tmp/err")"
grep -q "apt-get" "$STUB_LOG" && bad "apt-get ran without rights: $(cat "$STUB_LOG")"
grep -q "sudo -v" "$STUB_LOG" && bad "sudo asked for a password without a terminal"
[[ -e $tmp/.local/share/airledger ]] && bad "a log-book folder was made though nothing could be built"

# Without sudo rights, on a terminal: sudo asks once, then the same answer.
: >"$STUB_LOG"
printf 'secret\n' | (cd "$tmp/cwd" && PATH=$stubs:$PATH HOME=$tmp script -qec "$src/run" /dev/null >"$tmp/out" 2>&1)
status=$?
[[ $status == 1 ]] || bad "./run on a terminal without sudo rights: status $status"
[[ $(grep -c '^sudo -v' "$STUB_LOG") == 1 ]] || bad "sudo was asked $(grep -c '^sudo -v' "$STUB_LOG") times: $(cat "$STUB_LOG")"
grep -q "sudo apt-get install cmake" "$tmp/out" || bad "on a terminal without rights: $(cat "$tmp/out")"

# With sudo rights: one line on the terminal, apt's output in the log.
: >"$STUB_LOG"
mkdir -p "$tmp/tree/build"
(PATH=$stubs:$PATH STUB_SUDO=allowed here=$tmp/tree bash -c \
    'set -eu; source "$1"; ensure_packages airledger-absent-a airledger-absent-b; echo installed' _ "$src/scripts/setup.bash" \
    </dev/null >"$tmp/out" 2>"$tmp/err")
status=$?
[[ $status == 0 && $(cat "$tmp/out") == installed ]] || bad "with sudo rights: status $status, $(cat "$tmp/out" "$tmp/err")"
[[ $(cat "$tmp/err") == "Installing 3 Debian packages for airledger-absent-a airledger-absent-b (log: build/packages.log)" ]] ||
    bad "with sudo rights the terminal shows: $(cat "$tmp/err")"
grep -q "^Unpacking liba" "$tmp/tree/build/packages.log" || bad "apt's output is not in the log"
grep -q "^sudo -n env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y airledger-absent-a airledger-absent-b$" "$STUB_LOG" ||
    bad "apt-get was not run through sudo -n, non-interactive: $(cat "$STUB_LOG")"

[[ $fail == 0 ]] && echo "ok: ./run refuses a typo, names the packages and the command where it cannot install, and installs quietly"
exit $fail
