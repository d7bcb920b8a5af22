#!/usr/bin/env bash
# Makes the instruction video (resources/video/117.ogv) and its narration (resources/sounds/118.ogg) from the
# program itself: voices every line of text/instruction.tsv, records task 1's screen playing the demonstration
# with each scene at least as long as its words, writes the captions into the band and lays the words on the
# scenes' starts; keeps the words' lengths in text/instruction_timing.tsv for the test that holds the video
# against the program. The output is the same, byte for byte, on every run.
#   make_instruction.sh [RECORDER]   (default: builds dorvelin_instruction_recorder in build/default)
# Needs espeak-ng, sox, ffmpeg (with libtheora and drawtext), vorbis-tools and fonts-liberation.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
recorder=${1:-}
if [ -z "$recorder" ]; then
  [ -f "$root/build/default/build.ninja" ] || cmake --preset default -S "$root" >/dev/null
  cmake --build "$root/build/default" --target dorvelin_instruction_recorder >/dev/null
  recorder="$root/build/default/dorvelin_instruction_recorder"
fi
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && echo "work files kept in $work" || rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
# The recorder's pace: words begin this long after their scene (as kLead in InstructionRecorder.cpp).
lead=0.3
rate=44100
fps=25
# The caption band as tools/video/FrameOverlay.h draws it: left and right edge, and the captions' baseline row.
band_left=16
band_right=662
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
[ -f "$font" ] || { echo "make_instruction.sh: $font is missing (fonts-liberation)" >&2; exit 1; }

echo "instruction narration lines"
grep -v '^#' "$here/text/instruction.tsv" >"$work/instruction.tsv"
: >"$work/lines.tsv"
n=0
while IFS=$'\t' read -r scene caption words <&3; do
  n=$((n + 1))
  # A little quicker than the praise words, so that the whole stays within a child's patience.
  VOICE_SPEED=140 "$here/voice.sh" speak "$work/line$n.wav" "$words"
  printf '%s\t%s\n' "$scene" "$(soxi -D "$work/line$n.wav")" >>"$work/lines.tsv"
  printf '%s' "$caption" >"$work/caption$n.txt"
done 3<"$work/instruction.tsv"

echo "recording task 1's screen"
mkdir "$work/frames"
# SDL's disk audio driver announces itself on standard error; nothing else of its is of interest here.
"$recorder" "$work/lines.tsv" "$work/frames" 2> >(grep -v '^CRITICAL: ' >&2)
cut -f1 "$work/lines.tsv" | diff - <(cut -f1 "$work/frames/scenes.tsv") >/dev/null ||
  { echo "make_instruction.sh: the recorded scenes are not the narration's lines" >&2; exit 1; }
# The lengths the take was played with, so that the test InstructionVideoDrift can play it again frame for frame.
cp "$work/lines.tsv" "$here/text/instruction_timing.tsv"

echo "narration (118) on the scenes"
lead_samples=$(awk -v l="$lead" -v r="$rate" 'BEGIN { printf "%d", l * r + 0.5 }')
pieces=()
filters=""
n=0
while IFS=$'\t' read -r scene first count <&3; do
  n=$((n + 1))
  # Each line starts `lead` into its scene and is padded with silence to the scene's exact length.
  tail=$((count * rate / fps - lead_samples - $(soxi -s "$work/line$n.wav")))
  [ "$tail" -ge 0 ] || { echo "make_instruction.sh: the words of $scene outlast their scene" >&2; exit 1; }
  sox -R "$work/line$n.wav" -e floating-point -b 32 "$work/scene$n.wav" pad "${lead_samples}s" "${tail}s"
  pieces+=("$work/scene$n.wav")
  last=$((first + count - 1))
  filters+="${filters:+,}drawtext=fontfile=$font:textfile=$work/caption$n.txt:expansion=none:fontsize=28:fontcolor=0x072134"
  filters+=":x=($band_left+$band_right-text_w)/2:y=539:enable='between(n\\,$first\\,$last)'"
done 3<"$work/frames/scenes.tsv"
sox -R "${pieces[@]}" "$work/joined.wav"
"$here/voice.sh" normalise "$work/joined.wav" "$work/118.wav" 0 0
# The serial number 118 has always had among the exercise's recordings (make_media.sh skips it).
oggenc --quiet --serial 1006 --quality 4 --output "$root/resources/sounds/118.ogg" "$work/118.wav"

echo "instruction video (117)"
# Quality 7 keeps the flat screens and the captions free of smears where they change.
ffmpeg -nostdin -y -hide_banner -loglevel error -framerate "$fps" -i "$work/frames/frame_%05d.png" -vf "$filters" \
  -c:v libtheora -q:v 7 -g 100 -pix_fmt yuv420p -an \
  -fflags +bitexact -flags:v +bitexact -map_metadata -1 -map_chapters -1 "$root/resources/video/117.ogv"
# The player counts one packet per frame; the caption band's bar grows every frame so that none is coded as empty.
frames=$(find "$work/frames" -name 'frame_*.png' | wc -l)
packets=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$root/resources/video/117.ogv")
[ "$frames" = "$packets" ] || { echo "make_instruction.sh: 117.ogv has $packets packets for $frames frames" >&2; exit 1; }
echo "117.ogv: $frames frames ($(awk -v f="$frames" -v r="$fps" 'BEGIN { printf "%.2f", f / r }') s); 118.ogg: $(soxi -D "$work/118.wav") s"
