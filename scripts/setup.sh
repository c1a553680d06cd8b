#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine (run as root).
set -euo pipefail
need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix mingw-w64-tools)
command -v cmake >/dev/null || need+=(cmake)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
[ -d /usr/src/googletest ] || need+=(googletest)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine wine32:i386)
dpkg -s wine64 >/dev/null 2>&1 || need+=(wine64)
if [ ${#need[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi
