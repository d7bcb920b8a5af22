#!/usr/bin/env bash
# Regenerates the installed program icons under packaging/icons/ from the drawing of resource 500 in make_art.py.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# Pictures are drawn for the C locale so that number formatting in the SVG never changes.
export LC_ALL=C.UTF-8
exec python3 "$here/make_icons.py" "$root/packaging/icons" org.dorvelin.Exercise
