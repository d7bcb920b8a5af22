#!/usr/bin/env bash
# The voice pipeline shared by every recording: Russian speech from espeak-ng, shaped, and loudness normalisation.
#   voice.sh speak OUT.wav "text"     speech only, 44.1 kHz mono float, no padding
#   voice.sh normalise IN.wav OUT.wav [lead_s tail_s]
#                                     pads with silence, brings to -16 LUFS with peaks under -1.5 dBTP, 16-bit
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

speak() {
  # espeak-ng's Russian voice, well below its default 175 words a minute and a little higher; then a softer top,
  # a little more body and a short small-room tail, which together take the edge off the formant synthesis.
  espeak-ng -v ru -s "${VOICE_SPEED:-118}" -p 52 -a 100 -g 4 -w "$tmp/raw.wav" "$2"
  sox -R "$tmp/raw.wav" -r 44100 -c 1 -e floating-point -b 32 "$1" \
    gain -6 highpass 80 bass +3 treble -5 lowpass 7500 reverb 12 50 35
}

measure() { # prints "I TP LRA threshold" of a file, from loudnorm's analysis pass
  ffmpeg -nostdin -hide_banner -nostats -i "$1" -af loudnorm=I=-16:TP=-1.5:LRA=11:print_format=json -f null - 2>&1 |
    sed -n 's/.*"input_\(i\|tp\|lra\|thresh\)" : "\(.*\)".*/\2/p' | tr '\n' ' '
}

normalise() {
  local in=$1 out=$2 lead=${3:-0.08} tail=${4:-0.30}
  sox -R "$in" -e floating-point -b 32 "$tmp/padded.wav" pad "$lead" "$tail"
  # The synthetic voice has a high crest factor, so a linear gain to -16 LUFS would clip. Lift it and limit its
  # peaks first, three times over since the limiter itself lowers the loudness; the final loudnorm pass is then a
  # plain linear gain of a fraction of a dB (checked below), which leaves the waveform and its timing untouched.
  local gain=0 i tp lra thresh pass probe="$tmp/padded.wav"
  for pass in 1 2 3; do
    read -r i _ <<<"$(measure "$probe")"
    gain=$(awk -v g="$gain" -v i="$i" 'BEGIN { printf "%.2f", g + (-16 - i) }')
    ffmpeg -nostdin -y -hide_banner -nostats -loglevel error -i "$tmp/padded.wav" -fflags +bitexact -map_metadata -1 \
      -af "volume=${gain}dB,alimiter=limit=0.70:attack=4:release=60:level=disabled" \
      -ar 44100 -c:a pcm_f32le "$tmp/limited.wav"
    probe="$tmp/limited.wav"
  done
  read -r i tp lra thresh <<<"$(measure "$tmp/limited.wav")"
  ffmpeg -nostdin -y -hide_banner -nostats -i "$tmp/limited.wav" -fflags +bitexact -map_metadata -1 \
    -af "loudnorm=I=-16:TP=-1.5:LRA=20:linear=true:measured_I=${i}:measured_TP=${tp}:measured_LRA=${lra}:measured_thresh=${thresh}:offset=0:print_format=summary" \
    -ar 44100 -c:a pcm_s16le -flags:a +bitexact "$out" 2>"$tmp/final.log"
  grep -q "Normalization Type:.*Linear" "$tmp/final.log" || { echo "voice.sh: loudnorm could not stay linear for $out" >&2; exit 1; }
}

case "${1:-}" in
  speak) speak "$2" "$3" ;;
  normalise) normalise "${@:2}" ;;
  *) echo "usage: $0 speak OUT TEXT | normalise IN OUT [lead tail]" >&2; exit 2 ;;
esac
