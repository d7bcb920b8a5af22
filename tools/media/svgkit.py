"""Small SVG drawing helpers of the praise videos' frame generator."""
import concurrent.futures
import hashlib
import math
import os
import subprocess
from xml.sax.saxutils import escape

FONT = "Liberation Sans"
DARK_BLUE = "#072134"
YELLOW = "#FFD54A"
GREEN = "#5DBB63"


def esc(text):
    return escape(text, {'"': "&quot;"})


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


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
