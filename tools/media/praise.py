#!/usr/bin/env python3
"""Draws the frames of one praise animation (320 x 240, 12 frames a second): the word grows in, with its own motif.

The program shows these frames squeezed to 320 x 200, so the motifs are laid out on a 320 x 200 stage and drawn
1.2 times taller into the frame; squeezed back, a circle is round again.

    praise.py NAME OUT_DIR     NAME is bravo, gotovo, molodec, otlichno or ura
"""
import math
import random
import sys

import svgkit as k

W, H, FPS = 320, 240, 12
SHOWN_H = 200  # the height the program shows a frame at; the stage the motifs are laid out on
STRETCH = H / SHOWN_H

WORDS = {
    # name: (word, seconds, colour of the word)
    "bravo": ("Браво!", 3.0, k.YELLOW),
    "gotovo": ("Готово!", 3.0, k.GREEN),
    "molodec": ("Молодец!", 3.0, "#4AA3DF"),
    "otlichno": ("Отлично!", 3.0, "#F08C3A"),
    "ura": ("Ура!", 3.0, "#E86A9A"),
}
CONFETTI = [k.YELLOW, k.GREEN, "#4AA3DF", "#E86A9A", "#9C6ADE", "#F08C3A"]


# The cloud the animation plays in is filled with this white (tools/art/make_art.py draws it); the picture's
# ground is the same white, so nothing marks where the picture ends.
CLOUD_WHITE = "#FFFFFF"
# Shapes fade into the ground over this many shown pixels at each edge. The outer part is wholly white and as
# wide as the encoder's colour blocks (16 pixels), so that no tint of a nearby shape leaks into the picture's
# edge; a shape that moves across an edge melts into the cloud instead of being cut along a straight line.
FEATHER = 32
FEATHER_SOLID = 16


def background():
    return f'<rect width="{W}" height="{H}" fill="{CLOUD_WHITE}"/>'


def feathered_edges():
    """White bands over the edges, opaque at the very edge and clear towards the middle."""
    solid = FEATHER_SOLID / FEATHER
    fade = ((0, 1), (0.3, 0.55), (0.6, 0.18), (1, 0))  # along the fading part, eased towards clear
    stops = f'<stop offset="0" stop-color="{CLOUD_WHITE}"/>' + "".join(
        f'<stop offset="{k.fmt(solid + (1 - solid) * t)}" stop-color="{CLOUD_WHITE}" stop-opacity="{k.fmt(a)}"/>'
        for t, a in fade)
    sides = {"L": (0, 0, 1, 0), "R": (1, 0, 0, 0), "T": (0, 0, 0, 1), "B": (0, 1, 0, 0)}
    defs = "".join(f'<linearGradient id="feather{n}" x1="{a}" y1="{b}" x2="{c}" y2="{d}">{stops}</linearGradient>'
                   for n, (a, b, c, d) in sides.items())
    fy = FEATHER * STRETCH  # the frame is squeezed to the shown height, so its bands are drawn taller
    return (f'<defs>{defs}</defs>'
            f'<rect x="0" y="0" width="{FEATHER}" height="{H}" fill="url(#featherL)"/>'
            f'<rect x="{W - FEATHER}" y="0" width="{FEATHER}" height="{H}" fill="url(#featherR)"/>'
            f'<rect x="0" y="0" width="{W}" height="{k.fmt(fy)}" fill="url(#featherT)"/>'
            f'<rect x="0" y="{k.fmt(H - fy)}" width="{W}" height="{k.fmt(fy)}" fill="url(#featherB)"/>')


def word_layer(word, colour, t, y=115):
    """The word grows in with a small overshoot over 0.7 s, then breathes slowly (one swing every 1.5 s)."""
    grow = k.ease_out_back(t / 0.7)
    breathe = 1 + 0.04 * math.sin(2 * math.pi * max(0.0, t - 0.7) / 1.5)
    scale = max(0.05, grow * breathe)
    # Sized so that even at its largest swing the word stays clear of the faded edges.
    size = 68 if len(word) <= 4 else 56 if len(word) <= 6 else 44
    inner = k.outlined_text(0, 0, word, size, colour, width=6)
    return (f'<g transform="translate({W / 2} {y}) scale({k.fmt(scale)}) translate(0 {k.fmt(size * 0.35)})">'
            f'{inner}</g>')


def stars_burst(t, rng_seed):
    """Eight stars fly out from the middle and turn slowly."""
    rng = random.Random(rng_seed)
    out = []
    for i in range(8):
        a = 2 * math.pi * i / 8 + rng.uniform(-0.15, 0.15)
        dist = k.smooth(t / 1.2) * rng.uniform(95, 125)
        r = 10 + 7 * k.smooth(t / 1.0) + rng.uniform(0, 4)
        x = W / 2 + math.cos(a) * dist * 1.25
        y = SHOWN_H / 2 + math.sin(a) * dist * 0.7
        out.append(k.star(x, y, r, rotation_deg=40 * t + i * 20))
    return "".join(out)


def check_mark(t, cy=56):
    """A green ring and a tick drawn in one stroke above the word."""
    ring_len = 2 * math.pi * 34
    p = k.smooth(t / 0.8)
    tick = k.smooth((t - 0.6) / 0.6)
    return (f'<circle cx="{W / 2}" cy="{cy}" r="34" fill="#EAF7EA" stroke="{k.GREEN}" stroke-width="7" '
            f'stroke-dasharray="{k.fmt(ring_len)}" stroke-dashoffset="{k.fmt(ring_len * (1 - p))}" '
            f'transform="rotate(-90 {W / 2} {cy})"/>'
            f'<path d="M{W / 2 - 17},{cy} l12,13 l23,-26" fill="none" stroke="{k.GREEN}" stroke-width="9" '
            f'stroke-linecap="round" stroke-linejoin="round" pathLength="100" stroke-dasharray="100" '
            f'stroke-dashoffset="{k.fmt(100 * (1 - tick))}"/>')


def confetti(t, seed, count=34):
    """Paper bits fall from the top, each swinging and turning at its own slow pace."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        x0 = rng.uniform(0, W)
        y0 = rng.uniform(-SHOWN_H, -10)
        # Falling speeds are set for the shown height, so a bit crosses the stage in the same time as before.
        speed = rng.uniform(70, 110) / STRETCH
        sway = rng.uniform(6, 16)
        phase = rng.uniform(0, 2 * math.pi)
        spin = rng.uniform(60, 140) * rng.choice((-1, 1))
        colour = rng.choice(CONFETTI)
        w, h = rng.uniform(10, 15), rng.uniform(6, 8)
        y = y0 + speed * t * 1.6
        x = x0 + sway * math.sin(phase + 2 * math.pi * t / 1.6)
        if -20 < y < SHOWN_H + 20:
            out.append(f'<rect x="{k.fmt(-w / 2)}" y="{k.fmt(-h / 2)}" width="{k.fmt(w)}" height="{k.fmt(h)}" '
                       f'rx="1.5" fill="{colour}" transform="translate({k.fmt(x)} {k.fmt(y)}) '
                       f'rotate({k.fmt(spin * t + phase * 57)})"/>')
    return "".join(out)


def big_star_and_sparkles(t):
    """A large golden star grows behind the word; four small sparkles swell and fade once a second."""
    r = 76 * k.ease_out_back(t / 0.9)  # the points stay clear of the faded edges
    out = [k.star(W / 2, SHOWN_H / 2 + 6, r, rotation_deg=8 * math.sin(2 * math.pi * t / 2.0), fill="#FFE58A",
                  outline="#E9B92E")]
    for i, (x, y) in enumerate(((40, 33), (280, 38), (50, 167), (272, 163))):
        phase = (t * 1.0 + i * 0.25) % 1.0
        s = 4 + 10 * math.sin(math.pi * phase)
        out.append(f'<path d="M{x},{y - s} Q{x},{y} {x + s},{y} Q{x},{y} {x},{y + s} Q{x},{y} {x - s},{y} '
                   f'Q{x},{y} {x},{y - s} Z" fill="{k.YELLOW}" stroke="#C9971A" stroke-width="1"/>')
    return "".join(out)


def balloons(t, seed):
    """Five balloons rise from below the picture, swaying gently."""
    rng = random.Random(seed)
    out = []
    for i in range(5):
        x0 = 32 + i * 64 + rng.uniform(-10, 10)
        delay = rng.uniform(0, 0.6)
        speed = rng.uniform(80, 105) / STRETCH
        y = SHOWN_H + 40 - speed * max(0.0, t - delay)
        x = x0 + 8 * math.sin(2 * math.pi * (t / 2.2) + i)
        colour = CONFETTI[(i + 1) % len(CONFETTI)]
        out.append(f'<path d="M{k.fmt(x)},{k.fmt(y + 24)} q-6,14 2,30" fill="none" stroke="#6B7785" '
                   f'stroke-width="1.5"/>'
                   f'<ellipse cx="{k.fmt(x)}" cy="{k.fmt(y)}" rx="17" ry="21" fill="{colour}" stroke="{k.DARK_BLUE}" '
                   f'stroke-width="1.5" opacity="0.95"/>'
                   f'<ellipse cx="{k.fmt(x - 6)}" cy="{k.fmt(y - 8)}" rx="4" ry="6" fill="#FFFFFF" opacity="0.6"/>'
                   f'<path d="M{k.fmt(x - 3)},{k.fmt(y + 21)} h6 l-3,4 Z" fill="{colour}"/>')
    return "".join(out)


def frame(name, t):
    word, _, colour = WORDS[name]
    body = ""
    if name == "bravo":
        body += stars_burst(t, 11) + word_layer(word, colour, t)
    elif name == "gotovo":
        body += confetti(t, 12, 16) + check_mark(t) + word_layer(word, colour, t, y=140)
    elif name == "molodec":
        body += confetti(t, 13) + word_layer(word, colour, t)
    elif name == "otlichno":
        body += big_star_and_sparkles(t) + word_layer(word, colour, t)
    elif name == "ura":
        body += balloons(t, 15) + confetti(t, 16, 20) + word_layer(word, colour, t, y=100)
    return k.document(W, H, background() + f'<g transform="scale(1 {STRETCH})">{body}</g>' + feathered_edges())


def main():
    name, out_dir = sys.argv[1], sys.argv[2]
    seconds = WORDS[name][1]
    frames = [frame(name, i / FPS) for i in range(int(round(seconds * FPS)))]
    k.render_frames(frames, out_dir)


if __name__ == "__main__":
    main()
