#!/usr/bin/env bash
# Times Tandrel from process start to its main window shown, against a bare dialog program
# built here (the main window's template size and Tandrel's manifest, so that both load the
# same common controls), on the test prefix's Wine desktop: the medians of several runs of
# each, in turn, and their ratio. Both are Release builds in build-bench/.
# Env: RUNS (default 15).
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
bash "$top/scripts/setup.sh"
bench_build=$top/build-bench
cmake -S "$top" -B "$bench_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench_build" -j"$(nproc)" --target Tandrel bare_dialog start_timer >/dev/null
prepare_prefix Tests 1280x1024
runs=${RUNS:-15}

wineserver -p </dev/null >/dev/null 2>&1 || true
tandrel=$(winepath -w "$bench_build/bin/Tandrel.exe" 2>/dev/null)
bare=$(winepath -w "$bench_build/bench/bare_dialog.exe" 2>/dev/null)
# Tandrel ends on WM_MYCLOSE (0x7E7 = 2023), the bare dialog on WM_CLOSE (16).
measure() {
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  wine "$bench_build/bench/start_timer.exe" "$runs" "$tandrel" 2023 "$bare" 16 </dev/null 2>/dev/null | tr -d '\r'
}
if [ -z "${DISPLAY:-}" ]; then
  export bench_build runs tandrel bare
  out=$(xvfb-run -a bash -c "$(declare -f measure); measure" 2>/dev/null)
else
  out=$(measure)
fi
echo "$out" | awk -v runs="$runs" '
  NR == 1 { t = $NF } NR == 2 { b = $NF }
  END {
    printf "start to main window shown, median of %d runs: Tandrel %.1f ms, bare dialog %.1f ms\n", runs, t, b
    printf "Tandrel / bare dialog = %.2f (goal <= 1.5)\n", t / b
  }'
