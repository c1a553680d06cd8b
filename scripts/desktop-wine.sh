#!/usr/bin/env bash
# Runs a test program under Wine: the test command of every test program (tests/CMakeLists.txt),
# given the run's desktop folder first. Under test.sh ctest hands each test one desktop of
# the run (a Wine prefix with its own wineserver and Xvfb display, see start_test_desktops in
# env.sh); by hand the caller's WINEPREFIX and DISPLAY hold.
desktops=$1
shift
if [[ ${CTEST_RESOURCE_GROUP_0_DESKTOP:-} =~ id:([0-9]+) ]]; then
  desktop=$desktops/${BASH_REMATCH[1]}
  export WINEPREFIX=$desktop/prefix
  DISPLAY=$(<"$desktop/display")
  export DISPLAY
elif [ -d "${WINEPREFIX:-}" ] && flock -n "$WINEPREFIX/.keepalive" true; then
  # By hand, once per prefix: a long-lived process keeps Wine's system processes up, so that
  # they do not start with this program and hold ctest's pipe of its output open.
  flock -n "$WINEPREFIX/.keepalive" wine "$(dirname "$1")/wine_keepalive.exe" </dev/null >/dev/null 2>&1 &
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"
