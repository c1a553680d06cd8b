#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine and Xvfb.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh"
configure_and_build
prepare_prefix
# One wineserver for the whole run: each test process then starts in a fraction of a second.
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
status=0
xvfb-run -a ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 | tee "$build/ctest.log" || status=$?
grep -E 'tests passed|tests failed' "$build/ctest.log" | tail -n 1
exit $status
