#!/usr/bin/env bash
# Sets up the machine, builds Tandrel and runs it on the simulated adapter.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/setup.sh"
configure_and_build Tandrel
prepare_prefix
keep_sim_world
cd "$build/bin"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running Tandrel under Xvfb (xvfb-run)."
  exec xvfb-run -a wine Tandrel.exe "$@"
fi
exec wine Tandrel.exe "$@"
