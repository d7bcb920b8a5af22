#!/usr/bin/env bash
# Builds the sound engine's test recordings under tests/data/sound/: short sine tones encoded as Ogg Vorbis
# (sox and oggenc from vorbis-tools), and the resource library Animations.dll holding two of them by number
# (mingw-w64 windres and ld). Raw PCM goes through a pipe and every stream gets a fixed serial number and no
# comments, so the files come out byte for byte the same on every run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/sound"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# tone <file> <rate> <channels> <seconds> <frequency> <serial>; sox must not dither (-D), as dither is random.
tone() {
  sox -D -n -r "$2" -c "$3" -b 16 -e signed -t raw - synth "$4" sine "$5" vol 0.5 \
    | oggenc --raw --raw-rate="$2" --raw-chan="$3" --raw-bits=16 --serial "$6" -q 2 -Q -o "$out/$1" -
}

# One second at 44000 Hz: a rate the output does not run at, so its length shows the resampling is right.
tone tone44000mono.ogg 44000 1 1.0 440 1
# Shorter than half a buffer: the whole recording fits into the first refill.
tone tone44100stereo.ogg 44100 2 0.3 660 2
# Three channels, which the sound device cannot play.
tone tone3ch.ogg 44100 3 0.1 440 3

cp "$out/tone44000mono.ogg" "$out/tone44100stereo.ogg" "$work/"
cat >"$work/sounds.rc" <<'RC'
LANGUAGE 0x09, 0x01
60001 RCDATA "tone44000mono.ogg"
60002 RCDATA "tone44100stereo.ogg"
RC
cd "$work"
x86_64-w64-mingw32-windres -O coff -i sounds.rc -o sounds.o
x86_64-w64-mingw32-ld --dll --no-insert-timestamp -e 0 -s -o "$out/Animations.dll" sounds.o
ls -l "$out"
