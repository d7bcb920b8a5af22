#!/usr/bin/env bash
# The full-screen window on real X servers with no window manager, as a lab machine's kiosk session has it: the
# window carries the desktop id as its class, covers the screen again when the screen changes size (xrandr),
# opens on the X screen that DISPLAY names, keeps the pointer on that screen while it runs, and shows its start
# screen drawn on a screen of the frame's own size, where nothing is scaled.
#   check_display.sh PROGRAM
set -uo pipefail

program=$(realpath "$1")
id=org.dorvelin.Exercise
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xrandr xwininfo xdotool timeout import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./tools/dev.sh installs it (package list in tools/dev.sh)"
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"

# Starts a virtual X server with the given screens on a free display number from $DORVELIN_FIRST_DISPLAY
# (99 unless set) on; sets $display.
start_x() {
  local first=${DORVELIN_FIRST_DISPLAY:-99} n
  for n in $(seq "$first" $((first + 40))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -nolisten tcp "$@" +extension RANDR >"$tmp/xvfb.$n.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      if DISPLAY=:$n xwininfo -root >/dev/null 2>&1; then
        display=$n
        return 0
      fi
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
  done
  fail "no virtual X server could be started"
}

start_program() {
  (
    cd "$tmp" || exit 99
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    export DISPLAY=$1 HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
           XDG_RUNTIME_DIR=$tmp/runtime SDL_AUDIODRIVER=dummy
    exec "$program"
  ) >"$tmp/program.log" 2>&1 &
  pids+=($!)
}

# The program's window on the screen DISPLAY $1 names, as "WIDTHxHEIGHT+X+Y", or nothing.
geometry() {
  DISPLAY=$1 xwininfo -root -tree 2>/dev/null | grep -F "(\"$id\" \"$id\")" | awk '{print $(NF-1)}' | head -n1
}

# Waits up to five seconds for the window on $1 to have the geometry $2.
expect_geometry() {
  local seen=
  for _ in $(seq 50); do
    seen=$(geometry "$1")
    [ "$seen" = "$2" ] && return 0
    sleep 0.1
  done
  cat "$tmp/program.log" >&2
  fail "on $1 the window is \"$seen\", not $2 with the class $id"
}

# Waits up to ten seconds for the window on $1 to be shown, and a moment more for the program to go on from there.
expect_shown() {
  local window
  for _ in $(seq 100); do
    window=$(DISPLAY=$1 xwininfo -root -tree 2>/dev/null | grep -F "(\"$id\" \"$id\")" | awk '{print $1}' | head -n1)
    if [ -n "$window" ] && DISPLAY=$1 xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      sleep 0.5
      return 0
    fi
    sleep 0.1
  done
  cat "$tmp/program.log" >&2
  fail "the window with the class $id was not shown on $1"
}

# One screen that changes size under the running program, smaller and back.
start_x -screen 0 1920x1080x24
start_program ":$display"
expect_shown ":$display"
expect_geometry ":$display" 1920x1080+0+0
DISPLAY=:$display xrandr --fb 1280x720 2>/dev/null
expect_geometry ":$display" 1280x720+0+0
DISPLAY=:$display xrandr --fb 1920x1080 2>/dev/null
expect_geometry ":$display" 1920x1080+0+0
echo "the window followed the screen from 1920x1080 to 1280x720 and back"

# Two screens, the session on the second: the window and the pointer are there, and the pointer stays.
start_x -screen 0 1024x768x24 -screen 1 1280x720x24
start_program ":$display.1"
expect_shown ":$display.1"
expect_geometry ":$display.1" 1280x720+0+0
[ -z "$(geometry ":$display.0")" ] || fail "the window opened on the first screen as well"
for _ in $(seq 20); do
  DISPLAY=:$display.1 xdotool getmouselocation | grep -q 'screen:1' && break
  sleep 0.1
done
DISPLAY=:$display.1 xdotool mousemove --screen 0 10 10 2>/dev/null
sleep 0.3
where=$(DISPLAY=:$display.1 xdotool getmouselocation)
[[ "$where" == *"screen:1"* ]] || fail "the pointer left the exercise's screen: $where"
echo "the window opened on the second screen and kept the pointer there ($where)"

# A screen of the frame's own size: the start screen is drawn there, not left black (its ground is light).
start_x -screen 0 800x600x24
start_program ":$display"
expect_shown ":$display"
sleep 1.5
DISPLAY=:$display import -window root "$tmp/start.png" || fail "the screen could not be read back"
mean=$(convert "$tmp/start.png" -colorspace Gray -format '%[fx:mean]' info:)
awk "BEGIN{exit !($mean > 0.5)}" || fail "at 800x600 the start screen is dark (mean grey $mean): it was not drawn"
echo "the start screen is drawn at 800x600 (mean grey $mean)"
