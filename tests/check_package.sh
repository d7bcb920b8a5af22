#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks an unpacked copy, because only that shows what a school's
# computer really gets: its dependencies, its files, valid desktop and catalogue entries, a package Debian's own
# checker (lintian, when installed) finds no error or warning in, a program that answers --help and --version as
# every command does, and one that starts on a virtual display from an unrelated folder without missing anything.
#   check_package.sh CPACK BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cpack=$1
build=$(cd "$2" && pwd) || exit 1
id=org.dorvelin.Exercise

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps file xvfb-run xauth desktop-file-validate appstreamcli timeout python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./tools/dev.sh installs it (package list in tools/dev.sh)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The package is built into the scratch folder so that parallel runs never share cpack's staging area.
(cd "$build" && "$cpack" -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$tmp"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $tmp/pkg, found: ${debs[*]}"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ ", $depends," =~ ,\ fonts-liberation[\ ,] ]] || fail "Depends lacks fonts-liberation"
[[ "$depends" =~ (^|,\ )libsdl2-[0-9] ]] || fail "Depends lacks the SDL2 library package"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "Section is not education"

maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ ]] || fail "Maintainer is not \"Name <address>\": $maintainer"
[[ "$maintainer" != *localhost* ]] || fail "Maintainer has an address nobody can write to: $maintainer"

if command -v lintian >/dev/null; then
  # Errors and warnings fail the check; the informational tags are advice.
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1
  lint=$?
  cat "$tmp/lintian.log"
  [ $lint -eq 0 ] || fail "lintian reports errors or warnings on the package (status $lint)"
else
  echo "lintian is not installed; ./tools/dev.sh installs it (the package check without it is incomplete)"
fi

list=$(dpkg-deb -c "$deb" | awk '{print $6}')
want=(./usr/bin/dorvelin ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml
      ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/doc/dorvelin/copyright
      ./usr/share/doc/dorvelin/changelog.gz ./usr/share/man/man1/dorvelin.1.gz)
for n in 16 32 48 64 128 256; do want+=("./usr/share/icons/hicolor/${n}x${n}/apps/$id.png"); done
for f in "${want[@]}"; do grep -qxF "$f" <<<"$list" || fail "the package lacks $f"; done
if grep -E 'dorvelin_(tests|explorer_demo|bench)|/include/|\.a$' <<<"$list"; then
  fail "the package carries development files"
fi

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"

# Every icon file must be the size its folder names, or the desktop scales or ignores it.
python3 - "$root/usr/share/icons/hicolor" "$id" <<'PY' || fail "an icon has the wrong size"
import glob, os, struct, sys
theme, icon = sys.argv[1:]
for path in glob.glob(os.path.join(theme, "*x*", "apps", icon + ".png")):
    n = int(os.path.basename(os.path.dirname(os.path.dirname(path))).split("x")[0])
    with open(path, "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    if head[:8] != b"\x89PNG\r\n\x1a\n" or (w, h) != (n, n):
        sys.exit("%s is %dx%d" % (path, w, h))
PY

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli rejects $id.metainfo.xml"
grep -qx "Exec=dorvelin" "$desktop" || fail "the desktop entry does not start the installed dorvelin"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon than the installed one"
grep -qx "Name=[A-Za-z][A-Za-z ]*" "$desktop" || fail "the desktop entry's Name is not plain"
grep -q "^Name\[ru\]=." "$desktop" || fail "the desktop entry has no Name[ru]"
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
python3 - "$metainfo" <<'PY' || fail "the catalogue entry lacks its developer, homepage or screenshot"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert (root.findtext("developer_name") or "").strip(), "no developer"
assert any(u.get("type") == "homepage" and (u.text or "").startswith("https://") for u in root.iter("url")), "no homepage"
images = [i.text for s in root.iter("screenshot") for i in s.iter("image")]
assert images and all((i or "").startswith("https://") for i in images), "no screenshot"
PY

# --help and --version answer on standard output with status 0, and write nothing else.
for option in --help --version; do
  out=$("$root/usr/bin/dorvelin" "$option" 2>"$tmp/option.err")
  status=$?
  [ $status -eq 0 ] || fail "dorvelin $option ended with status $status"
  [ -n "$out" ] || fail "dorvelin $option printed nothing on standard output"
  [ ! -s "$tmp/option.err" ] || fail "dorvelin $option wrote to standard error: $(cat "$tmp/option.err")"
done
version=$("$root/usr/bin/dorvelin" --version)
[ "$version" = "dorvelin $(dpkg-deb -f "$deb" Version)" ] || fail "dorvelin --version says \"$version\", not the package's version"
"$root/usr/bin/dorvelin" --help | grep -q -- --results-folder || fail "dorvelin --help does not list its options"
"$root/usr/bin/dorvelin" --no-such-option >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option does not end with status 2"

# The program must carry all its data inside: run it with nothing of the build tree or the source around.
mkdir -p "$tmp/cwd" "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/xdg-etc" "$tmp/runtime"
chmod 700 "$tmp/runtime"
(
  cd "$tmp/cwd" || exit 99
  unset SDL_VIDEODRIVER SDL_RENDER_DRIVER DISPLAY WAYLAND_DISPLAY
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache \
         XDG_CONFIG_DIRS=$tmp/xdg-etc XDG_RUNTIME_DIR=$tmp/runtime SDL_AUDIODRIVER=dummy
  # A sanitized build checks for leaks at exit; those of the system's libraries are not the program's.
  export LSAN_OPTIONS="suppressions=$here/lsan_system_libraries.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # The outer timeout only guards against a hung virtual display; the inner one ends the running program.
  timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" timeout 5 "$root/usr/bin/dorvelin"
) >"$tmp/out.log" 2>"$tmp/err.log"
status=$?
echo "--- the program's standard error (status $status):"
cat "$tmp/err.log"
[ $status -eq 124 ] || fail "the installed program did not keep running (status $status, 124 expected)"
if grep -iE 'no such|no resource|not found|cannot open|can.t open|missing|failed|error|не удалось|не найден' "$tmp/err.log"; then
  fail "the installed program reports something missing"
fi
echo "package $(basename "$deb") is complete"
