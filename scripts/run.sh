#!/usr/bin/env bash
# Sets up the machine, builds Tandrel and runs it on the simulated adapter, on the Wine
# virtual desktop of the run prefix (frame, taskbar and notification area). Later starts
# (/S, /H, /Q, ...) go to the same desktop. Without a display the first start opens a
# virtual screen (Xvfb) that later starts share and that closes after the prefix's last
# program has ended.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh"
configure_and_build Tandrel
export WINEPREFIX=$run_prefix
prepare_prefix Tandrel 1024x768

# The run prefix's virtual screen: the one an earlier start opened while it lives, else a
# new one, stopped once the prefix's wineserver has ended. Both sides decide under one lock,
# and a start that reuses the screen has a server running before it lets go, so a start
# just after the last program ended never gets a screen that is being closed.
run_display() {
  local state=$WINEPREFIX/.run-display display pid n=90
  exec 8>"$WINEPREFIX/.run-display.lock"
  flock 8
  if [ -f "$state" ] && read -r display pid <"$state" && kill -0 "$pid" 2>/dev/null; then
    wineserver -p5 </dev/null >/dev/null 2>&1 || true
    flock -u 8
    echo "$display"
    return
  fi
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  setsid Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  echo ":$n $pid" >"$state"
  wineserver -p5 </dev/null >/dev/null 2>&1 || true  # so that there is a server to outlive
  # The screen closes once no server has run for a moment with the lock held.
  setsid bash -c '
    exec 8>"$3"
    while :; do
      wineserver -w
      flock 8
      timeout 1 wineserver -w && break
      flock -u 8
    done
    kill "$1"; rm -f "$2"' _ "$pid" "$state" "$WINEPREFIX/.run-display.lock" </dev/null >/dev/null 2>&1 &
  flock -u 8
  echo ":$n"
}

if [ -z "${DISPLAY:-}" ]; then
  DISPLAY=$(run_display)
  export DISPLAY
  echo "No display: Tandrel runs on the virtual screen $DISPLAY (Xvfb)."
fi
keep_sim_world
cd "$build/bin"
exec wine Tandrel.exe "$@"
