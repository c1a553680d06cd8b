#!/usr/bin/env bash
# Tandrel linked by its stored default profile on the simulated adapter and idle: the CPU
# time of its process over a span with the window hidden, then shown, as a share of one core
# (goal <= 0.5%) and per tick of the 500 ms main timer; beside it the wineserver's, which
# does the windowing work of every program on it. Release build in build-bench/, in a Wine
# prefix of its own there. Env: SPAN seconds (default 60).
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
bash "$top/scripts/setup.sh"
bench_build=$top/build-bench
cmake -S "$top" -B "$bench_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-mingw.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench_build" -j"$(nproc)" --target Tandrel idle_cpu >/dev/null
export WINEPREFIX=$bench_build/wineprefix
prepare_prefix Bench 1280x1024
span=${SPAN:-60}
title="Tandrel idle benchmark"
printf '[WLan Utility]\r\nTandrelTitle=%s\r\n' "$title" > "$bench_build/bin/text.file"
wineserver -p </dev/null >/dev/null 2>&1 || true
tandrel=$(winepath -w "$bench_build/bin/Tandrel.exe" 2>/dev/null)
export TANDREL_SIM_WORLD=IdleBench
export WINEPATH="$(winepath -w "$bench_build/bin" 2>/dev/null)"

# CPU time in ns of a Linux process, summed over its threads from the scheduler's own
# account (the clock-tick figures of stat are too coarse for a few ms a second).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
# The Linux process of a Wine program, by the Windows path it was started with.
unix_pid() {
  local p
  for p in /proc/[0-9]*; do
    if [ "$(tr '\0' '\n' 2>/dev/null <"$p/cmdline" | head -n 1)" = "$1" ]; then
      echo "${p#/proc/}"
      return
    fi
  done
}
# The wineserver of this prefix: its environment names it.
server_pid() {
  local p
  for p in $(pgrep -x 'wineserver(64)?'); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return
    fi
  done
}
run() {
  local what phase pid server cpu0 srv0 t0 cpu1 srv1 t1
  # Read as it comes (a filter between would hold the lines back until the end).
  wine "$bench_build/bench/idle_cpu.exe" "$tandrel" "$title" "$span" </dev/null 2>/dev/null |
    while read -r what phase; do
      what=${what%$'\r'} phase=${phase%$'\r'}
      case $what in
        linked)
          echo "$what $phase"
          pid=$(unix_pid "$tandrel")
          server=$(server_pid)
          [ -n "$pid" ] || { echo "no Tandrel process"; exit 1; } ;;
        start)
          cpu0=$(cpu_ns "$pid"); srv0=${server:+$(cpu_ns "$server")}; t0=$(date +%s.%N) ;;
        end)
          cpu1=$(cpu_ns "$pid"); srv1=${server:+$(cpu_ns "$server")}; t1=$(date +%s.%N)
          awk -v phase="$phase" -v c="$((cpu1 - cpu0))" -v s="${server:+$((srv1 - srv0))}" -v t0="$t0" -v t1="$t1" '
            BEGIN {
              span = t1 - t0; ms = c / 1e6; ticks = span / 0.5
              printf "%s: Tandrel %.1f ms CPU in %.1f s = %.3f%% of one core (goal <= 0.5%%), %.3f ms per tick;", phase, ms, span, 100 * ms / (1000 * span), ms / ticks
              if (s == "") print " wineserver not found"
              else printf " wineserver %.3f%%\n", 100 * (s / 1e6) / (1000 * span)
            }' ;;
        *) echo "$what $phase" ;;
      esac
    done
}
if [ -z "${DISPLAY:-}" ]; then
  export bench_build tandrel title span
  xvfb-run -a bash -c "$(declare -f cpu_ns unix_pid server_pid run); run"
else
  run
fi
