#!/usr/bin/env bash
# Builds the resource-only test libraries tests/data/pe/resources64.dll (PE32+) and resources32.dll (PE32)
# from fixture.rc with the mingw-w64 tools (Debian package mingw-w64: windres preprocesses with its gcc).
# The output is byte-for-byte reproducible: no timestamps, no symbols, payloads generated here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/pe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Resource 101: the 256 byte values in order; resource 7777: one line of text.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' >"$work/bytes101.bin"
printf 'Animation resource 7777\n' >"$work/text7777.txt"
# Resources 7778 and 7779: a PNG and a JPEG picture from the picture-decoding fixtures.
cp "$here/../../tests/data/images/palette8.png" "$work/picture7778.png"
cp "$here/../../tests/data/images/solid_10_20_30.jpg" "$work/picture7779.jpg"
cp "$here/fixture.rc" "$work/"

mkdir -p "$out"
cd "$work"
for arch in x86_64:64 i686:32; do
  triplet="${arch%%:*}-w64-mingw32"
  bits="${arch##*:}"
  "$triplet-windres" -O coff -i fixture.rc -o "res$bits.o"
  "$triplet-ld" --dll --no-insert-timestamp -e 0 -s -o "$out/resources$bits.dll" "res$bits.o"
done
ls -l "$out"/resources*.dll
