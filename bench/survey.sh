#!/usr/bin/env bash
# The survey page of the real main window over a simulated air of 100 networks: a survey
# result from its arrival at the page to the list drawn, and a Refresh with nothing changed
# to the list drawn again, against a bare list view filled with the same 100 rows in the same
# run; medians and ratios (goal: <= 20 ms and <= 2x the bare list). Release build in
# build-bench/. Env: RUNS (default 30).
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
bash "$top/scripts/setup.sh"
bench_build=$top/build-bench
cmake -S "$top" -B "$bench_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench_build" -j"$(nproc)" --target survey_bench >/dev/null
prepare_prefix Tests 1280x1024
runs=${RUNS:-30}
wineserver -p </dev/null >/dev/null 2>&1 || true
measure() { (cd "$bench_build/bin" && wine survey_bench.exe "$runs" </dev/null 2>/dev/null | tr -d '\r'); }
if [ -z "${DISPLAY:-}" ]; then
  export bench_build runs
  out=$(xvfb-run -a bash -c "$(declare -f measure); measure" 2>/dev/null)
else
  out=$(measure)
fi
echo "$out" | awk -v runs="$runs" '
  $1 == "result" { r = $2 } $1 == "refresh" { f = $2 } $1 == "bare" { b = $2 }
  END {
    if (!b) { print "the benchmark did not run"; exit 1 }
    printf "100 survey entries, median of %d runs: result to list drawn %.1f ms, refresh %.1f ms, bare list %.1f ms\n", runs, r, f, b
    printf "result / bare list = %.2f, refresh / bare list = %.2f (goal <= 2, and <= 20 ms)\n", r / b, f / b
  }'
