#!/usr/bin/env bash
# Makes the catalogue's screenshot (packaging/screenshots/task1.png) from the program itself: task 1's screen
# as the program draws and presents it. The output is the same on every run.
#   make_screenshot.sh [RECORDER]   (default: builds dorvelin_instruction_recorder in build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
recorder=${1:-}
if [ -z "$recorder" ]; then
  [ -f "$root/build/default/build.ninja" ] || cmake --preset default -S "$root" >/dev/null
  cmake --build "$root/build/default" --target dorvelin_instruction_recorder -j "${JOBS:-4}" >/dev/null
  recorder="$root/build/default/dorvelin_instruction_recorder"
fi
mkdir -p "$root/packaging/screenshots"
SDL_AUDIODRIVER=dummy "$recorder" --screenshot "$root/packaging/screenshots/task1.png"
echo "packaging/screenshots/task1.png"
