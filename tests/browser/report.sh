#!/usr/bin/env bash
# airledger report in headless Chromium: see report.py.
set -euo pipefail
exec python3 "$AIR_SOURCE_DIR/tests/browser/report.py"
