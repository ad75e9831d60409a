#!/usr/bin/env bash
# The Windows leg: cross-builds Vantrel.aex (Release, as it ships) and its Windows test program
# with mingw-w64 and runs their tests under wine. VANTREL_WERROR=ON makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
VANTREL_WINDOWS=1 bash scripts/setup-debian.sh

build=build-win

# Debian installs wine64 under /usr/lib/wine without putting it on PATH.
find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    for dir in /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine; do
      if [ -x "$dir/$name" ]; then echo "$dir/$name"; return 0; fi
    done
  done
  return 1
}
wine=$(find_tool wine64 wine) || { echo "wine not found" >&2; exit 1; }
wineserver=$(find_tool wineserver wineserver64) || { echo "wineserver not found" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" -DVANTREL_WINE="$wine" >/dev/null
cmake --build "$build"

# A private prefix in the build folder, no debug chatter, and no offer to install Mono or Gecko.
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

# Start the server apart from CTest's pipes and let the first program create the prefix, so
# each test starts quickly and no test waits on a server that holds its output open.
mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
timeout 600 "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true

timeout 900 ctest --test-dir "$build" --output-on-failure
