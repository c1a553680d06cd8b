#!/usr/bin/env bash
# Builds the native project (Release, -O2), runs the PSK benchmark and prints the speed
# ratios against OpenSSL's PBKDF2 and the SHA-1 floor, for the engine the CPU takes and for
# the plain C engine that CPUs without SHA instructions run.
# Env: BUILD_DIR (default build-native), REPETITIONS (default 9), WINDOWS_BENCH (the
# cross-built psk_bench_portable.exe, run under wine when present).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-native}"
repetitions="${REPETITIONS:-9}"

cmake -S "$root/native" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" --target psk_bench psk_bench_portable -j"$(nproc)" >/dev/null

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$build/psk_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {b["run_name"]: b["cpu_time"] for b in runs if b.get("aggregate_name") == "median"}
ours = median["BM_DeriveWpaPsk"]
portable = median["BM_DeriveWpaPskPortable"]
openssl, floor = median["BM_OpenSslPbkdf2"], median["BM_Sha1Floor"]
print()
print("per key (median cpu time): DeriveWpaPsk %.1f us, portable engine %.1f us, OpenSSL PBKDF2 %.1f us, floor %.1f us"
      % (ours, portable, openssl, floor))
print("DeriveWpaPsk / OpenSSL PBKDF2 = %.2f (goal <= 0.25)" % (ours / openssl))
print("DeriveWpaPsk / floor = %.2f (goal <= 1.00)" % (ours / floor))
print("portable engine / OpenSSL PBKDF2 = %.2f, portable engine / floor = %.2f (no SHA instructions: no goal)"
      % (portable / openssl, portable / floor))
PY

windows_exe="${WINDOWS_BENCH:-$root/build/bench/psk_bench_portable.exe}"
if [[ -f "$windows_exe" ]] && command -v wine >/dev/null 2>&1; then
    echo "Windows i686 under wine: $(WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG=-all wine "$windows_exe" 2>/dev/null | tr -d '\r')" || true
fi
