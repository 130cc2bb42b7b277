#!/usr/bin/env bash
# The terminal shows the screen the program holds under every terminal type
# the programs meet (xterm's family, screen and tmux, rxvt, st, putty, the
# Linux console, vt100, vt220, ansi), each in a UTF-8 and in the C locale:
# a short scripted run with random keys and resizes per type and locale,
# judged after every key (differential.py says how; it prints the table).
set -uo pipefail
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
for type in xterm-16color st-256color putty; do
    infocmp "$type" >/dev/null 2>&1 || { echo "FAIL: terminfo of $type is not installed (ncurses-term)" >&2; exit 1; }
done
python3 "$(dirname "$0")/differential.py" --matrix 15 4
