"""Small SVG drawing helpers shared by the frame generators of the praise and instruction videos."""
import concurrent.futures
import hashlib
import math
import os
import subprocess
from xml.sax.saxutils import escape

FONT = "Liberation Sans"
DARK_BLUE = "#072134"
OUTLINE_BLUE = "#3A6EA5"
YELLOW = "#FFD54A"
GREEN = "#5DBB63"
RED = "#E04B4B"
FOLDER = "#F5C542"
FOLDER_DARK = "#D9A21B"


def esc(text):
    return escape(text, {'"': "&quot;"})


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


def lerp(a, b, t):
    return a + (b - a) * t


def smooth(t):
    """Ease in and out, as a hand moving a mouse does."""
    t = clamp(t)
    return t * t * (3 - 2 * t)


def ease_out_back(t):
    t = clamp(t)
    c = 1.6
    return 1 + (c + 1) * (t - 1) ** 3 + c * (t - 1) ** 2


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def text(x, y, s, size, fill=DARK_BLUE, anchor="middle", weight="bold", extra=""):
    return (f'<text x="{fmt(x)}" y="{fmt(y)}" font-family="{FONT}" font-size="{fmt(size)}" '
            f'font-weight="{weight}" fill="{fill}" text-anchor="{anchor}" {extra}>{esc(s)}</text>')


def outlined_text(x, y, s, size, fill, outline=DARK_BLUE, width=5.0, extra=""):
    """Text with a dark rim drawn under its fill, so it reads on any light background."""
    rim = (f'stroke="{outline}" stroke-width="{fmt(width)}" stroke-linejoin="round" {extra}')
    return text(x, y, s, size, outline, extra=rim) + text(x, y, s, size, fill, extra=extra)


def star_path(cx, cy, r, rotation_deg=0.0, points=5, inner=0.48):
    pts = []
    for i in range(points * 2):
        a = math.radians(rotation_deg) + math.pi * i / points - math.pi / 2
        rr = r if i % 2 == 0 else r * inner
        pts.append(f"{fmt(cx + rr * math.cos(a))},{fmt(cy + rr * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def star(cx, cy, r, rotation_deg=0.0, fill=YELLOW, outline="#C9971A", opacity=1.0):
    return (f'<path d="{star_path(cx, cy, r, rotation_deg)}" fill="{fill}" stroke="{outline}" '
            f'stroke-width="{fmt(max(1.0, r / 14))}" stroke-linejoin="round" opacity="{fmt(opacity)}"/>')


def pointer(x, y, pressed=False, scale=1.25):
    """The mouse pointer: a white arrow with a black rim, its tip at (x, y)."""
    pts = [(0, 0), (0, 21), (5, 16), (9, 25), (12.5, 23.5), (8.5, 15), (15, 15)]
    d = "M" + " L".join(f"{fmt(x + px * scale)},{fmt(y + py * scale)}" for px, py in pts) + " Z"
    ring = ""
    if pressed:
        ring = (f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="11" fill="none" stroke="{YELLOW}" stroke-width="4" '
                f'opacity="0.9"/>')
    return ring + (f'<path d="{d}" fill="#FFFFFF" stroke="#000000" stroke-width="1.6" stroke-linejoin="round"/>')


def folder_icon(x, y, s, highlight=False, opacity=1.0):
    """A folder s pixels wide with its top-left at (x, y)."""
    k = s / 48.0
    body = (f'M{fmt(x + 2 * k)},{fmt(y + 12 * k)} h{fmt(44 * k)} v{fmt(28 * k)} '
            f'q0,{fmt(3 * k)} -{fmt(3 * k)},{fmt(3 * k)} h-{fmt(38 * k)} q-{fmt(3 * k)},0 -{fmt(3 * k)},-{fmt(3 * k)} Z')
    tab = (f'M{fmt(x + 2 * k)},{fmt(y + 14 * k)} v-{fmt(6 * k)} q0,-{fmt(2 * k)} {fmt(2 * k)},-{fmt(2 * k)} '
           f'h{fmt(13 * k)} l{fmt(4 * k)},{fmt(4 * k)} h{fmt(23 * k)} q{fmt(2 * k)},0 {fmt(2 * k)},{fmt(2 * k)} v{fmt(4 * k)} Z')
    glow = ""
    if highlight:
        glow = (f'<rect x="{fmt(x - 6 * k)}" y="{fmt(y - 4 * k)}" width="{fmt(60 * k)}" height="{fmt(54 * k)}" '
                f'rx="{fmt(8 * k)}" fill="#BFD6EE" stroke="{OUTLINE_BLUE}" stroke-width="2"/>')
    return (glow + f'<g opacity="{fmt(opacity)}"><path d="{tab}" fill="{FOLDER_DARK}" stroke="#A87A0F" '
            f'stroke-width="1.5" stroke-linejoin="round"/>'
            f'<path d="{body}" fill="{FOLDER}" stroke="#A87A0F" stroke-width="1.5" stroke-linejoin="round"/></g>')


EXT_COLOURS = {
    "JPG": "#4AA3DF", "PNG": "#4AA3DF", "GIF": "#5DBB63", "TIF": "#5DBB63",
    "MP3": "#9C6ADE", "WAV": "#2BA7A0", "TXT": "#8A96A3",
}


def file_icon(x, y, s, ext, selected=False, opacity=1.0):
    """A sheet with a folded corner, a pictogram for its kind and the extension on a coloured band."""
    k = s / 48.0
    ext = ext.upper()
    band = EXT_COLOURS.get(ext, "#8A96A3")
    sx, sw, sh = x + 8 * k, 32 * k, 44 * k
    fold = 9 * k
    sheet = (f'M{fmt(sx)},{fmt(y + 2 * k)} h{fmt(sw - fold)} l{fmt(fold)},{fmt(fold)} v{fmt(sh - fold)} '
             f'h-{fmt(sw)} Z')
    corner = (f'M{fmt(sx + sw - fold)},{fmt(y + 2 * k)} v{fmt(fold)} h{fmt(fold)} Z')
    picto = ""
    px, py = sx + 4 * k, y + 13 * k
    if ext in ("JPG", "PNG", "GIF", "TIF"):
        picto = (f'<circle cx="{fmt(px + 18 * k)}" cy="{fmt(py + 3 * k)}" r="{fmt(3 * k)}" fill="{YELLOW}"/>'
                 f'<path d="M{fmt(px)},{fmt(py + 15 * k)} l{fmt(8 * k)},-{fmt(10 * k)} l{fmt(6 * k)},{fmt(7 * k)} '
                 f'l{fmt(4 * k)},-{fmt(4 * k)} l{fmt(6 * k)},{fmt(7 * k)} Z" fill="{GREEN}"/>')
    elif ext == "MP3":
        picto = (f'<path d="M{fmt(px + 9 * k)},{fmt(py + 14 * k)} v-{fmt(13 * k)} l{fmt(9 * k)},-{fmt(2 * k)} '
                 f'v{fmt(11 * k)}" fill="none" stroke="{band}" stroke-width="{fmt(2 * k)}"/>'
                 f'<circle cx="{fmt(px + 7 * k)}" cy="{fmt(py + 14 * k)}" r="{fmt(2.6 * k)}" fill="{band}"/>'
                 f'<circle cx="{fmt(px + 16 * k)}" cy="{fmt(py + 12 * k)}" r="{fmt(2.6 * k)}" fill="{band}"/>')
    elif ext == "WAV":
        d = f"M{fmt(px)},{fmt(py + 8 * k)}"
        for i in range(6):
            amp = (3 + 4 * (i % 3 == 1)) * k
            d += f" q{fmt(2 * k)},-{fmt(amp)} {fmt(4 * k)},0"
        picto = (f'<path d="{d}" fill="none" stroke="{band}" stroke-width="{fmt(2 * k)}" stroke-linecap="round"/>')
    else:
        picto = "".join(f'<rect x="{fmt(px)}" y="{fmt(py + i * 4 * k)}" width="{fmt((22 - 5 * (i == 3)) * k)}" '
                        f'height="{fmt(1.6 * k)}" fill="#9AA5B1"/>' for i in range(4))
    label = text(sx + sw / 2, y + 42 * k, ext, 8.5 * k, "#FFFFFF")
    back = ""
    if selected:
        back = (f'<rect x="{fmt(x)}" y="{fmt(y - 2 * k)}" width="{fmt(48 * k)}" height="{fmt(52 * k)}" '
                f'rx="{fmt(6 * k)}" fill="#BFD6EE" stroke="{OUTLINE_BLUE}" stroke-width="1.5"/>')
    return (back + f'<g opacity="{fmt(opacity)}"><path d="{sheet}" fill="#FFFFFF" stroke="#6B7785" '
            f'stroke-width="1.5" stroke-linejoin="round"/><path d="{corner}" fill="#DDE3EA" stroke="#6B7785" '
            f'stroke-width="1.2" stroke-linejoin="round"/>{picto}'
            f'<rect x="{fmt(sx)}" y="{fmt(y + 34 * k)}" width="{fmt(sw)}" height="{fmt(11 * k)}" fill="{band}"/>'
            f'{label}</g>')


def button(x, y, w, h, label, state="normal", size=17):
    """A rounded button: normal, hover (warmer) or pressed (darker, caption shifted 1 px)."""
    gid = {"normal": "btnN", "hover": "btnH", "pressed": "btnP"}[state]
    dx = 1 if state == "pressed" else 0
    return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="9" fill="url(#{gid})" '
            f'stroke="{OUTLINE_BLUE}" stroke-width="2"/>'
            + text(x + w / 2 + dx, y + h / 2 + size * 0.36 + dx, label, size))


def key_cap(x, y, w, h, label, pressed=False, size=30):
    fill = "#FFE2A0" if pressed else "#FFFFFF"
    off = 3 if pressed else 0
    return (f'<rect x="{fmt(x)}" y="{fmt(y + 6)}" width="{fmt(w)}" height="{fmt(h)}" rx="10" fill="#8FA9C4"/>'
            f'<rect x="{fmt(x)}" y="{fmt(y + off)}" width="{fmt(w)}" height="{fmt(h)}" rx="10" fill="{fill}" '
            f'stroke="{OUTLINE_BLUE}" stroke-width="2.5"/>'
            + text(x + w / 2, y + off + h / 2 + size * 0.36, label, size))


GRADIENTS = (
    '<linearGradient id="btnN" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF"/>'
    '<stop offset="1" stop-color="#DCE9F5"/></linearGradient>'
    '<linearGradient id="btnH" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFF4D6"/>'
    '<stop offset="1" stop-color="#FFE2A0"/></linearGradient>'
    '<linearGradient id="btnP" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#BFD6EE"/>'
    '<stop offset="1" stop-color="#BFD6EE"/></linearGradient>'
    '<linearGradient id="screenBg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#EAF3FB"/>'
    '<stop offset="1" stop-color="#D6E8F7"/></linearGradient>'
)


def document(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><defs>{GRADIENTS}</defs>{body}</svg>\n')


def render_frames(frames, out_dir, jobs=None):
    """Writes frame_00000.png ... for a list of SVG documents; identical frames are drawn once and linked."""
    os.makedirs(out_dir, exist_ok=True)
    unique = {}
    for svg in frames:
        unique.setdefault(hashlib.sha256(svg.encode()).hexdigest()[:20], svg)

    def draw(item):
        key, svg = item
        svg_path = os.path.join(out_dir, f"u_{key}.svg")
        with open(svg_path, "w", encoding="utf-8") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-b", "#FFFFFF", "-o", svg_path[:-4] + ".png", svg_path], check=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs or os.cpu_count()) as pool:
        list(pool.map(draw, sorted(unique.items())))
    for i, svg in enumerate(frames):
        key = hashlib.sha256(svg.encode()).hexdigest()[:20]
        target = os.path.join(out_dir, f"frame_{i:05d}.png")
        if os.path.exists(target):
            os.remove(target)
        os.link(os.path.join(out_dir, f"u_{key}.png"), target)
    return len(unique)
