#!/usr/bin/env python3
"""Writes the picture-decoding test fixtures into the directory given as the argument.

PNG files are encoded here, chunk by chunk, so that every colour type, bit depth, transparency and
interlace variant is exactly the one named; next to each NAME.png goes NAME.bgra, the pixels the file
stands for as 4 bytes blue, green, red, alpha, row after row, worked out from the PNG rules independently
of any decoder. The sources of the JPEG fixtures go out as NAME.ppm / NAME.pgm for ImageMagick.
Everything is a pure function of the code below, so regenerating gives the same bytes.
"""
import struct
import sys
import zlib
from pathlib import Path

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out = bytearray()
    per_byte = 8 // depth
    for i in range(0, len(samples), per_byte):
        byte = 0
        group = samples[i:i + per_byte]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def encode(width, height, colour_type, depth, pixel, palette=None, trns=None, bkgd=None, interlace=False):
    """pixel(x, y) gives the tuple of samples of one pixel in the file's own colour type and depth."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        ys = list(range(y0, height, dy))
        if not xs or not ys:
            continue
        for row, y in enumerate(ys):
            samples = [s for x in xs for s in pixel(x, y)]
            # Cycle through filter types None and Sub so that unfiltering is exercised too.
            data = pack_row(samples, depth)
            if row % 2 == 1:
                bpp = max(1, CHANNELS[colour_type] * depth // 8)
                data = bytes((data[i] - (data[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(data)))
                raw.append(1)
            else:
                raw.append(0)
            raw += data
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0))
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    if bkgd is not None:
        out += chunk(b"bKGD", bkgd)
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def to8(sample, depth):
    if depth == 16:
        return sample >> 8          # what stripping to 8 bits keeps
    return sample * 255 // ((1 << depth) - 1)


def expected(width, height, colour_type, depth, pixel, palette=None, trns_samples=None, trns_alphas=None):
    """The BGRA bytes a PNG decoder must produce (transparency chunks give alpha)."""
    out = bytearray()
    for y in range(height):
        for x in range(width):
            p = pixel(x, y)
            if colour_type == 3:
                r, g, b = palette[p[0]]
                a = trns_alphas[p[0]] if trns_alphas and p[0] < len(trns_alphas) else 255
            elif colour_type in (0, 4):
                r = g = b = to8(p[0], depth)
                a = to8(p[1], depth) if colour_type == 4 else (0 if trns_samples == p else 255)
            else:
                r, g, b = (to8(s, depth) for s in p[:3])
                a = to8(p[3], depth) if colour_type == 6 else (0 if trns_samples == p else 255)
            out += bytes((b, g, r, a))
    return bytes(out)


def fixtures():
    w, h = 13, 7
    palette = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (250, 250, 40), (20, 20, 20)]
    alphas = [0, 128, 200]
    idx = lambda x, y: ((x + 2 * y) % 5,)
    grey = lambda depth: (lambda x, y: (((x * 3 + y * 5) % (1 << depth)),))
    wide = lambda x, y, k: (x * 4099 + y * 16411 + k * 7919) % 65536
    rgb8 = lambda x, y: ((x * 19) % 256, (y * 37) % 256, (x * y * 11) % 256)
    rgba16 = lambda x, y: (wide(x, y, 0), wide(x, y, 1), wide(x, y, 2), wide(x, y, 3))
    ga16 = lambda x, y: (wide(x, y, 0), wide(x, y, 3))
    rgb16 = lambda x, y: (wide(x, y, 0), wide(x, y, 1), wide(x, y, 2))
    trns_grey = (4 * 3 % 256,)           # the grey of pixel (4, 0) and of a few others
    trns_rgb = rgb8(2, 3)

    yield "palette4_trns", w, h, 3, 4, idx, dict(palette=palette, trns=bytes(alphas)), dict(palette=palette, trns_alphas=alphas)
    yield "palette8", w, h, 3, 8, idx, dict(palette=palette), dict(palette=palette)
    yield "grey1", w, h, 0, 1, grey(1), {}, {}
    yield "grey2", w, h, 0, 2, grey(2), {}, {}
    yield "grey4", w, h, 0, 4, grey(4), {}, {}
    yield "grey8", w, h, 0, 8, lambda x, y: ((x * 3 + y * 29) % 256,), {}, {}
    yield ("grey8_trns", w, h, 0, 8, lambda x, y: ((x * 3) % 256,), dict(trns=struct.pack(">H", trns_grey[0])),
           dict(trns_samples=trns_grey))
    yield "greyalpha16", w, h, 4, 16, ga16, {}, {}
    yield "rgb8_trns", w, h, 2, 8, rgb8, dict(trns=struct.pack(">HHH", *trns_rgb)), dict(trns_samples=trns_rgb)
    yield "rgb16", w, h, 2, 16, rgb16, {}, {}
    yield "rgba16", w, h, 6, 16, rgba16, {}, {}
    yield "rgb8_adam7", 13, 11, 2, 8, rgb8, dict(interlace=True), {}
    yield "rgba16_adam7", 13, 11, 6, 16, rgba16, dict(interlace=True), {}
    yield "palette4_adam7", 13, 11, 3, 4, idx, dict(palette=palette, trns=bytes(alphas), interlace=True), dict(palette=palette, trns_alphas=alphas)


def jpeg_sources(out):
    # A solid colour, a pattern whose every pixel differs, and a grey ramp.
    w, h = 16, 16
    (out / "jpeg_solid.ppm").write_bytes(b"P6 %d %d 255\n" % (w, h) + bytes((10, 20, 30)) * (w * h))
    w, h = 37, 25
    pattern = bytearray()
    for y in range(h):
        for x in range(w):
            pattern += bytes((x * 6, y * 9, 128 + (x - y) * 2))
    (out / "jpeg_pattern.ppm").write_bytes(b"P6 %d %d 255\n" % (w, h) + bytes(pattern))
    w, h = 20, 12
    ramp = bytes((x * 12 + y * 2) % 256 for y in range(h) for x in range(w))
    (out / "jpeg_grey.pgm").write_bytes(b"P5 %d %d 255\n" % (w, h) + ramp)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, w, h, colour_type, depth, pixel, file_args, expect_args in fixtures():
        (out / f"{name}.png").write_bytes(encode(w, h, colour_type, depth, pixel, **file_args))
        (out / f"{name}.bgra").write_bytes(expected(w, h, colour_type, depth, pixel, **expect_args))
    # Composited over its background colour: opaque everywhere, the colour where the picture is clear.
    solid = lambda x, y: (200, 100, 50, 255 if x < 4 else 0)
    (out / "rgba8_bkgd.png").write_bytes(encode(8, 4, 6, 8, solid, bkgd=struct.pack(">HHH", 0, 0, 255)))
    jpeg_sources(out)


if __name__ == "__main__":
    main()
