#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the Windows programs under
# Wine and Xvfb, and the portable core natively with sanitizers.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh"
configure_and_build
prepare_prefix Tests 1280x1024  # the test prefix (env.sh), on a virtual desktop of its own

# One wineserver for the whole run, and one display: each test process then starts in a
# fraction of a second. Both are the test prefix's own; the run prefix is never touched.
# Wine's desktop process binds to the display it first sees, so the long-lived process
# that keeps Wine's system processes up starts inside Xvfb too.
wineserver -k >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
status=0
xvfb-run -a bash -c '
  wine "$1/bin/wine_keepalive.exe" </dev/null >/dev/null 2>&1 &
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  ctest --test-dir "$1" --output-on-failure -j"$(nproc)" --timeout 300
' tandrel-tests "$build" 2>&1 | tee "$build/ctest.log" || status=$?

native=$top/build-native
cmake -S "$top/native" -B "$native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$native" --target native_tests -j"$(nproc)" >/dev/null
ctest --test-dir "$native" --output-on-failure -j"$(nproc)" 2>&1 | tee "$native/ctest.log" || status=$?

# One closing line for both runs.
logs=("$build/ctest.log" "$native/ctest.log")
total=$(grep -hoE 'out of [0-9]+' "${logs[@]}" | awk '{ n += $3 } END { print n + 0 }')
failed=$(grep -hoE '[0-9]+ tests failed' "${logs[@]}" | awk '{ n += $1 } END { print n + 0 }')
echo "$((total - failed)) passed, $failed failed"
exit $status
