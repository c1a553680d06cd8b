#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the Windows programs under
# Wine and Xvfb, and the portable core natively with sanitizers.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh"
configure_and_build
prepare_prefix Tests 1280x1024  # the test prefix (env.sh), on a virtual desktop of its own

# The tests spread over desktops of their own (start_test_desktops in env.sh), one test at a
# time on each: as many as there are processors, or TANDREL_TEST_DESKTOPS. The test prefix is
# their pattern and the run prefix is never touched. Arguments go to ctest (e.g. -R EditorTest):
# such a run leaves out the native tests.
desktops=${TANDREL_TEST_DESKTOPS:-$(nproc)}
trap stop_test_desktops EXIT
start_test_desktops "$desktops"
status=0
(
  # The programs' test lists are read in the first desktop.
  export WINEPREFIX=$test_desktops/0/prefix DISPLAY=$(<"$test_desktops/0/display")
  export TANDREL_ON_TEST_DESKTOPS=1
  # The programs list their tests when ctest first reads them after a build: all at once here.
  find "$build/tests" -name '*_include.cmake' -print0 |
    xargs -0 -P "$desktops" -I{} cmake -DINCLUDE={} -P "$top/scripts/list-tests.cmake" >/dev/null 2>&1 || true
  ctest --test-dir "$build" --output-on-failure -j"$desktops" --timeout 300 \
    --resource-spec-file "$test_desktops/resources.json" "$@"
) 2>&1 | tee "$build/ctest.log" || status=$?
logs=("$build/ctest.log")

if [ $# -eq 0 ]; then
  native=$top/build-native
  cmake -S "$top/native" -B "$native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$native" --target native_tests -j"$(nproc)" >/dev/null
  ctest --test-dir "$native" --output-on-failure -j"$(nproc)" 2>&1 | tee "$native/ctest.log" || status=$?
  logs+=("$native/ctest.log")
fi

# One closing line for both runs.
total=$(grep -hoE 'out of [0-9]+' "${logs[@]}" | awk '{ n += $3 } END { print n + 0 }')
failed=$(grep -hoE '[0-9]+ tests failed' "${logs[@]}" | awk '{ n += $1 } END { print n + 0 }')
echo "$((total - failed)) passed, $failed failed"
exit $status
