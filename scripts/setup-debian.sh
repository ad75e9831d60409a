#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine; does nothing when all is there.
# VANTREL_WINDOWS=1 adds the Windows cross build and wine, VANTREL_CLANG=1 adds clang.
set -euo pipefail
need=()
have() { dpkg -s "$1" >/dev/null 2>&1; }
for p in g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libpng-dev nlohmann-json3-dev pkg-config binutils libpolyclipping-dev; do
  have "$p" || need+=("$p")
done
if [ "${VANTREL_WINDOWS:-0}" = 1 ]; then
  for p in g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest; do
    have "$p" || need+=("$p")
  done
fi
if [ "${VANTREL_CLANG:-0}" = 1 ]; then
  have clang || need+=(clang)
fi
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi
