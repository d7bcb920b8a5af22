#!/usr/bin/env bash
# Regenerates every still picture under resources/ from the drawings in make_art.py.
# Needs rsvg-convert (librsvg2-bin), ImageMagick, fontconfig and fonts-liberation.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# Pictures are drawn for the C locale so that number formatting in the SVG never changes.
export LC_ALL=C.UTF-8
exec python3 "$here/make_art.py" "$root/resources"
