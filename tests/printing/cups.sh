#!/usr/bin/env bash
# airledger print against a real CUPS scheduler that this test starts itself:
# cupsd in the foreground with a private configuration, state and spool, a
# private socket and TCP port, and a queue "airtest" whose device is a file
# in the test folder. The job must arrive there byte for byte; a missing
# printer, no default printer and no scheduler at all must be told clearly,
# with status 1. Needs cupsd and lpadmin (Debian packages cups-daemon and
# cups-client, which ./test installs); without them the test fails.
set -uo pipefail
# The scheduler's answers (a queue not accepting jobs) are matched in English.
export LC_ALL=C

fail() { echo "FAIL: $*" >&2; [[ -f ${log:-} ]] && tail -20 "$log" >&2; exit 1; }
pass() { echo "ok: $*"; }

ledger=${AIR_BUILD_DIR:?}/airledger
[[ -x $ledger ]] || fail "$ledger is not built"
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[[ -x $cupsd && -x $lpadmin ]] || fail "cupsd and lpadmin are not installed (cups-daemon, cups-client)"

t=$(mktemp -d "${TMPDIR:-/tmp}/airprint.XXXXXX")
cupsd_pid=""
cleanup() {
    if [[ -n $cupsd_pid ]]; then
        kill "$cupsd_pid" 2>/dev/null
        wait "$cupsd_pid" 2>/dev/null
    fi
    rm -rf "$t"
}
trap cleanup EXIT
# The scheduler's filters run as an unprivileged user, who must reach the
# spool and the filter below.
chmod 755 "$t"
mkdir -p "$t"/{etc,state,cache,spool,tmp,log,out,bin/filter,book}
chmod 777 "$t/out"
log=$t/log/error_log

# A port nobody listens on.
port=""
for candidate in $(shuf -i 20000-60000 -n 20); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[[ -n $port ]] || fail "no free port found"
socket=$t/cups.sock

cat >"$t/etc/cupsd.conf" <<CONF
Listen $socket
Listen 127.0.0.1:$port
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
{
    echo "ServerRoot $t/etc"
    echo "StateDir $t/state"
    echo "CacheDir $t/cache"
    echo "RequestRoot $t/spool"
    echo "TempDir $t/tmp"
    echo "AccessLog $t/log/access_log"
    echo "ErrorLog $log"
    echo "PageLog $t/log/page_log"
    echo "Printcap $t/printcap"
    echo "ServerBin $t/bin"
    echo "FileDevice Yes"
    if [[ $(id -u) -eq 0 ]]; then
        # cupsd will not run its filters as root.
        echo "User lp"
        echo "Group lp"
        echo "SystemGroup root"
    fi
} >"$t/etc/cups-files.conf"

# The queue's one filter hands the document on as it is, so the file device
# receives exactly the bytes of the job. (With no filter at all the
# scheduler would send nothing to a file device.)
ln -s /usr/lib/cups/daemon "$t/bin/daemon"
ln -s /usr/lib/cups/backend "$t/bin/backend"
printf '#!/bin/sh\nexec cat "${6:--}"\n' >"$t/bin/filter/passthrough"
chmod 755 "$t/bin" "$t/bin/filter" "$t/bin/filter/passthrough"
cat >"$t/airtest.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "AIRTEST.PPD"
*Manufacturer: "AirLedger"
*Product: "(File)"
*ModelName: "AirLedger test file printer"
*ShortNickName: "AirLedger test file printer"
*NickName: "AirLedger test file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 passthrough"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
PPD

"$cupsd" -f -c "$t/etc/cupsd.conf" -s "$t/etc/cups-files.conf" >"$t/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$socket
for _ in $(seq 100); do
    [[ -S $socket ]] && lpstat -r 2>/dev/null | grep -q "is running" && break
    kill -0 "$cupsd_pid" 2>/dev/null || { cat "$t/log/cupsd.out" >&2; fail "cupsd did not start"; }
    sleep 0.1
done
lpstat -r | grep -q "is running" || fail "cupsd does not answer on $socket"
"$lpadmin" -p airtest -E -v "file://$t/out/job" -P "$t/airtest.ppd" 2>/dev/null || fail "lpadmin could not add the queue"
pass "a private cupsd on $socket and port $port with the queue airtest"

# Two printouts to send: airledger prints makes their PDFs.
book=$t/book
printf '\x9b\x40\x8ePREVIOUS YEARS ACCUMULATED TOTALS \r\n\r\n                         \x8e07-22-1988\r\n\x8c' >"$book/LPT1"
first=$("$ledger" --dir "$book" prints --paper letter) || fail "airledger prints failed"
[[ $first == "$book/prints/1988-07-22_previous-years.pdf" ]] || fail "prints made '$first'"

# Waits until the scheduler has finished every job, then the file device
# must hold the PDF byte for byte.
arrived_whole() {
    local i
    for i in $(seq 150); do
        [[ -z $(lpstat -o 2>/dev/null) ]] && cmp -s "$1" "$t/out/job" && return 0
        sleep 0.1
    done
    fail "the job did not arrive whole: $(stat -c %s "$t/out/job" 2>&1) bytes of $(stat -c %s "$1")"
}

# expect STATUS "TEXT" COMMAND...: the status, and TEXT in the output.
expect() {
    local want=$1 text=$2 out status
    shift 2
    out=$("$@" 2>&1)
    status=$?
    [[ $status -eq $want ]] || fail "$* ended with $status, not $want: $out"
    [[ $out == *"$text"* ]] || fail "$* said '$out', not '$text'"
}

expect 1 'airledger: no default printer: name one with --printer NAME' "$ledger" --dir "$book" print
expect 1 'airledger: no printer named "nosuch" (lpstat -p lists the printers)' \
    "$ledger" --dir "$book" print --printer nosuch
pass "no default printer, no such printer: status 1 and a clear message"

# PRINTER or LPDEST naming a queue that is gone: the variable is named, not
# a missing default (there is one below).
for variable in PRINTER LPDEST; do
    export "$variable=gone"
    expect 1 "airledger: the $variable environment variable names a printer that does not exist: \"gone\"" \
        "$ledger" --dir "$book" print
    unset "$variable"
done
pass "PRINTER or LPDEST naming no printer: said so, status 1"

expect 0 "Sent $first to airtest (job airtest-1)." "$ledger" --dir "$book" print --printer airtest
arrived_whole "$first"
pass "the newest PDF of prints/ arrived whole on the named printer"

# The default printer, reached over the private TCP port this time, and
# the PDF named on the command line.
"$lpadmin" -d airtest || fail "lpadmin could not make airtest the default"
printf '\x9b\x40HOURS Page - 1 -\r\n\r\n1988 \r\n\x92\x9b\x34Signature\x9b\x35 \x8e07-23-1988\x8c\x9b\x40' >>"$book/LPT1"
second=$("$ledger" --dir "$book" prints --paper a4) || fail "airledger prints failed"
[[ $second == "$book/prints/1988-07-23_log1988.pdf" ]] || fail "prints made '$second'"
CUPS_SERVER=127.0.0.1:$port expect 0 "Sent $second to airtest (job airtest-2)." "$ledger" print "$second"
arrived_whole "$second"
pass "a named PDF arrived whole on the default printer, over port $port"

PRINTER=gone expect 1 'airledger: the PRINTER environment variable names a printer that does not exist: "gone"' \
    "$ledger" print "$second"
pass "a default printer exists: PRINTER naming no printer still says so"

# A queue that takes no jobs: the refusal is the message, status 1, and
# nothing arrives.
/usr/sbin/cupsreject -r "closed for the test" airtest || fail "cupsreject could not close the queue"
rm -f "$t/out/job"
expect 1 "airledger: the printer airtest refused $second: " "$ledger" print "$second"
expect 1 "not accepting jobs" "$ledger" print "$second"
[[ ! -e $t/out/job ]] || fail "a refused job reached the printer"
/usr/sbin/cupsaccept airtest || fail "cupsaccept could not open the queue again"
pass "a queue that refuses jobs: status 1 and the refusal in the message"

kill "$cupsd_pid"
wait "$cupsd_pid" 2>/dev/null
cupsd_pid=""
expect 1 "airledger: no printing service: the CUPS scheduler at $socket does not answer" \
    "$ledger" --dir "$book" print
CUPS_SERVER=127.0.0.1:$port expect 1 "airledger: no printing service: the CUPS scheduler at 127.0.0.1:$port does not answer" \
    "$ledger" --dir "$book" print
pass "no scheduler: status 1 and a clear message naming the socket or the port"
