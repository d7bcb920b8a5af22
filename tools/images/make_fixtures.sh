#!/usr/bin/env bash
# Regenerates the picture-decoding fixtures in tests/data/images/: PNG files (with their expected pixels)
# written by make_fixtures.py, and JPEG files made by ImageMagick from its sources (Debian: imagemagick).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/images"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

mkdir -p "$out"
python3 "$here/make_fixtures.py" "$work"
cp "$work"/*.png "$work"/*.bgra "$out/"

# Baseline 4:4:4 at top quality, so the solid colour survives nearly exactly; the pattern in the default
# 4:2:0 sampling, once baseline and once progressive; the ramp as a one-component file.
convert "$work/jpeg_solid.ppm" -strip -quality 100 -sampling-factor 1x1 "$out/solid_10_20_30.jpg"
convert "$work/jpeg_pattern.ppm" -strip -quality 90 "$out/pattern.jpg"
convert "$work/jpeg_pattern.ppm" -strip -quality 90 -interlace JPEG "$out/pattern_progressive.jpg"
convert "$work/jpeg_grey.pgm" -strip -quality 90 -colorspace Gray -type Grayscale "$out/grey.jpg"
ls -l "$out"
