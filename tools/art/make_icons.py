#!/usr/bin/env python3
"""Renders the program icon (resource 500) at the desktop's icon sizes from make_art.py's drawing, so they match.

Output, a hicolor theme tree installed beside the program rather than embedded into it:
    OUTPUT_DIR/hicolor/NxN/apps/ICON_ID.png  and  OUTPUT_DIR/hicolor/scalable/apps/ICON_ID.svg

Usage: make_icons.py OUTPUT_DIR ICON_ID   (normally the repository's packaging/icons/ folder)
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
BOX = 64  # the size the drawing is made for


def icon_svg(size):
    body, defs = make_art.program_icon_drawing()
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>\n' % (size, size, BOX, BOX, defs, body))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icons.py OUTPUT_DIR ICON_ID")
    out_dir, icon_id = sys.argv[1], sys.argv[2]
    for tool in ("rsvg-convert", "convert", "identify"):
        if shutil.which(tool) is None:
            sys.exit("make_icons.py: %s is missing (install librsvg2-bin, imagemagick)" % tool)
    theme = os.path.join(out_dir, "hicolor")
    scalable = os.path.join(theme, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, icon_id + ".svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg(BOX))
    work = tempfile.mkdtemp(prefix="icons-")
    try:
        # The renderer writes OUTPUT/<sub>/<name>.png, so each size is its own sub-folder of the theme.
        r = make_art.Renderer(theme, work)
        for size in SIZES:
            src = os.path.join(work, "%d.svg" % size)
            with open(src, "w", encoding="utf-8") as f:
                f.write(icon_svg(size))
            png = os.path.join(work, "%d.png" % size)
            make_art.subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", png, src],
                                    check=True)
            r._finish(png, r._target("%dx%d/apps" % (size, size), icon_id), "RGBA", size, size)
        print("made %d icons in %s" % (len(SIZES), theme))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
