#!/usr/bin/env bash
# Makes every recording and video of the exercise into resources/sounds and resources/video.
# Needs espeak-ng, sox, ffmpeg (with libtheora), vorbis-tools, librsvg2-bin, fonts-liberation and python3; the
# instruction video also the program's build (make_instruction.sh; an optional argument names its recorder).
# The output is the same, byte for byte, on every run: fixed seeds, fixed Ogg serial numbers, no time stamps.
#   make_media.sh [RECORDER]          everything
#   make_media.sh --praise-animations only the five praise animations (no voices, no build of the program)
set -euo pipefail
only_praise=
if [ "${1:-}" = "--praise-animations" ]; then
  only_praise=1
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sounds="$root/resources/sounds"
video="$root/resources/video"
voice="$here/voice.sh"
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && echo "work files kept in $work" || rm -rf "$work"' EXIT
mkdir -p "$sounds" "$video"
export LC_ALL=C.UTF-8 PYTHONDONTWRITEBYTECODE=1

serial=1000
# Ogg Vorbis at a quality that keeps speech clear; oggenc writes no comments of its own, and we add none.
encode_vorbis() { # in.wav out.ogg
  serial=$((serial + 1))
  oggenc --quiet --serial "$serial" --quality 4 --output "$2" "$1"
}

# Speaks each text line of a file, joins the pieces with pauses and normalises the whole.
# Writes OUT.wav and OUT.times: one "start end" line (seconds) per spoken line.
narrate() { # lines_file out_base lead pause
  local lines=$1 out=$2 lead=$3 pause=$4 n=0 t pieces=()
  t=$lead
  : >"$out.times"
  while IFS= read -r line <&3; do
    n=$((n + 1))
    # Long narration a little quicker than the single praise words, so that it stays within a child's patience.
    VOICE_SPEED=130 "$voice" speak "$work/piece$n.wav" "$line"
    local d
    d=$(soxi -D "$work/piece$n.wav")
    awk -v s="$t" -v d="$d" 'BEGIN { printf "%.3f %.3f\n", s, s + d }' >>"$out.times"
    t=$(awk -v s="$t" -v d="$d" -v p="$pause" 'BEGIN { printf "%.3f", s + d + p }')
    sox -R "$work/piece$n.wav" "$work/piece${n}p.wav" pad 0 "$pause"
    pieces+=("$work/piece${n}p.wav")
  done 3<"$lines"
  sox -R "${pieces[@]}" "$work/joined.wav"
  # The lead-in is added here; the last pause is the tail, so the engine's trimming of the end cuts only silence.
  "$voice" normalise "$work/joined.wav" "$out.wav" "$lead" 0
}

# The program turns luma into brightness with a gain of 74/64, a little under the 255/219 that the encoder's
# studio range asks for, so white would come back as 253 beside the cloud's 255. The luma is stretched by that
# difference before encoding (16 stays 16), so that white comes back as white and the rest as drawn.
luma_for_player="lutyuv=y='clip((val-16)*221/219+16,16,255)'"

theora() { # frames_dir fps quality keyframe_interval out.ogv
  ffmpeg -nostdin -y -hide_banner -loglevel error -framerate "$2" -i "$1/frame_%05d.png" \
    -vf "format=yuv420p,$luma_for_player" -c:v libtheora -q:v "$3" -g "$4" -pix_fmt yuv420p -an \
    -fflags +bitexact -flags:v +bitexact -map_metadata -1 -map_chapters -1 "$5"
  # The player counts one packet per frame; a frame the encoder found unchanged would be lost as an empty packet.
  local frames packets
  frames=$(find "$1" -name 'frame_*.png' | wc -l)
  packets=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$5")
  [ "$frames" = "$packets" ] || { echo "make_media.sh: $5 has $packets packets for $frames frames" >&2; exit 1; }
}

praise_animations() {
  echo "praise animations"
  for name in bravo gotovo molodec otlichno ura; do
    python3 "$here/praise.py" "$name" "$work/frames_$name"
    theora "$work/frames_$name" 12 6 24 "$video/${name}_video.ogv"
  done
}

if [ -n "$only_praise" ]; then
  praise_animations
  ls -l "$video"
  exit 0
fi

echo "praise voices"
grep -v '^#' "$here/text/praise.tsv" >"$work/praise.tsv"
while IFS=$'\t' read -r name word <&3; do
  "$voice" speak "$work/$name.raw.wav" "$word"
  "$voice" normalise "$work/$name.raw.wav" "$work/$name.wav" 0.05 0.25
  encode_vorbis "$work/$name.wav" "$sounds/$name.ogg"
done 3<"$work/praise.tsv"

# The instruction's narration (118) is made with its video by make_instruction.sh; its serial number is kept.
serial=$((serial + 1))

echo "help narration (ENDHELPSOUND)"
grep -v '^#' "$here/text/help.txt" >"$work/help.lines"
narrate "$work/help.lines" "$work/help" 0.3 0.6
encode_vorbis "$work/help.wav" "$sounds/ENDHELPSOUND.ogg"

echo "error sound (119)"
# Two soft, low, falling tones with round ends, then a little silence for the engine's trimming of the end.
tone() { # out.wav seconds frequency: a sine with a little of its octave, faded in and out
  sox -R -n -r 44100 -c 2 -b 16 "$work/tone2ch.wav" synth "$2" sine "$3" sine "$(($3 * 2))"
  sox -R "$work/tone2ch.wav" -c 1 "$1" remix 1v0.85,2v0.15 fade q 0.012 "$2" 0.07
}
tone "$work/tone1.wav" 0.14 330
tone "$work/tone2.wav" 0.19 247
sox -R -n -r 44100 -c 1 -b 16 "$work/gap.wav" trim 0 0.03
sox -R "$work/tone1.wav" "$work/gap.wav" "$work/tone2.wav" -b 16 "$work/119.wav" pad 0.01 0.07 norm -13
encode_vorbis "$work/119.wav" "$sounds/119.ogg"

praise_animations

echo "instruction video (117) and its narration (118)"
"$here/make_instruction.sh" "$@"

echo "done"
ls -l "$sounds" "$video"
