#!/usr/bin/env bash
# The terminal shows the screen the program holds, after every key of long
# random key sequences through both programs (differential.py says how).
set -uo pipefail
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
here=$(dirname "$0")
status=0
python3 "$here/differential.py" airbook 200 1 || status=1
python3 "$here/differential.py" airbook 200 2 || status=1
python3 "$here/differential.py" airtitle 200 3 || status=1
exit $status
