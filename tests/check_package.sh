#!/usr/bin/env bash
# Builds the Debian package twice from the source, in two unrelated folders, as a distribution builds it
# (dpkg-buildpackage), and requires the same bytes both times; then checks an unpacked copy, because only that
# shows what a school's computer really gets: its dependencies and control data, its files and documents,
# valid desktop and catalogue entries, source and binary packages Debian's own checker (lintian) finds no error
# or warning in, a program that answers --help and --version as every command does, and one that starts on a
# virtual display from an unrelated folder without missing anything.
#   check_package.sh SOURCE_DIR
# The builds skip the tests (this one runs inside them) and use as many jobs as there are cores, at most 4.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$1" && pwd) || exit 1
id=org.dorvelin.Exercise

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in dpkg-buildpackage dh dpkg-deb dpkg-source file xvfb-run xauth desktop-file-validate appstreamcli \
            lintian timeout python3 tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./tools/dev.sh installs it (package list in tools/dev.sh)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The files of the source as it stands (a git checkout's tracked and new files, or the whole folder).
copy_source() {
  mkdir -p "$1"
  if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do
       [ -e "$f" ] && printf '%s\0' "$f"; done | tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    tar -C "$source_dir" --exclude='./build' --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -xf - -C "$1"
  fi
}

# The date of the commit, as a build in the checkout itself takes it (debian/rules); the copies have no history.
if date=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) && [ -n "$date" ]; then
  export SOURCE_DATE_EPOCH=$date
fi
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

# Two folders of different names and depths: nothing of the path may reach the package.
# One copy of the source, taken at once, so that the builds see the same files however the tree changes meanwhile.
builds=("$tmp/first/dorvelin" "$tmp/second/elsewhere/deeper/dorvelin-src")
copy_source "$tmp/source/dorvelin" || fail "could not copy the source to $tmp/source"
for dir in "${builds[@]}"; do
  mkdir -p "$dir" && cp -a "$tmp/source/dorvelin/." "$dir" || fail "could not copy the source to $dir"
  (cd "$dir" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b -Pnocheck) \
    >"$dir.log" 2>&1 || { tail -n 60 "$dir.log" >&2; fail "dpkg-buildpackage failed in $dir (log above)"; }
done
first=$(dirname "${builds[0]}")
second=$(dirname "${builds[1]}")
debs=("$first"/dorvelin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one dorvelin_*.deb in $first, found: ${debs[*]}"
deb=${debs[0]}

for built in "$first"/*.deb; do
  other=$second/$(basename "$built")
  [ -f "$other" ] || fail "the second build made no $(basename "$built")"
  if ! cmp -s "$built" "$other"; then
    diff <(dpkg-deb -c "$built") <(dpkg-deb -c "$other") >&2
    diff <(dpkg-deb -I "$built") <(dpkg-deb -I "$other") >&2
    mkdir -p "$tmp/a" "$tmp/b"
    dpkg-deb -x "$built" "$tmp/a" && dpkg-deb -x "$other" "$tmp/b" && diff -r "$tmp/a" "$tmp/b" >&2
    fail "$(basename "$built") differs between two builds of one source"
  fi
done
echo "two builds gave the same bytes: $(cd "$first" && sha256sum -- *.deb | tr '\n' ' ')"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ ", $depends," =~ ,\ fonts-liberation[\ ,] ]] || fail "Depends lacks fonts-liberation"
[[ "$depends" =~ (^|,\ )libsdl2-[0-9] ]] || fail "Depends lacks the SDL2 library package"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "Section is not education"
[[ "$(dpkg-deb -f "$deb" Static-Built-Using)" =~ ^agg\ \(=\ [^\)]+\)$ ]] ||
  fail "Static-Built-Using does not name the AGG source the program links statically"
suggests=$(dpkg-deb -f "$deb" Suggests)
[[ "$suggests" == *"libreoffice-calc | gnumeric"* && "$suggests" == *printer-driver-cups-pdf* ]] ||
  fail "Suggests lacks a spreadsheet program or the PDF printer: $suggests"
[[ "$(dpkg-deb -f "$deb" Homepage)" == https://* ]] || fail "no Homepage"

maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ ]] || fail "Maintainer is not \"Name <address>\": $maintainer"
[[ "$maintainer" != *localhost* ]] || fail "Maintainer has an address nobody can write to: $maintainer"

# The source package too, as an archive takes it; errors and warnings fail, the informational tags are advice.
(cd "$tmp/source" && dpkg-source -b dorvelin) >"$tmp/source.log" 2>&1 ||
  { cat "$tmp/source.log" >&2; fail "dpkg-source -b failed"; }
dscs=("$tmp"/source/dorvelin_*.dsc)
lintian --fail-on error,warning "${dscs[0]}" "$first"/*.deb >"$tmp/lintian.log" 2>&1
lint=$?
cat "$tmp/lintian.log"
[ $lint -eq 0 ] || fail "lintian reports errors or warnings on the packages (status $lint)"

list=$(dpkg-deb -c "$deb" | awk '{print $6}')
want=(./usr/bin/dorvelin ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml
      ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/doc/dorvelin/copyright
      ./usr/share/doc/dorvelin/changelog.gz ./usr/share/man/man1/dorvelin.1.gz
      ./usr/share/doc/dorvelin/examples/results.conf)
for n in 16 32 48 64 128 256; do want+=("./usr/share/icons/hicolor/${n}x${n}/apps/$id.png"); done
for f in "${want[@]}"; do grep -qxF "$f" <<<"$list" || fail "the package lacks $f"; done
grep -qE '^\./usr/share/doc/dorvelin/guide\.ru\.md(\.gz)?$' <<<"$list" || fail "the package lacks the guide"
if grep -E 'dorvelin_(tests|explorer_demo|bench)|/include/|\.a$' <<<"$list"; then
  fail "the package carries development files"
fi

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"

# The manual page has the sections an administrator looks for.
man_text=$(zcat "$root/usr/share/man/man1/dorvelin.1.gz")
for section in FILES ENVIRONMENT "EXIT STATUS"; do
  grep -q "^\.SH \"\?$section\"\?$" <<<"$man_text" || fail "the manual page has no $section section"
done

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
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry's window class is not its desktop id"
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
python3 - "$metainfo" <<'PY' || fail "the catalogue entry lacks its developer, homepage or screenshot, or its languages are mixed"
import re, sys, xml.etree.ElementTree as ET
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
assert (root.findtext("developer_name") or "").strip(), "no developer"
assert any(u.get("type") == "homepage" and (u.text or "").startswith("https://") for u in root.iter("url")), "no homepage"
images = [i.text for s in root.iter("screenshot") for i in s.iter("image")]
assert images and all((i or "").startswith("https://") for i in images), "no screenshot"
cyrillic = re.compile("[\u0400-\u04ff]")
for element in root.iter():
    text = "".join(element.itertext()) if element.tag in ("name", "summary", "caption", "p", "li") else ""
    if not text.strip():
        continue
    lang = element.get(LANG)
    if lang is None:
        # Untranslated texts are English, their Russian ones carry xml:lang="ru".
        assert not cyrillic.search(text), "untranslated %s is not English: %s" % (element.tag, text.strip()[:40])
    elif lang == "ru":
        assert cyrillic.search(text), "Russian %s has no Russian: %s" % (element.tag, text.strip()[:40])
for tag in ("name", "summary"):
    assert any(e.get(LANG) == "ru" for e in root.iter(tag)), "no Russian " + tag
assert any(p.get(LANG) == "ru" for p in root.iter("p")), "no Russian description"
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
  timeout 120 xvfb-run -a -n "${DORVELIN_FIRST_DISPLAY:-99}" -s "-screen 0 1024x768x24" timeout 5 "$root/usr/bin/dorvelin"
) >"$tmp/out.log" 2>"$tmp/err.log"
status=$?
echo "--- the program's standard error (status $status):"
cat "$tmp/err.log"
[ $status -eq 124 ] || fail "the installed program did not keep running (status $status, 124 expected)"
if grep -iE 'no such|no resource|not found|cannot open|can.t open|missing|failed|error|не удалось|не найден' "$tmp/err.log"; then
  fail "the installed program reports something missing"
fi
echo "package $(basename "$deb") is complete"
