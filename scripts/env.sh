# Sourced by the scripts: the build folder and its private Wine prefix.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Configures and builds the given targets (all when none are given).
configure_and_build() {
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"}
}

# A prefix made once per build folder, pinned to Windows 7.
prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.tandrel-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /d 6.1 /f >/dev/null 2>&1 || true
    wine winecfg -v win7 >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.tandrel-ready"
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
