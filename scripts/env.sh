# Sourced by the scripts: the build folder and its two private Wine prefixes. run.sh runs
# Tandrel in the run prefix; the tests (test.sh, and a test program started by hand after
# sourcing this file) use a prefix of their own, so that they never touch a running Tandrel.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
run_prefix=$build/wineprefix
test_prefix=$build/wineprefix-tests
export WINEPREFIX=$test_prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Configures and builds the given targets (all when none are given).
configure_and_build() {
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"}
}

# The prefix $WINEPREFIX, made once, pinned to Windows 7. With a name and a size, every
# program of the prefix starts on a Wine virtual desktop of that name, with its shell
# (frames, a taskbar and the notification area).
prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.tandrel-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /d 6.1 /f >/dev/null 2>&1 || true
    wine winecfg -v win7 >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.tandrel-ready"
  fi
  if [ -n "${1:-}" ] && [ ! -f "$WINEPREFIX/.desktop-shell-$1-$2" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$1" /d "$2" /f >/dev/null 2>&1
    wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops\\$1" /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
    rm -f "$WINEPREFIX"/.desktop-*
    touch "$WINEPREFIX/.desktop-shell-$1-$2"
  fi
}

# Keeps the simulated world (TANDREL_SIM_WORLD, default "Default") for as long as the calling
# script's process lasts, also after it exec'd the program: what the adapter holds (access
# point mode, sharing) survives a restart of Tandrel.exe within the run.
keep_sim_world() {
  wine "$build/bin/SimKeeper.exe" </dev/null >/dev/null 2>&1 &
  (
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    wine "$build/bin/SimKeeper.exe" -stop
  ) </dev/null >/dev/null 2>&1 &
}
