#!/usr/bin/env python3
"""Draws the frames of one praise animation (320 x 240, 12 frames a second): the word grows in, with its own motif.

The program shows these frames squeezed to 320 x 200, so the motifs are laid out on a 320 x 200 stage and drawn
1.2 times taller into the frame; squeezed back, a circle is round again. Every shape stays inside the stage's
inner box (INNER pixels from each edge, clear of the faded edges): things appear and go by growing and
shrinking, never by crossing an edge, so nothing is cut or faded by the picture's end.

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
# Where shapes may be: this far inside every edge of the stage, past the faded band and a little more for the
# encoder's ringing round sharp outlines.
INNER = FEATHER + 4
LEFT, RIGHT, TOP, BOTTOM = INNER, W - INNER, INNER, SHOWN_H - INNER


def pop(t, start, life, grow=0.35, shrink=0.3):
    """A size factor: 0 before `start`, grows in with a small overshoot, holds, and shrinks away at the end."""
    if t < start or t > start + life:
        return 0.0
    g = k.ease_out_back((t - start) / grow)
    s = k.smooth((start + life - t) / shrink)
    return max(0.0, min(g, s if t > start + life - shrink else g))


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
    # Sized so that even at its largest swing the word stays inside the inner box.
    size = 68 if len(word) <= 4 else 56 if len(word) <= 6 else 44 if len(word) <= 7 else 39
    inner = k.outlined_text(0, 0, word, size, colour, width=6)
    return (f'<g transform="translate({W / 2} {y}) scale({k.fmt(scale)}) translate(0 {k.fmt(size * 0.35)})">'
            f'{inner}</g>')


def stars_burst(t, rng_seed):
    """Eight stars fly out from the middle to a ring round the word and turn slowly there."""
    rng = random.Random(rng_seed)
    out = []
    for i in range(8):
        a = 2 * math.pi * i / 8 + rng.uniform(-0.15, 0.15)
        r = 9 + 5 * k.smooth(t / 1.0) + rng.uniform(0, 2)
        # The ring's half axes leave the largest star inside the inner box.
        reach = k.smooth(t / 1.2) * rng.uniform(0.88, 1.0)
        x = W / 2 + math.cos(a) * reach * (W / 2 - INNER - 17)
        y = SHOWN_H / 2 + math.sin(a) * reach * (SHOWN_H / 2 - INNER - 17)
        out.append(k.star(x, y, r, rotation_deg=40 * t + i * 20))
    return "".join(out)


def check_mark(t, cy=TOP + 30):
    """A green ring and a tick drawn in one stroke above the word."""
    r = 26
    ring_len = 2 * math.pi * r
    p = k.smooth(t / 0.8)
    tick = k.smooth((t - 0.6) / 0.6)
    return (f'<circle cx="{W / 2}" cy="{cy}" r="{r}" fill="#EAF7EA" stroke="{k.GREEN}" stroke-width="6" '
            f'stroke-dasharray="{k.fmt(ring_len)}" stroke-dashoffset="{k.fmt(ring_len * (1 - p))}" '
            f'transform="rotate(-90 {W / 2} {cy})"/>'
            f'<path d="M{W / 2 - 13},{cy} l9,10 l18,-20" fill="none" stroke="{k.GREEN}" stroke-width="8" '
            f'stroke-linecap="round" stroke-linejoin="round" pathLength="100" stroke-dasharray="100" '
            f'stroke-dashoffset="{k.fmt(100 * (1 - tick))}"/>')


def confetti(t, seed, count=34):
    """Paper bits pop up in the upper part and fall a little way, each swinging and turning at its own slow pace,
    then shrink away before the lower edge."""
    rng = random.Random(seed)
    out = []
    half = 9  # half the longest diagonal of a bit: how far it may reach from its centre
    for _ in range(count):
        sway = rng.uniform(5, 12)
        x0 = rng.uniform(LEFT + half + sway, RIGHT - half - sway)
        y0 = rng.uniform(TOP + half, TOP + 40)
        start = rng.uniform(0.0, 2.0)
        speed = rng.uniform(28, 40)
        # A bit lives until it would reach the lower edge of the inner box, and at most until the end.
        life = min((BOTTOM - half - y0) / speed, 3.0 - start)
        phase = rng.uniform(0, 2 * math.pi)
        spin = rng.uniform(60, 140) * rng.choice((-1, 1))
        colour = rng.choice(CONFETTI)
        w, h = rng.uniform(10, 15), rng.uniform(6, 8)
        size = pop(t, start, life, grow=0.25, shrink=0.25)
        if size <= 0:
            continue
        y = y0 + speed * (t - start)
        x = x0 + sway * math.sin(phase + 2 * math.pi * t / 1.6)
        out.append(f'<rect x="{k.fmt(-w / 2)}" y="{k.fmt(-h / 2)}" width="{k.fmt(w)}" height="{k.fmt(h)}" '
                   f'rx="1.5" fill="{colour}" transform="translate({k.fmt(x)} {k.fmt(y)}) '
                   f'rotate({k.fmt(spin * t + phase * 57)}) scale({k.fmt(min(size, 1.0))})"/>')
    return "".join(out)


def big_star_and_sparkles(t):
    """A large golden star grows behind the word; four small sparkles swell and fade once a second."""
    # At its largest overshoot the star's points stay inside the inner box.
    r = 54 * k.ease_out_back(t / 0.9)
    out = [k.star(W / 2, SHOWN_H / 2 + 4, r, rotation_deg=8 * math.sin(2 * math.pi * t / 2.0), fill="#FFE58A",
                  outline="#E9B92E")]
    for i, (x, y) in enumerate(((LEFT + 16, TOP + 16), (RIGHT - 16, TOP + 18), (LEFT + 18, BOTTOM - 16),
                                (RIGHT - 18, BOTTOM - 16))):
        phase = (t * 1.0 + i * 0.25) % 1.0
        s = 4 + 10 * math.sin(math.pi * phase)
        out.append(f'<path d="M{x},{y - s} Q{x},{y} {x + s},{y} Q{x},{y} {x},{y + s} Q{x},{y} {x - s},{y} '
                   f'Q{x},{y} {x},{y - s} Z" fill="{k.YELLOW}" stroke="#C9971A" stroke-width="1"/>')
    return "".join(out)


def balloons(t, seed):
    """Five balloons pop up low in the picture one after another and rise gently, swaying, to its upper part."""
    rng = random.Random(seed)
    out = []
    sway, rx, ry, string = 6, 17, 21, 56  # the string hangs this far below the balloon's middle
    for i in range(5):
        pad = rx + sway + 8
        x0 = LEFT + pad + i * (RIGHT - LEFT - 2 * pad) / 4 + rng.uniform(-4, 4)
        delay = 0.1 + 0.25 * i + rng.uniform(0, 0.15)
        low, high = BOTTOM - string * 1.06 - 2, TOP + ry * 1.06 + 2
        rise = k.smooth((t - delay) / (3.0 - delay))
        y = low + (high - low) * rise * rng.uniform(0.8, 1.0)
        x = x0 + sway * math.sin(2 * math.pi * (t / 2.2) + i)
        size = pop(t, delay, 10.0)
        if size <= 0:
            continue
        colour = CONFETTI[(i + 1) % len(CONFETTI)]
        # Grown from the balloon's middle; at its overshoot it reaches a little further, still inside.
        grow = min(size, 1.06)
        out.append(f'<g transform="translate({k.fmt(x)} {k.fmt(y)}) scale({k.fmt(grow)})">'
                   f'<path d="M0,24 q-6,14 2,30" fill="none" stroke="#6B7785" stroke-width="1.5"/>'
                   f'<ellipse cx="0" cy="0" rx="{rx}" ry="{ry}" fill="{colour}" stroke="{k.DARK_BLUE}" '
                   f'stroke-width="1.5" opacity="0.95"/>'
                   f'<ellipse cx="-6" cy="-8" rx="4" ry="6" fill="#FFFFFF" opacity="0.6"/>'
                   f'<path d="M-3,21 h6 l-3,4 Z" fill="{colour}"/></g>')
    return "".join(out)


def frame(name, t):
    word, _, colour = WORDS[name]
    body = ""
    if name == "bravo":
        body += stars_burst(t, 11) + word_layer(word, colour, t, y=SHOWN_H / 2)
    elif name == "gotovo":
        body += confetti(t, 12, 16) + check_mark(t) + word_layer(word, colour, t, y=BOTTOM - 24)
    elif name == "molodec":
        body += confetti(t, 13) + word_layer(word, colour, t, y=SHOWN_H / 2)
    elif name == "otlichno":
        body += big_star_and_sparkles(t) + word_layer(word, colour, t, y=SHOWN_H / 2 + 4)
    elif name == "ura":
        body += balloons(t, 15) + confetti(t, 16, 20) + word_layer(word, colour, t, y=84)
    return k.document(W, H, background() + f'<g transform="scale(1 {STRETCH})">{body}</g>' + feathered_edges())


def main():
    name, out_dir = sys.argv[1], sys.argv[2]
    seconds = WORDS[name][1]
    frames = [frame(name, i / FPS) for i in range(int(round(seconds * FPS)))]
    k.render_frames(frames, out_dir)


if __name__ == "__main__":
    main()
