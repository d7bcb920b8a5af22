#!/usr/bin/env bash
# Builds the small Ogg Theora streams the video view is tested with (tests/data/video/). Needs ffmpeg (with
# libtheora and libvorbis), gcc and the libtheora/libogg development files. Every stream is reproducible:
# bit-exact ffmpeg output without metadata, and a fixed serial number in band_encoder's streams.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/video"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

theora=(-c:v libtheora -q:v 10 -pix_fmt yuv420p -fflags +bitexact -flags:v +bitexact -map_metadata -1)
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# Frame n of these is flat grey with luma 32 + 16 n (Cb = Cr = 128), so the frame on screen can be told
# from its colour, and none is black like a blank texture: 12 frames at 12 frames per second.
steps="format=yuv420p,geq=lum='32+16*N':cb=128:cr=128"
ff -f lavfi -i "nullsrc=s=64x48:r=12:d=1,$steps" "${theora[@]}" "$out/steps_64x48.ogv"
# Not a multiple of 16 (coded as 48 x 32), and smaller than one 16 x 16 block (coded as 16 x 16).
ff -f lavfi -i "nullsrc=s=40x30:r=12:d=1,$steps" "${theora[@]}" "$out/steps_40x30.ogv"
ff -f lavfi -i "nullsrc=s=8x8:r=12:d=1,$steps" "${theora[@]}" "$out/steps_8x8.ogv"

# Six flat regions with known Y'CbCr values, two columns by three bands; every region covers whole
# 8 x 8 blocks of every plane, so the codec reproduces them closely:
#   (16,128,128) black    (235,128,128) white
#   (81,90,240)  red      (145,54,34)   green
#   (41,240,110) blue     (128,160,96)  a mixed colour
pick() { echo "if(lt(Y,H/3),if(lt(X,W/2),$1,$2),if(lt(Y,2*H/3),if(lt(X,W/2),$3,$4),if(lt(X,W/2),$5,$6)))"; }
colours="format=yuv420p,geq=lum='$(pick 16 235 81 145 41 128)':cb='$(pick 128 128 90 54 240 160)':cr='$(pick 128 128 240 34 110 96)'"
ff -f lavfi -i "nullsrc=s=64x48:r=12:d=0.5,$colours" "${theora[@]}" "$out/colours_64x48.ogv"

# An audio logical stream whose pages come before the video's.
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -f lavfi -i "nullsrc=s=64x48:r=12:d=1,$steps" \
   -map 0:a -map 1:v -c:a libvorbis -q:a 0 -ac 1 "${theora[@]}" "$out/audio_first_64x48.ogv"

# Streams ffmpeg cannot make: a picture of 48 x 40 at (16, 8) inside a 64 x 48 coded frame, and a stream
# with its three headers but no frame.
gcc -O2 -Wall -Wextra -o "$work/band_encoder" "$here/band_encoder.c" $(pkg-config --cflags --libs theoraenc ogg)
"$work/band_encoder" 64 48 48 40 16 8 3 12 "$out/offset_48x40_at_16_8.ogv"
"$work/band_encoder" 64 48 48 40 16 8 0 12 "$out/headers_only.ogv"

ls -l "$out"
