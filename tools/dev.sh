#!/usr/bin/env bash
# Sets up a Debian 12 machine for the exercise, builds it, and either starts it or runs every test.
#   ./tools/dev.sh run    install packages, build, start the exercise
#   ./tools/dev.sh test   install packages, build what the tests run (plain and sanitized) and run all tests; both
#                         suites replay the fuzz targets' seeds and saved crashing inputs (./tools/fuzz.sh fuzzes)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libxerces-c-dev libpng-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libtheora-dev libagg-dev libboost-dev
  libfreetype-dev libfontconfig-dev libcups2-dev libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35
  # The printing tests run a print server of their own: cupsd and its drivers, lpadmin and lpstat, the PDF
  # and PostScript filters, and ghostscript to read the printouts back.
  cups cups-client cups-filters ghostscript poppler-utils
  # The workbook test has the spreadsheet read the saved file back.
  libreoffice-calc-nogui
  # The lab test serves one folder over a private SSH server on this machine and mounts it once for each
  # pretend machine with sshfs (FUSE), a share that carries no locks between mounts.
  openssh-server openssh-client sshfs fuse3
  # The package test builds the Debian package twice with debhelper (dpkg-shlibdeps reads the binary's
  # libraries, found with file), starts the unpacked program on a virtual display, validates its desktop and
  # catalogue entries and has lintian check the source and binary packages as Debian checks its own.
  dpkg-dev debhelper file xvfb xauth desktop-file-utils appstream lintian
  # The display test changes a virtual screen's size (xrandr), finds the window (xwininfo) and moves the pointer
  # (xdotool), and reads the screen back (import and convert); the window follows the X screen through libX11.
  x11-xserver-utils x11-utils xdotool libx11-dev imagemagick
  # The benchmarks (./tools/bench.sh, not part of the tests) compare video decoding with ffmpeg's.
  ffmpeg
)

# Installed without what they merely recommend: LibreOffice recommends a second version of the Liberation fonts,
# which would change the font that the exercise's "Arial" resolves to and so every glyph and stored screen image;
# ImageMagick, only reading screens back for a test, needs none of the fonts and filters it recommends.
without_recommends=(libreoffice-calc-nogui imagemagick)

install_packages() {
  local missing=() lean=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
    if [[ " ${without_recommends[*]} " == *" $p "* ]]; then lean+=("$p"); else missing+=("$p"); fi
  done
  [ ${#missing[@]} -eq 0 ] && [ ${#lean[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # A fresh machine often runs its own updates at boot: wait for their lock rather than fail at once.
  local apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}"
  [ ${#lean[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${lean[@]}"
}

# build CONFIGURE_PRESET [BUILD_PRESET]
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "${2:-$1}"
}

case "${1:-}" in
  run)
    install_packages
    build default
    exec ./build/default/dorvelin
    ;;
  test)
    install_packages
    build default tests
    ctest --preset default
    build asan
    ctest --preset asan
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
