#!/usr/bin/env bash
# README command 1: set up, build, and render the example scene through the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vantrel-render Vantrel
build/tools/vantrel-render "$@"
