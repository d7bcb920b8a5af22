#!/usr/bin/env python3
"""Checks the includes the build cannot refuse: each layer's library shows only the layers below it, but a relative
step ('..') reaches any folder from the including file's own, a quoted include without its folder is found beside
the file, and the wrapped libraries' headers lie where every compiler looks.

Usage: check_layers.py [SOURCE_DIR]   (default: the folder above this script)
Exits 1 and names every file, include and broken rule when a rule is broken.
"""

import re
import sys
from pathlib import Path

# The program's folders, top to bottom; the layer libraries (cmake/Layers.cmake) keep the order itself.
LAYERS = ["app", "exercise", "vfs", "xml", "media", "gui", "graphics", "sound", "platform", "base"]

# Headers of the libraries the platform layer wraps.
PLATFORM_ONLY_HEADERS = ("SDL", "fontconfig", "ft2build", "freetype", "cups", "cairo")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def broken_rules(source: str, path: str):
    """Yields (include as written, rule) for each include of `path` (relative, with '/') that breaks a rule."""
    folder = path.split("/", 1)[0]
    for delimiter, target in (m.groups() for m in map(INCLUDE.match, source.splitlines()) if m):
        written = f"<{target}>" if delimiter == "<" else f'"{target}"'
        if target.startswith(PLATFORM_ONLY_HEADERS) and folder != "platform":
            yield written, "only platform/ may include the headers of SDL, fontconfig, FreeType, CUPS and cairo"
            continue
        parts = target.replace("\\", "/").split("/")
        if ".." in parts or "." in parts:
            # A relative step can reach any folder while looking like a local include.
            yield written, "an include names its folder from the source root, without '.' or '..'"
            continue
        target_folder = parts[0] if len(parts) > 1 else None
        if delimiter == "<" and target_folder not in LAYERS:
            continue  # a system or library header
        if target_folder not in LAYERS:
            yield written, "a quoted include names its folder, one of " + ", ".join(LAYERS)


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    failures = []
    checked = 0
    for layer in LAYERS:
        for file in sorted((root / layer).rglob("*")):
            if file.suffix not in (".h", ".cpp") or not file.is_file():
                continue
            checked += 1
            path = file.relative_to(root).as_posix()
            for target, rule in broken_rules(file.read_text(encoding="utf-8"), path):
                failures.append(f"{path}: #include {target}: {rule}")
    if checked == 0:
        print(f"check_layers: no sources under {root}", file=sys.stderr)
        return 1
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print(f"check_layers: {len(failures)} include(s) break the include rules", file=sys.stderr)
        return 1
    print(f"check_layers: {checked} files keep the include rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
