#!/usr/bin/env bash
# README command 1: set up, build, and render a scene through the plug-in.
#   bash scripts/run-example.sh                      renders examples/own-masks.json to build/out.png
#   bash scripts/run-example.sh SCENE.json -o OUT.png
# Arguments go to vantrel-render as they are, relative to the current folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" >/dev/null
cmake --build "$root/build" --target vantrel-render Vantrel
if [ $# -eq 0 ]; then
  if [ -f "$root/examples/own-masks.json" ]; then
    set -- "$root/examples/own-masks.json" -o "$root/build/out.png"
  else
    set -- --info
  fi
fi
"$root/build/tools/vantrel-render" "$@"
