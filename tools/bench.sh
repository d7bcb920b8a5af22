#!/usr/bin/env bash
# Builds the release preset and runs every benchmark on a virtual display, printing each figure beside its
# anchor measured in the same run, the ratio and whether the goal is met. Not part of the test suite.
#   ./tools/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
nice cmake --build --preset release -j8 --target dorvelin dorvelin_bench dorvelin_probe dorvelin_sdl_anchor >/dev/null

# The screen figures need a display: a virtual one of our own, drawn by Mesa's software OpenGL.
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY="$display" python3 tools/bench.py build/release
