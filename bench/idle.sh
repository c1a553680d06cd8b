#!/usr/bin/env bash
# Tandrel linked on the simulated adapter and idle: the CPU time of its process over a span
# with the window hidden, then shown, as a share of one core (goal <= 0.5%) and per tick of
# the 500 ms main timer. Release build in build-bench/. Env: SPAN seconds (default 60).
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
bash "$top/scripts/setup.sh"
bench_build=$top/build-bench
cmake -S "$top" -B "$bench_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench_build" -j"$(nproc)" --target Tandrel idle_cpu >/dev/null
prepare_prefix Tests 1280x1024
span=${SPAN:-60}
title="Tandrel idle benchmark"
printf '[WLan Utility]\r\nTandrelTitle=%s\r\n' "$title" > "$bench_build/bin/text.file"
wineserver -p </dev/null >/dev/null 2>&1 || true
tandrel=$(winepath -w "$bench_build/bin/Tandrel.exe" 2>/dev/null)
export TANDREL_SIM_WORLD=IdleBench
export WINEPATH="$(winepath -w "$bench_build/bin" 2>/dev/null)"
run() { wine "$bench_build/bench/idle_cpu.exe" "$tandrel" "$title" "$span" </dev/null 2>/dev/null | tr -d '\r'; }
if [ -z "${DISPLAY:-}" ]; then
  export bench_build tandrel title span
  xvfb-run -a bash -c "$(declare -f run); run"
else
  run
fi
