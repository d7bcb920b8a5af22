#!/usr/bin/env bash
# Builds the release preset and runs every benchmark on a virtual display, printing each figure beside its
# anchor measured in the same run, the ratio and whether the goal is met. Not part of the test suite.
#   ./tools/bench.sh [--display :N] [--jobs N]
# Without --display a free display number is taken; --jobs is the build's parallelism (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."

display=""
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display=${2:?--display needs a value such as :7}; shift 2 ;;
    --display=*) display=${1#--display=}; shift ;;
    --jobs|-j) jobs=${2:?--jobs needs a number}; shift 2 ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    -j[0-9]*) jobs=${1#-j}; shift ;;
    *) echo "usage: $0 [--display :N] [--jobs N]" >&2; exit 2 ;;
  esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "bench.sh: --jobs takes a positive number, not \"$jobs\"" >&2; exit 2; }

cmake --preset release >/dev/null
nice cmake --build --preset release -j "$jobs" --target dorvelin dorvelin_bench dorvelin_probe dorvelin_sdl_anchor >/dev/null

# The screen figures need a display: a virtual one of our own, drawn by Mesa's software OpenGL. A display
# number is free when neither its socket nor its lock file exists.
if [ -z "$display" ]; then
  for n in $(seq 90 599); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "bench.sh: no free display number between :90 and :599" >&2; exit 1; }
fi
[[ "$display" =~ ^:[0-9]+$ ]] || { echo "bench.sh: a display is named like :7, not \"$display\"" >&2; exit 2; }
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "bench.sh: Xvfb did not start on $display (taken?)" >&2; exit 1; }
DISPLAY="$display" python3 tools/bench.py build/release --command "./tools/bench.sh --display $display --jobs $jobs"
