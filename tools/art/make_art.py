#!/usr/bin/env python3
"""Draws every still picture of the exercise: SVG drawn here, rendered by rsvg-convert, finished by ImageMagick.

Pixel-exact pieces (one-pixel borders, gradients given by value) are written as PAM pixel maps and converted by
ImageMagick alone. Everything is drawn from fixed numbers, so two runs give byte-identical PNG files.

Usage: make_art.py OUTPUT_DIR   (normally the repository's resources/ folder)
"""

import functools
import math
import os
import shutil
import subprocess
import sys
import tempfile

# ---------------------------------------------------------------------------------------------------------------
# Palette
# ---------------------------------------------------------------------------------------------------------------
BG_TOP = (0xEA, 0xF3, 0xFB)
BG_BOTTOM = (0xD6, 0xE8, 0xF7)
TEXT = "#072134"
OUTLINE = "#3A6EA5"
OUTLINE_DARK = "#2F5C8C"
BTN_NORMAL = ("#FFFFFF", "#DCE9F5")
BTN_HOVER = ("#FFF4D6", "#FFE2A0")
BTN_PRESSED = ("#BFD6EE", "#BFD6EE")
BTN_DISABLED = ("#F1F4F7", "#E1E7ED")
DISABLED_LINE = "#A9B4BF"
DISABLED_TEXT = "#8A97A5"
YELLOW = "#FFD54A"
YELLOW_DARK = "#E0A800"
GREEN = "#5DBB63"
GREEN_DARK = "#3C8F42"
RED = "#E04B4B"
RED_DARK = "#A93434"
FOLDER = "#F5C542"
FOLDER_DARK = "#D9A21B"
FOLDER_LINE = "#B8860B"
FONT_FAMILY = "Liberation Sans"

STATES = {  # state name -> (gradient, outline, caption colour, caption offset)
    "normal": (BTN_NORMAL, OUTLINE, TEXT, 0),
    "hover": (BTN_HOVER, OUTLINE, TEXT, 0),
    "pressed": (BTN_PRESSED, OUTLINE_DARK, TEXT, 1),
    "disabled": (BTN_DISABLED, DISABLED_LINE, DISABLED_TEXT, 0),
}


def hexrgb(c):
    return "#%02X%02X%02X" % c


def background_at(y):
    """The screen background's colour at row y (the plain gradient, without decoration)."""
    t = y / 599.0
    return tuple(round(a + (b - a) * t) for a, b in zip(BG_TOP, BG_BOTTOM))


# ---------------------------------------------------------------------------------------------------------------
# Rendering
# ---------------------------------------------------------------------------------------------------------------
class Renderer:
    def __init__(self, out_dir, work_dir):
        self.out_dir = out_dir
        self.work_dir = work_dir
        self.made = []
        self.count = 0

    def _target(self, sub, name):
        folder = os.path.join(self.out_dir, sub)
        os.makedirs(folder, exist_ok=True)
        self.made.append(name)
        return os.path.join(folder, name + ".png")

    def _finish(self, src, dst, mode, w, h, matte=None):
        """Converts a rendered picture to the final 8-bit PNG of the given channels, without metadata."""
        args = ["convert", src]
        if mode == "RGB":
            args += ["-background", matte or "#FFFFFF", "-alpha", "remove", "-alpha", "off"]
        args += ["-strip", "-define", "png:exclude-chunks=date,time,bKGD,gAMA,cHRM,sRGB,iCCP,tEXt,zTXt,tIME",
                 "-depth", "8"]
        prefix = {"RGB": "PNG24:", "RGBA": "PNG32:", "PAL": "PNG8:"}[mode]
        subprocess.run(args + [prefix + dst], check=True)
        got = subprocess.run(["identify", "-format", "%w %h", dst], check=True, capture_output=True, text=True)
        if got.stdout.strip() != "%d %d" % (w, h):
            raise RuntimeError("%s came out %s, expected %dx%d" % (dst, got.stdout, w, h))

    def svg(self, sub, name, w, h, body, mode="RGBA", matte=None, defs=""):
        """Renders an SVG drawing of w x h pixels."""
        self.count += 1
        text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<defs>%s</defs>%s</svg>\n' % (w, h, w, h, defs, body))
        src = os.path.join(self.work_dir, "%04d_%s.svg" % (self.count, name))
        png = src[:-4] + ".png"
        with open(src, "w", encoding="utf-8") as f:
            f.write(text)
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", png, src], check=True)
        self._finish(png, self._target(sub, name), mode, w, h, matte)

    def pixels(self, sub, name, w, h, rows, mode):
        """Writes a picture given pixel by pixel: rows of (r, g, b) or (r, g, b, a) tuples."""
        self.count += 1
        src = os.path.join(self.work_dir, "%04d_%s.pam" % (self.count, name))
        depth = 4 if mode == "RGBA" else 3
        with open(src, "wb") as f:
            f.write(("P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n"
                     % (w, h, depth, "RGB_ALPHA" if depth == 4 else "RGB")).encode("ascii"))
            for row in rows:
                assert len(row) == w
                for px in row:
                    assert len(px) == depth
                    f.write(bytes(px))
        assert len(rows) == h
        self._finish(src, self._target(sub, name), mode, w, h)


@functools.lru_cache(maxsize=None)
def font_file():
    out = subprocess.run(["fc-match", "-f", "%{file}", FONT_FAMILY + ":bold"], check=True, capture_output=True,
                         text=True).stdout.strip()
    if "LiberationSans-Bold" not in out:
        raise RuntimeError("Liberation Sans Bold is not installed (fontconfig offers %s)" % out)
    return out


@functools.lru_cache(maxsize=None)
def text_width(text, size):
    """Ink width in pixels of text set in Liberation Sans Bold at size px."""
    out = subprocess.run(["convert", "-font", font_file(), "-pointsize", str(size), "label:" + text, "-trim",
                          "-format", "%w", "info:"], check=True, capture_output=True, text=True).stdout
    return int(out)


def fit_size(lines, width, preferred, smallest=12):
    size = preferred
    while size > smallest and max(text_width(t, size) for t in lines) > width:
        size -= 1
    return size


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def text_el(x, y, text, size, fill=TEXT, anchor="middle", extra=""):
    return ('<text x="%.2f" y="%.2f" font-family="%s" font-weight="bold" font-size="%d" fill="%s" '
            'text-anchor="%s" %s>%s</text>' % (x, y, FONT_FAMILY, size, fill, anchor, extra, esc(text)))


def baseline(cy, size):
    """Baseline that centres capitals and digits vertically on cy."""
    return cy + 0.36 * size


def vgrad(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>' % (gid, top, bottom))


# ---------------------------------------------------------------------------------------------------------------
# Small pictograms, drawn in a 29 x 29 box (menu icons; the toolbar scales them down)
# ---------------------------------------------------------------------------------------------------------------
def picto_folder():
    return ('<path d="M3,6.5 h7.5 l3,3 h12.5 a1.5,1.5 0 0 1 1.5,1.5 V24 H1.5 V8 a1.5,1.5 0 0 1 1.5,-1.5 Z" '
            'fill="%s" stroke="%s" stroke-width="1" stroke-linejoin="round"/>'
            '<rect x="1.5" y="12" width="26" height="13.5" rx="1.5" fill="%s" stroke="%s" stroke-width="1"/>'
            % (FOLDER_DARK, FOLDER_LINE, FOLDER, FOLDER_LINE))


def picto_plus():
    return ('<circle cx="21.5" cy="21.5" r="6.5" fill="%s" stroke="%s" stroke-width="1"/>'
            '<path d="M21.5,17.8 V25.2 M17.8,21.5 H25.2" stroke="#FFFFFF" stroke-width="2.2" '
            'stroke-linecap="round"/>' % (GREEN, GREEN_DARK))


def picto_create_folder():
    return '<g transform="translate(0,-1)">%s</g>%s' % (picto_folder(), picto_plus())


def picto_pencil():
    return ('<g transform="rotate(-45 14.5 14.5)">'
            '<polygon points="6,11 6,18 0.5,14.5" fill="#F3D9B1" stroke="#8A6A3A" stroke-width="1" '
            'stroke-linejoin="round"/>'
            '<polygon points="2.6,13.2 2.6,15.8 0.5,14.5" fill="%s"/>'
            '<rect x="6" y="11" width="15" height="7" fill="%s" stroke="%s" stroke-width="1"/>'
            '<line x1="6.5" y1="14.5" x2="20.5" y2="14.5" stroke="%s" stroke-width="1"/>'
            '<rect x="21" y="11" width="5.5" height="7" rx="1.5" fill="#F48FB1" stroke="#B0506E" stroke-width="1"/>'
            '</g>' % (TEXT, YELLOW, FOLDER_LINE, YELLOW_DARK))


def picto_rename():
    return ('<line x1="3" y1="26" x2="18" y2="26" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
            '<g transform="translate(2,-2)">%s</g>' % (OUTLINE, picto_pencil()))


def picto_scissors():
    return ('<path d="M10.5,18.5 L20,3.5 M18.5,18.5 L9,3.5" stroke="#7E93A8" stroke-width="3" '
            'stroke-linecap="round"/>'
            '<path d="M10.5,18.5 L20,3.5 M18.5,18.5 L9,3.5" stroke="#E8EEF4" stroke-width="1" '
            'stroke-linecap="round"/>'
            '<circle cx="14.5" cy="12" r="1.6" fill="%s"/>'
            '<circle cx="8.5" cy="22" r="4.5" fill="none" stroke="%s" stroke-width="2.6"/>'
            '<circle cx="20.5" cy="22" r="4.5" fill="none" stroke="%s" stroke-width="2.6"/>'
            % (TEXT, OUTLINE, OUTLINE))


def sheet(x, y, w, h, lines=True):
    out = ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="1.5" fill="#FFFFFF" stroke="%s" '
           'stroke-width="1.2"/>' % (x, y, w, h, OUTLINE))
    if lines:
        for i in range(3):
            ly = y + 5 + i * 4
            if ly + 2 < y + h:
                out += ('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#A0AAB5" stroke-width="1.4"/>'
                        % (x + 3, ly, x + w - 3 - (i % 2) * 3, ly))
    return out


def picto_copy():
    return sheet(3, 2.5, 15, 19) + sheet(11, 8, 15, 19)


def picto_paste():
    return ('<rect x="3.5" y="5" width="22" height="22" rx="2" fill="%s" stroke="%s" stroke-width="1.2"/>'
            '%s<rect x="9.5" y="2" width="10" height="6" rx="1.5" fill="#7E93A8" stroke="#4F6378" '
            'stroke-width="1"/>' % (FOLDER_DARK, "#A87A10", sheet(7.5, 10, 14, 15)))


def picto_bin():
    return ('<path d="M7,9.5 H22 L20.5,26.5 H8.5 Z" fill="#B9CCDF" stroke="%s" stroke-width="1.3" '
            'stroke-linejoin="round"/>'
            '<path d="M11.5,12.5 V23.5 M14.5,12.5 V23.5 M17.5,12.5 V23.5" stroke="%s" stroke-width="1.3" '
            'stroke-linecap="round"/>'
            '<rect x="4.5" y="6" width="20" height="3.5" rx="1.5" fill="#9DB4CC" stroke="%s" stroke-width="1.2"/>'
            '<path d="M11,6 V3.5 H18 V6" fill="none" stroke="%s" stroke-width="1.3"/>'
            % (OUTLINE, OUTLINE, OUTLINE, OUTLINE))


def picto_up():
    return ('<polygon points="14.5,2.5 26,14 19.5,14 19.5,26.5 9.5,26.5 9.5,14 3,14" fill="%s" stroke="%s" '
            'stroke-width="1.3" stroke-linejoin="round"/>' % (GREEN, GREEN_DARK))


def picto_check(x, y, s, colour=GREEN_DARK):
    """A tick in an s x s box at (x, y)."""
    return ('<path d="M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f" fill="none" stroke="%s" stroke-width="%.2f" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
            % (x + 0.15 * s, y + 0.55 * s, x + 0.42 * s, y + 0.82 * s, x + 0.88 * s, y + 0.2 * s, colour,
               0.17 * s))


def picto_play(x, y, s):
    return ('<polygon points="%.2f,%.2f %.2f,%.2f %.2f,%.2f" fill="%s" stroke="%s" stroke-width="1.2" '
            'stroke-linejoin="round"/>'
            % (x + 0.15 * s, y + 0.08 * s, x + 0.15 * s, y + 0.92 * s, x + 0.92 * s, y + 0.5 * s, GREEN,
               GREEN_DARK))


# ---------------------------------------------------------------------------------------------------------------
# Buttons
# ---------------------------------------------------------------------------------------------------------------
def button_svg(w, h, lines, state, size, radius, icon=None, icon_size=0, stroke=2.0):
    """A rounded button with centred caption lines and an optional pictogram left of a one-line caption."""
    grad, line, ink, shift = STATES[state]
    defs = vgrad("f", *grad)
    half = stroke / 2
    body = ('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="url(#f)" stroke="%s" '
            'stroke-width="%.2f"/>' % (half, half, w - stroke, h - stroke, radius, line, stroke))
    if state in ("normal", "hover"):
        # A thin light line under the top edge keeps the flat button from looking dull.
        body += ('<path d="M%.2f,%.2f H%.2f" stroke="#FFFFFF" stroke-opacity="0.8" stroke-width="1"/>'
                 % (radius, stroke + 0.5, w - radius))
    cx = w / 2 + shift
    cy = h / 2 + shift
    if icon:
        gap = 4
        tw = text_width(lines[0], size)
        left = (w - (icon_size + gap + tw)) / 2 + shift
        group = icon(left, cy - icon_size / 2, icon_size)
        if state == "disabled":
            group = '<g opacity="0.45">%s</g>' % group
        body += group
        body += text_el(left + icon_size + gap, baseline(cy, size), lines[0], size, ink, "start")
    else:
        step = size * 1.15
        top = cy - step * (len(lines) - 1) / 2
        for i, t in enumerate(lines):
            body += text_el(cx, baseline(top + i * step, size), t, size, ink)
    return body, defs


SKIN_BUTTONS = [  # texture base name, size, caption, pictogram
    ("PrintButton", (84, 47), "Печать", None),
    ("SaveAsButton", (148, 47), "Сохранить как...", None),
    ("RetryButton", (109, 47), "Повторить", None),
    ("CloseButton", (111, 47), "Закрыть", None),
    ("CancelButton", (111, 47), "Отмена", None),
    ("StartPopStartButton", (84, 47), "Пуск", picto_play),
    ("SubmitButton", (109, 47), "Готово", picto_check),
    ("OptionsButton", (109, 47), "Настройки", None),
]


def make_skin_buttons(r):
    # One caption size for every 47-pixel button, so the buttons of one screen read alike.
    size = min(fit_size([c], w - 16 - (22 if icon else 0), 16) for _, (w, _h), c, icon in SKIN_BUTTONS)
    for name, (w, h), caption, icon in SKIN_BUTTONS:
        for suffix, state in (("", "normal"), ("Nuv", "hover"), ("Klick", "pressed")):
            body, defs = button_svg(w, h, [caption], state, size, 11, icon, 17 if icon else 0)
            r.svg("skins", name + suffix, w, h, body, "RGBA", defs=defs)


TASK_BUTTONS = [  # first resource number, caption lines, pictogram
    (101, ["Готово"], picto_check),
    (104, ["Повторить", "задание"], None),
    (107, ["Пример"], None),
    (110, ["Свернуть", "задание"], None),
    (113, ["Показать", "задание"], None),
]


def make_task_buttons(r):
    w, h = 113, 64
    two_line = fit_size([t for _, lines, _ in TASK_BUTTONS if len(lines) > 1 for t in lines], w - 16, 16)
    for first, lines, icon in TASK_BUTTONS:
        size = 18 if len(lines) == 1 else two_line
        for offset, state in enumerate(("normal", "hover", "pressed")):
            body, defs = button_svg(w, h, lines, state, size, 14, icon, 20 if icon else 0)
            r.svg("buttons", str(first + offset), w, h, body, "RGBA", defs=defs)


def make_key_caps(r):
    w, h = 37, 25
    # The caps stand on the start screen at rows 517 to 542; their square corners take the background there.
    matte = hexrgb(background_at(529))
    for name, caption in (("EscButton", "Esc"), ("F1Button", "F1"), ("F12Button", "F12")):
        defs = vgrad("f", "#FFFFFF", "#E8F0F8")
        body = ('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>'
                '<rect x="0.75" y="1.75" width="35.5" height="22.5" rx="4.5" fill="#9FB6CC" stroke="%s" '
                'stroke-width="1.5"/>'
                '<rect x="0.75" y="0.75" width="35.5" height="19.5" rx="4.5" fill="url(#f)" stroke="%s" '
                'stroke-width="1.5"/>' % (w, h, matte, OUTLINE, OUTLINE))
        body += text_el(w / 2, baseline(10.5, 13), caption, 13)
        r.svg("skins", name, w, h, body, "RGB", matte=matte, defs=defs)


def make_exit_button(r):
    body = ('<circle cx="10.5" cy="10.5" r="9.75" fill="%s" stroke="%s" stroke-width="1.5"/>'
            '<path d="M7,7 L14,14 M14,7 L7,14" stroke="#FFFFFF" stroke-width="2.6" stroke-linecap="round"/>'
            % (RED, RED_DARK))
    r.svg("skins", "ExitButton", 21, 21, body, "RGBA")


# ---------------------------------------------------------------------------------------------------------------
# Screen background
# ---------------------------------------------------------------------------------------------------------------
def make_background(r):
    w, h = 800, 600
    defs = vgrad("bg", hexrgb(BG_TOP), hexrgb(BG_BOTTOM))
    body = '<rect width="%d" height="%d" fill="url(#bg)"/>' % (w, h)
    # Quiet decoration only near the edges: soft bubbles in the top corners and along the sides, low hills at
    # the bottom, all pale enough that dark-blue text reads over them.
    bubbles = [(34, 30, 58, 0.35), (104, 14, 22, 0.30), (8, 120, 16, 0.25), (770, 96, 38, 0.28),
               (712, 16, 18, 0.25), (792, 210, 14, 0.22), (10, 330, 10, 0.22), (790, 400, 12, 0.22)]
    for cx, cy, rad, op in bubbles:
        body += ('<circle cx="%d" cy="%d" r="%d" fill="#FFFFFF" fill-opacity="%.2f"/>' % (cx, cy, rad, op))
    body += ('<path d="M0,584 C130,566 250,598 400,582 C540,567 680,566 800,584 V600 H0 Z" fill="#C9DEF2" '
             'fill-opacity="0.7"/>'
             '<path d="M0,594 C170,580 310,598 470,589 C610,581 720,583 800,592 V600 H0 Z" fill="#BFD7EE" '
             'fill-opacity="0.8"/>')
    r.svg("skins", "DefaultBackGround", w, h, body, "RGB", matte=hexrgb(BG_BOTTOM), defs=defs)


# ---------------------------------------------------------------------------------------------------------------
# Scroll bar, sliders, check boxes, radio buttons
# ---------------------------------------------------------------------------------------------------------------
def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def make_scroll_parts(r):
    # Track and thumb are stretched along the bar, so every row (or column) of them is the same.
    track = [rgb("#C5D8EA")] + [rgb("#E4EEF8")] * 14 + [rgb("#C5D8EA")]
    r.pixels("skins", "ScrollBackground", 16, 16, [track] * 16, "RGB")
    thumb = [rgb(OUTLINE), rgb("#CFE0F2")] + [rgb("#9DBFE3")] * 12 + [rgb("#86AED8"), rgb(OUTLINE)]
    r.pixels("skins", "ScrollSlider", 16, 2, [thumb, thumb], "RGB")
    r.pixels("skins", "ScrollSliderHorizontal", 2, 16, [[px, px] for px in thumb], "RGB")
    for name, points in (("ScrollButtonUp", "8,4.5 12.5,10.5 3.5,10.5"),
                         ("ScrollButtonDown", "8,11.5 12.5,5.5 3.5,5.5")):
        defs = vgrad("f", *BTN_NORMAL)
        body = ('<rect x="0.6" y="0.6" width="14.8" height="14.8" rx="3.5" fill="url(#f)" stroke="%s" '
                'stroke-width="1.2"/><polygon points="%s" fill="%s" stroke="%s" stroke-width="1" '
                'stroke-linejoin="round"/>' % (OUTLINE, points, OUTLINE_DARK, OUTLINE_DARK))
        r.svg("skins", name, 16, 16, body, "RGBA", defs=defs)


def make_sliders(r):
    for base, (w, h), grips in (("SliderSliderVertical", (19, 10), "M6.5,3 V7 M9.5,3 V7 M12.5,3 V7"),
                                ("SliderSliderHorizontal", (11, 20), "M3,6.5 H8 M3,10 H8 M3,13.5 H8")):
        for suffix, grad in (("", BTN_NORMAL), ("Hover", BTN_HOVER)):
            defs = vgrad("f", *grad)
            body = ('<rect x="0.6" y="0.6" width="%.1f" height="%.1f" rx="3.5" fill="url(#f)" stroke="%s" '
                    'stroke-width="1.2"/><path d="%s" stroke="%s" stroke-width="1" stroke-linecap="round"/>'
                    % (w - 1.2, h - 1.2, OUTLINE, grips, OUTLINE))
            r.svg("skins", base + suffix, w, h, body, "RGBA", defs=defs)


def make_check_and_radio(r):
    matte = hexrgb(BG_TOP)
    for name, checked, disabled in (("CheckBoxUnchecked", False, False), ("CheckBoxChecked", True, False),
                                    ("CheckBoxDisUnchecked", False, True), ("CheckBoxDisChecked", True, True)):
        line = DISABLED_LINE if disabled else OUTLINE
        fill = "#EEF1F4" if disabled else "#FFFFFF"
        body = ('<rect width="16" height="16" fill="%s"/><rect x="0.75" y="0.75" width="14.5" height="14.5" '
                'rx="2.5" fill="%s" stroke="%s" stroke-width="1.5"/>' % (matte, fill, line))
        if checked:
            body += picto_check(1.5, 1.5, 13, DISABLED_LINE if disabled else GREEN_DARK)
        r.svg("skins", name, 16, 16, body, "RGB", matte=matte)
    for name, checked, disabled in (("RadioButtonUnchecked", False, False), ("RadioButtonChecked", True, False),
                                    ("RadioButtonDisUnchecked", False, True),
                                    ("RadioButtonDisChecked", True, True)):
        line = DISABLED_LINE if disabled else OUTLINE
        fill = "#EEF1F4" if disabled else "#FFFFFF"
        body = ('<circle cx="8" cy="8" r="7.25" fill="%s" stroke="%s" stroke-width="1.5"/>' % (fill, line))
        if checked:
            body += '<circle cx="8" cy="8" r="3.6" fill="%s"/>' % (DISABLED_LINE if disabled else OUTLINE_DARK)
        r.svg("skins", name, 16, 16, body, "RGBA")


# ---------------------------------------------------------------------------------------------------------------
# Edit field parts, caret, selection
# ---------------------------------------------------------------------------------------------------------------
def make_edit_parts(r):
    white = (255, 255, 255)
    line = rgb(OUTLINE)
    r.pixels("skins", "EditBarBackGround", 1, 1, [[white]], "RGB")
    # Corners: a quarter disc of radius 7.5 whose rim meets the one-pixel borders at the corner's far edges.
    corners = {"EditBarCornerLT": "rotate(0 4 4)", "EditBarCornerRT": "rotate(90 4 4)",
               "EditBarCornerRB": "rotate(180 4 4)", "EditBarCornerLB": "rotate(270 4 4)"}
    for name, turn in corners.items():
        body = ('<g transform="%s"><path d="M0.5,8 A7.5,7.5 0 0 1 8,0.5 V8 Z" fill="#FFFFFF"/>'
                '<path d="M0.5,8 A7.5,7.5 0 0 1 8,0.5" fill="none" stroke="%s" stroke-width="1"/></g>'
                % (turn, OUTLINE))
        r.svg("skins", name, 8, 8, body, "RGBA")
    r.pixels("skins", "EditBarBorderL", 8, 1, [[line] + [white] * 7], "RGB")
    r.pixels("skins", "EditBarBorderR", 8, 1, [[white] * 7 + [line]], "RGB")
    r.pixels("skins", "EditBarBorderT", 1, 8, [[line]] + [[white]] * 7, "RGB")
    r.pixels("skins", "EditBarBorderB", 1, 8, [[white]] * 7 + [[line]], "RGB")
    # The caret doubles as the frame line and, tinted, as the dimming veil of the exit menu: the text colour.
    r.pixels("skins", "EditBarKaretka", 1, 19, [[rgb(TEXT)]] * 19, "RGB")
    r.pixels("skins", "SelectionMask", 1, 1, [[rgb(OUTLINE) + (96,)]], "RGBA")


# ---------------------------------------------------------------------------------------------------------------
# Program icon and file-system icons
# ---------------------------------------------------------------------------------------------------------------
def folder_shape(x, y, w, h, line=2.0):
    """A folder filling the box (x, y, w, h): back with a tab, a sheet peeking out, the front."""
    tab_w = w * 0.36
    back = ('<path d="M%.2f,%.2f H%.2f L%.2f,%.2f H%.2f A3,3 0 0 1 %.2f,%.2f V%.2f H%.2f V%.2f A3,3 0 0 1 '
            '%.2f,%.2f Z" fill="%s" stroke="%s" stroke-width="%.2f" stroke-linejoin="round"/>'
            % (x + 3, y, x + tab_w, x + tab_w + h * 0.1, y + h * 0.11, x + w - 3, x + w, y + h * 0.11 + 3,
               y + h - 3, x, y + 3, x + 3, y, FOLDER_DARK, FOLDER_LINE, line))
    paper = ('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="1.5" fill="#FFFFFF" stroke="#C9D3DD" '
             'stroke-width="1"/>' % (x + w * 0.1, y + h * 0.2, w * 0.8, h * 0.4))
    front = ('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="3.5" fill="url(#front)" stroke="%s" '
             'stroke-width="%.2f"/>' % (x, y + h * 0.3, w, h * 0.7, FOLDER_LINE, line))
    defs = vgrad("front", "#FAD76A", FOLDER)
    return back + paper + front, defs


def make_directory_icon(r):
    body, defs = folder_shape(4, 5, 62, 55)
    r.svg("icons", "DefaultDirectoryIcon", 70, 64, body, "RGBA", defs=defs)


def program_icon_drawing():
    """The program icon as an SVG body and its defs, drawn in a 64 x 64 box."""
    body, defs = folder_shape(4, 7, 54, 50, 2.2)
    # A smile on the folder's front makes it the exercise's friendly mascot.
    body += ('<circle cx="23" cy="38" r="3" fill="%s"/><circle cx="40" cy="38" r="3" fill="%s"/>'
             '<path d="M22,45 Q31.5,53 41,45" fill="none" stroke="%s" stroke-width="2.6" stroke-linecap="round"/>'
             '<circle cx="18" cy="45" r="2.6" fill="#F39A8B" fill-opacity="0.7"/>'
             '<circle cx="45" cy="45" r="2.6" fill="#F39A8B" fill-opacity="0.7"/>'
             % (TEXT, TEXT, TEXT))
    return body, defs


def make_program_icon(r):
    body, defs = program_icon_drawing()
    r.svg("icons", "500", 64, 64, body, "RGBA", defs=defs)


def picto_picture():
    return ('<rect x="12" y="16" width="37" height="28" rx="3" fill="#BFE3FF" stroke="%s" stroke-width="1.4"/>'
            '<circle cx="40" cy="23.5" r="4.5" fill="%s" stroke="%s" stroke-width="1"/>'
            '<path d="M13,43 L24,28 L31,37 L36,31 L48,43 Z" fill="%s" stroke="%s" stroke-width="1.2" '
            'stroke-linejoin="round"/>' % (OUTLINE, YELLOW, YELLOW_DARK, GREEN, GREEN_DARK))


def picto_note():
    c = "#8A4FC4"
    return ('<path d="M25,39 V19 L42,15 V35" fill="none" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>'
            '<path d="M25,19 L42,15 V20 L25,24 Z" fill="%s"/>'
            '<ellipse cx="21.5" cy="39.5" rx="4.8" ry="3.8" fill="%s" transform="rotate(-20 21.5 39.5)"/>'
            '<ellipse cx="38.5" cy="35.5" rx="4.8" ry="3.8" fill="%s" transform="rotate(-20 38.5 35.5)"/>'
            % (c, c, c, c))


def picto_wave():
    c = "#14A39A"
    d = "M12,30"
    for i in range(1, 37):
        x = 12 + i
        y = 30 - 10 * math.sin(i / 36 * 4 * math.pi) * math.sin(i / 36 * math.pi)
        d += " L%.2f,%.2f" % (x, y)
    return ('<path d="M12,30 H49" stroke="#BFEAE6" stroke-width="1.2"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="2.8" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % (d, c))


def picto_text():
    out = ""
    for i, right in enumerate((47, 42, 47, 38, 45, 33)):
        y = 18 + i * 4.6
        out += ('<line x1="13" y1="%.1f" x2="%d" y2="%.1f" stroke="#A0AAB5" stroke-width="2" '
                'stroke-linecap="round"/>' % (y, right, y))
    return out


FILE_ICONS = [  # texture name, band text, band colour, pictogram
    ("DefaultFileIcon", "ФАЙЛ", "#8393A5", None),
    ("DefaultFileGifIcon", "GIF", "#3F9B4B", picto_picture),
    ("DefaultFileJpgIcon", "JPG", "#2F7BC4", picto_picture),
    ("DefaultFilePngIcon", "PNG", "#1E88A8", picto_picture),
    ("DefaultFileTifIcon", "TIF", "#5E8F1E", picto_picture),
    ("DefaultFileMp3Icon", "MP3", "#8A4FC4", picto_note),
    ("DefaultFileWavIcon", "WAV", "#14A39A", picto_wave),
    ("DefaultFileTxtIcon", "TXT", "#6F7F90", picto_text),
]


def darker(c, k=0.72):
    return hexrgb(tuple(round(v * k) for v in rgb(c)))


def make_file_icons(r):
    w, h = 61, 73
    size = fit_size([t for _, t, _, _ in FILE_ICONS], 46, 15)
    for name, band, colour, picto in FILE_ICONS:
        body = ('<path d="M9,1.5 H41 L55.5,16 V68.5 A3,3 0 0 1 52.5,71.5 H9 A3,3 0 0 1 6,68.5 V4.5 A3,3 0 0 1 9,1.5 Z" '
                'fill="#FFFFFF" stroke="#7E93A8" stroke-width="1.6" stroke-linejoin="round"/>'
                '<path d="M41,1.5 V13 A3,3 0 0 0 44,16 H55.5 Z" fill="#DCE6F0" stroke="#7E93A8" stroke-width="1.6" '
                'stroke-linejoin="round"/>')
        if picto:
            body += picto()
        body += ('<rect x="2.5" y="48" width="56" height="19" rx="4" fill="%s" stroke="%s" stroke-width="1.4"/>'
                 % (colour, darker(colour)))
        body += text_el(30.5, baseline(57.5, size), band, size, "#FFFFFF")
        r.svg("icons", name, w, h, body, "RGBA")


# ---------------------------------------------------------------------------------------------------------------
# Menus and the note panel
# ---------------------------------------------------------------------------------------------------------------
def make_menu_parts(r):
    a, b = (235, 239, 239), (170, 187, 192)
    row = [tuple(round(p + (q - p) * i / 38) for p, q in zip(a, b)) for i in range(39)]
    r.pixels("menu", "MenuIconBackGround", 39, 1, [row], "RGB")
    r.pixels("menu", "MenuNameBackGround", 1, 1, [[a]], "RGB")
    frame = (1, 10, 34, 255)
    glow = (254, 170, 2, 28)

    def column(edge):
        return [frame if edge or y in (0, 30) else glow for y in range(31)]

    for name, edges in (("MenuMaskLeft", (True, False)), ("MenuMaskMiddle", (False,)),
                        ("MenuMaskRight", (False, True))):
        cols = [column(e) for e in edges]
        rows = [[c[y] for c in cols] for y in range(31)]
        r.pixels("menu", name, len(cols), 31, rows, "RGBA")
    for name, picto in (("MenuIconCreateFolder", picto_create_folder), ("MenuIconRename", picto_rename),
                        ("MenuIconCut", picto_scissors), ("MenuIconCopy", picto_copy),
                        ("MenuIconPaste", picto_paste), ("MenuIconDelete", picto_bin)):
        r.svg("menu", name, 29, 29, picto(), "RGBA")


def make_note_hide_button(r):
    # A minimise box: one-pixel black frame and a black bar low in the square, the rest see-through.
    black, clear = (0, 0, 0, 255), (255, 255, 255, 0)
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            on = x in (0, 15) or y in (0, 15) or (y in (11, 12) and 3 <= x <= 9)
            row.append(black if on else clear)
        rows.append(row)
    r.pixels("controls", "IMNoteHideButton", 16, 16, rows, "RGBA")


def make_example_close_button(r):
    # The example window's own close box in its yellow caption band: a small button of the common look
    # with a dark-blue cross (the red cross is the program's exit only).
    size = 22
    for suffix, state in (("", "normal"), ("Nuv", "hover"), ("Klick", "pressed")):
        grad, line, ink, shift = STATES[state]
        defs = vgrad("f", *grad)
        c = size / 2 + shift
        body = ('<rect x="0.75" y="0.75" width="%.2f" height="%.2f" rx="5" fill="url(#f)" stroke="%s" '
                'stroke-width="1.5"/>' % (size - 1.5, size - 1.5, line))
        body += ('<path d="M%.2f,%.2f L%.2f,%.2f M%.2f,%.2f L%.2f,%.2f" stroke="%s" stroke-width="2.6" '
                 'stroke-linecap="round"/>' % (c - 4.5, c - 4.5, c + 4.5, c + 4.5, c + 4.5, c - 4.5, c - 4.5, c + 4.5,
                                               ink))
        r.svg("controls", "ExampleCloseButton" + suffix, size, size, body, "RGBA", defs=defs)


# ---------------------------------------------------------------------------------------------------------------
# Explorer toolbar
# ---------------------------------------------------------------------------------------------------------------
TOOLBAR = [  # name in texture, width, caption, pictogram
    ("Up", 66, "Вверх", picto_up),
    ("Folder", 71, "Папки", picto_folder),
    ("Delete", 82, "Удалить", picto_bin),
    ("Cut", 86, "Вырезать", picto_scissors),
    ("Copy", 98, "Копировать", picto_copy),
    ("Paste", 87, "Вставить", picto_paste),
]


def make_toolbar(r):
    h = 38
    icon = 18
    gap = 3
    size = min(fit_size([c], w - 8 - icon - gap, 12) for _, w, c, _ in TOOLBAR)
    for name, w, caption, picto in TOOLBAR:
        tw = text_width(caption, size)
        if icon + gap + tw > w - 6:
            raise RuntimeError("toolbar caption %s does not fit" % caption)
        for suffix, state in (("_normal", "normal"), ("_disabled", "disabled"), ("_mouseower", "hover"),
                              ("_pressed", "pressed")):
            grad, line, ink, shift = STATES[state]
            defs = vgrad("f", *grad)
            body = ('<rect x="0.75" y="0.75" width="%.2f" height="%.2f" rx="7" fill="url(#f)" stroke="%s" '
                    'stroke-width="1.5"/>' % (w - 1.5, h - 1.5, line))
            left = (w - (icon + gap + tw)) / 2 + shift
            top = (h - icon) / 2 + shift
            group = '<g transform="translate(%.2f,%.2f) scale(%.4f)">%s</g>' % (left, top, icon / 29, picto())
            if state == "disabled":
                group = '<g opacity="0.4">%s</g>' % group
            body += group
            body += text_el(left + icon + gap, baseline(h / 2 + shift, size), caption, size, ink, "start")
            r.svg("toolbar", "IMFileiewDialogButton" + name + suffix, w, h, body, "RGBA", defs=defs)


# ---------------------------------------------------------------------------------------------------------------
# Help pictures: keyboard, space-bar marker, hand on a mouse
# ---------------------------------------------------------------------------------------------------------------
KEY_U = 20          # one key unit, pixels
KEY_GAP = 3         # gap between keys
KEY_FACE = 14       # height of a key's top face
KEYBOARD_LEFT = 45  # left edge of the main block
SPACE_X, SPACE_Y, SPACE_W = 130, 155, 112  # where the space-bar marker is laid over the keyboard


def key_rect(x, y, w, label="", size=9):
    out = ('<rect x="%.2f" y="%.2f" width="%.2f" height="%d" rx="2.5" fill="#A9BCD0"/>'
           '<rect x="%.2f" y="%.2f" width="%.2f" height="%d" rx="2.5" fill="#FFFFFF" stroke="#7E93A8" '
           'stroke-width="1"/>' % (x, y + 3, w, KEY_FACE, x + 0.5, y + 0.5, w - 1, KEY_FACE - 1))
    if label:
        out += text_el(x + w / 2, baseline(y + KEY_FACE / 2, size), label, size, "#2E4A66")
    return out


def key_row(x0, y, keys):
    """keys: list of (units, label); returns the SVG and the x after the row."""
    out = ""
    x = x0
    for units, label in keys:
        out += key_rect(x, y, units * KEY_U - KEY_GAP, label)
        x += units * KEY_U
    return out, x


def make_keyboard(r):
    w, h = 524, 230
    body = ('<path d="M273,0 C273,16 258,20 262,36" fill="none" stroke="#5B6B7B" stroke-width="4" '
            'stroke-linecap="round"/>'
            '<rect x="24" y="36" width="498" height="150" rx="14" fill="#DCE6F0" stroke="%s" stroke-width="2"/>'
            '<rect x="30" y="42" width="486" height="138" rx="10" fill="#CFDBE8"/>' % OUTLINE)
    L = KEYBOARD_LEFT
    f_row = [(1, "Esc")] + [(0.5, None)] + [(1, "")] * 4 + [(0.25, None)] + [(1, "")] * 4 + [(0.25, None)] + \
        [(1, "")] * 4
    x = L
    for units, label in f_row:
        if label is not None:
            body += key_rect(x, 48, units * KEY_U - KEY_GAP, label, 8)
        x += units * KEY_U
    rows = [
        [(1, "Ё")] + [(1, c) for c in "1234567890"] + [(1, "-"), (1, "="), (2, "")],
        [(1.5, "")] + [(1, c) for c in "ЙЦУКЕНГШЩЗХЪ"] + [(1.5, "")],
        [(1.75, "")] + [(1, c) for c in "ФЫВАПРОЛДЖЭ"] + [(2.25, "")],
        [(2.25, "")] + [(1, c) for c in "ЯЧСМИТЬБЮ."] + [(2.75, "")],
        [(1.5, ""), (1.25, ""), (1.5, ""), ((SPACE_W + KEY_GAP) / KEY_U, ""), (1.5, ""), (1.25, ""), (1, ""),
         (1.25, "")],
    ]
    for i, keys in enumerate(rows):
        y = 75 + 20 * i
        out, end = key_row(L, y, keys)
        assert abs(end - (L + 15 * KEY_U)) < 0.01, "keyboard row %d is %.2f units" % (i, (end - L) / KEY_U)
        body += out
    # The space bar must sit exactly under the marker picture.
    assert L + (1.5 + 1.25 + 1.5) * KEY_U == SPACE_X and SPACE_Y == 75 + 20 * 4
    nav = L + 15 * KEY_U + 12
    for i in range(2):
        body += key_row(nav, 75 + 20 * i, [(1, "")] * 3)[0]
    body += key_rect(nav + KEY_U, 135, KEY_U - KEY_GAP, "")
    body += key_row(nav, 155, [(1, "")] * 3)[0]
    pad = nav + 3 * KEY_U + 12
    for i in range(5):
        y = 75 + 20 * i
        if i == 0:
            body += key_row(pad, y, [(1, "")] * 4)[0]
        elif i in (1, 3):
            body += key_row(pad, y, [(1, "")] * 3)[0]
        elif i == 2:
            body += key_row(pad, y, [(1, "")] * 3)[0]
        else:
            body += key_row(pad, y, [(2, ""), (1, "")])[0]
    for i in (1, 3):  # the two tall keys of the number pad
        x = pad + 3 * KEY_U
        y = 75 + 20 * i
        body += ('<rect x="%d" y="%d" width="%d" height="%d" rx="2.5" fill="#A9BCD0"/>'
                 '<rect x="%.1f" y="%.1f" width="%d" height="%d" rx="2.5" fill="#FFFFFF" stroke="#7E93A8" '
                 'stroke-width="1"/>' % (x, y + 3, KEY_U - KEY_GAP, 20 + KEY_FACE, x + 0.5, y + 0.5,
                                         KEY_U - KEY_GAP - 1, 20 + KEY_FACE - 1))
    assert pad + 4 * KEY_U <= 516
    # Three little lamps above the number pad.
    for i, on in enumerate((True, False, False)):
        body += ('<circle cx="%d" cy="56" r="2.5" fill="%s" stroke="#7E93A8" stroke-width="0.8"/>'
                 % (pad + 14 + i * 22, GREEN if on else "#EEF3F8"))
    r.svg("help", "KEYBOARDPIC", w, h, body, "RGBA")
    marker = ('<rect x="0.75" y="0.75" width="%.1f" height="12.5" rx="3" fill="%s" fill-opacity="0.9" '
              'stroke="%s" stroke-width="1.5"/>' % (SPACE_W - 1.5, YELLOW, YELLOW_DARK))
    r.svg("help", "KEYSPACE", SPACE_W, 14, marker, "RGBA")


def make_mouse(r):
    skin, skin_line, nail = "#F8CFA8", "#C98E5A", "#FBE3CC"
    defs = vgrad("m", "#F7FAFD", "#C9D6E4") + vgrad("s", "#6C9BE0", "#4A7CC4")
    body = ('<path d="M123,30 C123,12 140,6 168,2" fill="none" stroke="#5B6B7B" stroke-width="4" '
            'stroke-linecap="round"/>'
            '<path d="M123,28 C168,28 186,64 186,110 L186,168 C186,208 160,234 123,234 C86,234 60,208 60,168 '
            'L60,110 C60,64 78,28 123,28 Z" fill="url(#m)" stroke="%s" stroke-width="2.5"/>'
            '<path d="M61,108 C92,113 154,113 185,108 M123,29 V111" fill="none" stroke="%s" stroke-width="2"/>'
            '<rect x="116" y="50" width="14" height="30" rx="7" fill="#7E93A8" stroke="%s" stroke-width="1.5"/>'
            % (OUTLINE, OUTLINE, OUTLINE))

    def finger(cx, top, bottom, width, angle=0):
        return ('<g transform="rotate(%.1f %.1f %.1f)"><rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
                'rx="%.1f" fill="%s" stroke="%s" stroke-width="2.2"/>'
                '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/></g>'
                % (angle, cx, bottom, cx - width / 2, top, width, bottom - top, width / 2, skin, skin_line,
                   cx, top + width * 0.55, width * 0.3, width * 0.36, nail))

    body += finger(97, 66, 170, 25, -4)
    body += finger(146, 60, 170, 25, 3)
    body += finger(186, 96, 182, 22, 12)
    body += finger(214, 128, 196, 19, 20)
    body += finger(84, 140, 210, 24, -50)
    body += ('<path d="M66,160 C66,134 92,128 126,128 C168,128 212,138 220,168 C226,190 222,214 214,246 '
             'L72,246 C66,222 66,190 66,160 Z" fill="%s" stroke="%s" stroke-width="2.2"/>'
             '<path d="M92,150 C112,144 140,144 160,150" fill="none" stroke="%s" stroke-width="1.6" '
             'stroke-linecap="round" stroke-opacity="0.6"/>'
             '<rect x="66" y="222" width="154" height="30" rx="6" fill="url(#s)" stroke="%s" stroke-width="2"/>'
             % (skin, skin_line, skin_line, OUTLINE_DARK))
    r.svg("help", "MOUSE", 246, 246, body, "RGBA", defs=defs)


# ---------------------------------------------------------------------------------------------------------------
# Praise cloud
# ---------------------------------------------------------------------------------------------------------------
CLOUD_PARTS = [("circle", 120, 150, 90), ("circle", 230, 105, 95), ("circle", 350, 115, 90),
               ("circle", 420, 190, 75), ("circle", 370, 255, 80), ("circle", 245, 262, 78),
               ("circle", 130, 245, 80), ("circle", 75, 200, 65)]
ANIMATION_BOX = (93, 76, 413, 276)  # where the praise animation is shown inside the cloud


def star(cx, cy, rad, angle=0):
    pts = []
    for i in range(10):
        a = math.radians(angle - 90 + i * 36)
        k = rad if i % 2 == 0 else rad * 0.45
        pts.append("%.2f,%.2f" % (cx + k * math.cos(a), cy + k * math.sin(a)))
    return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
            % (" ".join(pts), YELLOW, YELLOW_DARK))


def make_cloud(r):
    def shapes(attrs, dx=0, dy=0):
        out = ('<rect x="%d" y="%d" width="330" height="220" rx="40" %s/>' % (90 + dx, 70 + dy, attrs))
        for _, cx, cy, rad in CLOUD_PARTS:
            out += '<circle cx="%d" cy="%d" r="%d" %s/>' % (cx + dx, cy + dy, rad, attrs)
        return out

    # Every corner of the animation must lie inside the cloud.
    for x, y in ((93, 76), (413, 76), (413, 276), (93, 276)):
        assert any((x - cx) ** 2 + (y - cy) ** 2 < (rad - 4) ** 2 for _, cx, cy, rad in CLOUD_PARTS)
    body = ('<g opacity="0.18">%s</g>' % shapes('fill="%s"' % OUTLINE, 5, 6))
    body += shapes('fill="%s" stroke="%s" stroke-width="6"' % (OUTLINE, OUTLINE))
    body += shapes('fill="#FFFFFF"')
    body += star(40, 50, 20, 8) + star(474, 58, 17, -10) + star(482, 298, 14, 14) + star(22, 300, 11, -6)
    r.svg("praise", "oblako_png", 506, 350, body, "RGBA")


# ---------------------------------------------------------------------------------------------------------------
def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_art.py OUTPUT_DIR")
    out_dir = sys.argv[1]
    for tool in ("rsvg-convert", "convert", "identify", "fc-match"):
        if shutil.which(tool) is None:
            sys.exit("make_art.py: %s is missing (install librsvg2-bin, imagemagick, fontconfig)" % tool)
    work = tempfile.mkdtemp(prefix="art-")
    try:
        r = Renderer(out_dir, work)
        make_background(r)
        make_exit_button(r)
        make_skin_buttons(r)
        make_key_caps(r)
        make_sliders(r)
        make_scroll_parts(r)
        make_check_and_radio(r)
        make_edit_parts(r)
        make_task_buttons(r)
        make_program_icon(r)
        make_directory_icon(r)
        make_file_icons(r)
        make_menu_parts(r)
        make_note_hide_button(r)
        make_example_close_button(r)
        make_toolbar(r)
        make_keyboard(r)
        make_mouse(r)
        make_cloud(r)
        if len(set(r.made)) != len(r.made):
            sys.exit("make_art.py: two pictures share a name")
        print("made %d pictures in %s" % (len(r.made), out_dir))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
