# Shared helpers for the real-terminal tests: a program runs inside a private
# tmux server, keys go in with send-keys, the screen comes out with
# capture-pane. Source it from a tests/terminal/*.sh script:
#
#   source "$(dirname "$0")/lib.bash"
#
# Every wait polls with a time limit (whole seconds) and fails the test
# (exit 1, with the screen printed) when the limit passes; nothing here
# measures time. Inside $(...) a failure only ends the subshell: write
# `x=$(tt_wait_exit) || exit 1`. A test
# that sources this file fails when tmux is not installed: it never passes
# without having run.
#
# Set by sourcing:
#   TT_TMP              a fresh temporary directory, removed at exit
#   TT_TIMEOUT          default time limit of the waits in seconds (20)
# Programs and set-up:
#   tt_bin NAME         prints $AIR_BUILD_DIR/NAME; fails when it is not built
#   tt_start [-x COLS] [-y ROWS] [-t TERM] [-d DIR] [-e VAR=VALUE]... -- CMD [ARG]...
#                       starts a private tmux server (socket airtest-PID-N,
#                       no config file) with one 80x25 window (default) that
#                       runs CMD with TERM (default xterm-256color) in DIR
#                       (default TT_TMP), in a UTF-8 locale (C.UTF-8) unless
#                       -e gives LC_ALL another. After CMD ends the pane stays open
#                       on its last screen (a sleep holds it) until tt_stop.
#                       A server started before is stopped first.
#   tt_stop             kills the server (also done at exit)
#   tt_cleanup          what the exit trap runs: tt_stop, remove TT_TMP. A
#                       script that sets its own EXIT trap must call it.
# Keys:
#   tt_send KEY...      tmux key names: Left Home PPage IC F2 C-Left M-F1
#                       BTab Escape Enter Tab BSpace, or plain characters
#   tt_type TEXT        TEXT literally (UTF-8 allowed), no key names
#   tt_send_hex HH...   raw bytes in hex, e.g. tt_send_hex 08 7f
# Screen:
#   tt_capture          prints the screen as text (trailing blanks trimmed)
#   tt_capture_colors   the same with the colour escape sequences
#   tt_has TEXT         succeeds when TEXT is on the screen now
#   tt_wait_for TEXT [SECS]      waits until TEXT (fixed string) is shown
#   tt_wait_match REGEX [SECS]   waits until a line matches REGEX (grep -E)
#   tt_wait_gone TEXT [SECS]     waits until TEXT is no longer shown
#   tt_expect_screen FILE        the screen must equal FILE (a golden text)
#   tt_resize COLS ROWS          resizes the window
#   tt_format FORMAT    tmux format of the pane, e.g. '#{alternate_on}',
#                       '#{cursor_x},#{cursor_y}', '#{cursor_flag}'
# The program:
#   tt_wait_exit [SECS] waits until the program in the pane has ended and
#                       prints its exit status (128+N when signal N ended it)
#   tt_modes_restored   after the end: the terminal modes (stty -g) must be
#                       those from before the program started
#   tt_pane_pid         process id of the bash that runs the command (the
#                       command is its child)
# Results:
#   tt_fail MESSAGE     prints MESSAGE and the screen, exits 1
#   tt_pass MESSAGE     prints "ok: MESSAGE"
#   tt_wait_file_has FILE TEXT [SECS]  waits until FILE contains a line TEXT

if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is not installed; the real-terminal tests need it" >&2
    exit 1
fi

unset TMUX TMUX_PANE
TT_TIMEOUT=${TT_TIMEOUT:-20}
TT_TMP=$(mktemp -d "${TMPDIR:-/tmp}/airtest.XXXXXX")
TT_SOCKET=""
TT_STATUS=""
TT_MODES=""
TT_COUNT=0
TT_TARGET="air:0.0"

tt_tmux() {
    [[ -n $TT_SOCKET ]] || { echo "FAIL: no tmux server started (tt_start)" >&2; exit 1; }
    tmux -L "$TT_SOCKET" "$@"
}

tt_stop() {
    if [[ -n $TT_SOCKET ]]; then
        # tmux gives each pane a session of its own: whatever the test left
        # running in it must not outlive the test (a program that missed its
        # hang-up would otherwise go on using the processor).
        local sid
        sid=$(tmux -L "$TT_SOCKET" display-message -p -t "$TT_TARGET" '#{pane_pid}' 2>/dev/null) || sid=""
        tmux -L "$TT_SOCKET" kill-server >/dev/null 2>&1 || true
        TT_SOCKET=""
        if [[ -n $sid ]]; then
            local i
            for ((i = 0; i < 50; i++)); do
                pgrep -s "$sid" >/dev/null 2>&1 || break
                sleep 0.1
            done
            if pgrep -s "$sid" >/dev/null 2>&1; then
                echo "note: processes of the pane still ran 5 s after the hang-up; killed: $(pgrep -s "$sid" -a | tr '\n' ';')" >&2
                pkill -KILL -s "$sid" 2>/dev/null || true
            fi
        fi
    fi
}

tt_cleanup() {
    tt_stop
    [[ -n ${TT_TMP:-} && -d $TT_TMP ]] && rm -rf "$TT_TMP"
    return 0
}
trap tt_cleanup EXIT

tt_bin() {
    local path="${AIR_BUILD_DIR:?AIR_BUILD_DIR must name the build directory}/$1"
    [[ -x $path ]] || { echo "FAIL: $path is not built" >&2; exit 1; }
    printf '%s\n' "$path"
}

tt_start() {
    local cols=80 rows=25 term=xterm-256color dir=$TT_TMP
    local -a envs=()
    while [[ $# -gt 0 ]]; do
        case $1 in
        -x) cols=$2; shift 2 ;;
        -y) rows=$2; shift 2 ;;
        -t) term=$2; shift 2 ;;
        -d) dir=$2; shift 2 ;;
        -e) envs+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "FAIL: tt_start: unknown option $1" >&2; exit 1 ;;
        esac
    done
    [[ $# -gt 0 ]] || { echo "FAIL: tt_start: no command" >&2; exit 1; }
    tt_stop
    TT_COUNT=$((TT_COUNT + 1))
    TT_SOCKET="airtest-$$-$TT_COUNT"
    # A bash around the command snapshots the terminal modes before and
    # after it and records its exit status (tmux itself now and then loses
    # it), then holds the pane open so its last screen can still be read.
    TT_STATUS="$TT_TMP/exit-status.$TT_COUNT"
    TT_MODES="$TT_TMP/modes.$TT_COUNT"
    local cmd q
    q=$(printf '%q' "$TT_MODES")
    # LeakSanitizer's stop-the-world tracer can deadlock at an exit that
    # follows a hang-up (the process then spins for ever); leaks are the
    # unit tests' business, the terminal tests watch the terminal.
    local asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    cmd="stty -g >$q.before; $(printf '%q ' env "TERM=$term" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$asan" "${envs[@]}" "$@")"
    cmd+="; echo \$? >$q.status; stty -g >$q.after; mv $q.status $(printf '%q' "$TT_STATUS")"
    cmd+="; exec sleep 86400"
    # The command line is quoted for bash, so bash runs it.
    SHELL=$(command -v bash) tmux -L "$TT_SOCKET" -f /dev/null new-session -d -s air -x "$cols" -y "$rows" -c "$dir" "$cmd" \; \
        set-option -g remain-on-exit on \; set-option -g status off ||
        { echo "FAIL: could not start tmux" >&2; exit 1; }
}

tt_send() { tt_tmux send-keys -t "$TT_TARGET" "$@"; }
tt_type() { tt_tmux send-keys -t "$TT_TARGET" -l -- "$1"; }
tt_send_hex() { tt_tmux send-keys -t "$TT_TARGET" -H "$@"; }

tt_capture() { tt_tmux capture-pane -p -t "$TT_TARGET"; }
tt_capture_colors() { tt_tmux capture-pane -p -e -t "$TT_TARGET"; }
tt_format() { tt_tmux display-message -p -t "$TT_TARGET" "$1"; }
tt_pane_pid() { tt_format '#{pane_pid}'; }
tt_resize() { tt_tmux resize-window -t "$TT_TARGET" -x "$1" -y "$2"; }

tt_fail() {
    echo "FAIL: $*" >&2
    if [[ -n $TT_SOCKET ]]; then
        echo "---- screen ----" >&2
        tt_capture >&2 || true
        echo "----------------" >&2
    fi
    exit 1
}

tt_pass() { echo "ok: $*"; }

tt_has() { tt_capture | grep -qF -- "$1"; }

# Polls every 0.05 s until the command succeeds or SECS pass.
tt_poll() {
    local secs=$1
    shift
    local tries=$((secs * 20))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

tt_wait_for() {
    tt_poll "${2:-$TT_TIMEOUT}" tt_has "$1" || tt_fail "\"$1\" did not appear"
}

tt__matches() { tt_capture | grep -qE -- "$1"; }
tt_wait_match() {
    tt_poll "${2:-$TT_TIMEOUT}" tt__matches "$1" || tt_fail "no line matched /$1/"
}

tt__gone() { ! tt_has "$1"; }
tt_wait_gone() {
    tt_poll "${2:-$TT_TIMEOUT}" tt__gone "$1" || tt_fail "\"$1\" did not go away"
}

tt_expect_screen() {
    local got="$TT_TMP/screen.$$.txt"
    tt_capture >"$got"
    diff -u "$1" "$got" >&2 || tt_fail "screen differs from $1"
}

tt__ended() { [[ -s $TT_STATUS ]]; }
tt_wait_exit() {
    tt_poll "${1:-$TT_TIMEOUT}" tt__ended || tt_fail "the program did not end"
    cat "$TT_STATUS"
}

tt_modes_restored() {
    [[ -s $TT_MODES.after ]] || tt_fail "the program has not ended"
    cmp -s "$TT_MODES.before" "$TT_MODES.after" ||
        tt_fail "terminal modes not restored: $(cat "$TT_MODES.before") -> $(cat "$TT_MODES.after")"
}

tt__file_has() { [[ -f $1 ]] && grep -qxF -- "$2" "$1"; }
tt_wait_file_has() {
    tt_poll "${3:-$TT_TIMEOUT}" tt__file_has "$1" "$2" ||
        tt_fail "$1 never got the line \"$2\"; it holds: $(cat "$1" 2>/dev/null | tr '\n' '|')"
}
