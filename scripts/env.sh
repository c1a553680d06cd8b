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
  # Wine draws the caption buttons in Marlett, which it does not find on its own here.
  local marlett=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -f "$marlett" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp "$marlett" "$fonts/"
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
# Only the script whose keeper holds the world stops it: a second keeper leaves at once, so
# a later start (/Q, /S) ends without taking the first start's world with it.
keep_sim_world() {
  (
    # The keeper is this watcher's child, so that a keeper that left is reaped, not a zombie.
    wine "$build/bin/SimKeeper.exe" &
    keeper=$!
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    if kill -0 "$keeper" 2>/dev/null; then wine "$build/bin/SimKeeper.exe" -stop; fi
  ) </dev/null >/dev/null 2>&1 &
}

# The test run's desktops, in $build/test-desktops/<n>/: each a copy of the test prefix (its
# programs hard-linked) with a wineserver, an Xvfb display and Wine's system processes of its
# own, and resources.json, which offers ctest the $1 desktops, one test at a time on each.
# Test processes that share one wineserver wait on each other (each new window process makes
# every other one reload the display devices under one lock), so a run spreads them out.
test_desktops=$build/test-desktops
start_test_desktops() {
  stop_test_desktops
  # The pattern is copied at rest, its registry saved.
  WINEPREFIX=$test_prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$test_prefix timeout 30 wineserver -w || true
  mkdir -p "$test_desktops"
  local n entries=()
  for ((n = 0; n < $1; n++)); do
    start_test_desktop "$test_desktops/$n" &
    entries+=("{\"id\": \"$n\"}")
  done
  wait
  for ((n = 0; n < $1; n++)); do
    [ -s "$test_desktops/$n/display" ] || { echo "test desktop $n did not start" >&2; return 1; }
  done
  local IFS=,
  echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"desktop\": [${entries[*]}]}]}" \
    >"$test_desktops/resources.json"
}

start_test_desktop() {
  local dir=$1 skip=(-path ./drive_c/windows/system32 -o -path ./drive_c/windows/syswow64 -o -path ./drive_c/windows/winsxs)
  mkdir -p "$dir"
  # Wine's programs are shared; every other file is the copy's own, to change as it likes.
  cp -al "$test_prefix" "$dir/prefix"
  (cd "$test_prefix" && find . \( "${skip[@]}" \) -prune -o -type f -print0 |
    xargs -0 cp -p --parents --remove-destination -t "$dir/prefix")
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display-number" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/xvfb.pid"
  local waited
  for ((waited = 0; waited < 300; waited++)); do
    [ -s "$dir/display-number" ] && break
    sleep 0.1
  done
  [ -s "$dir/display-number" ] || return 1
  # Wine's desktop process binds to the display it first sees, and a long-lived process keeps
  # Wine's system processes up, so that each test process starts in a fraction of a second
  # (its lock tells scripts/desktop-wine.sh that it runs).
  (
    export WINEPREFIX=$dir/prefix DISPLAY=:$(<"$dir/display-number")
    wineserver -p </dev/null >/dev/null 2>&1
    rm -f "$dir/desktop-ready"
    flock -n "$WINEPREFIX/.keepalive" wine "$build/bin/wine_keepalive.exe" 'Z:'"${dir//\//\\}"'\desktop-ready' \
      </dev/null >/dev/null 2>&1 &
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # The desktop has made its first window before any test runs.
    for ((waited = 0; waited < 300; waited++)); do
      [ -e "$dir/desktop-ready" ] && break
      sleep 0.1
    done
    echo "$DISPLAY" >"$dir/display"
  )
}

stop_test_desktops() {
  local dir
  for dir in "$test_desktops"/*/; do
    # A desktop left by an earlier run may have nothing running any more.
    if [ -d "$dir/prefix" ]; then WINEPREFIX=$dir/prefix wineserver -k >/dev/null 2>&1 || true; fi
    if [ -f "$dir/xvfb.pid" ]; then kill "$(<"$dir/xvfb.pid")" 2>/dev/null || true; fi
  done
  rm -rf "$test_desktops"
}
