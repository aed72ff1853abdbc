#!/usr/bin/env python3
"""Checks a screenshot of the demo game at chosen pixels, as the Linux demo
test does, and, given a second screenshot of the same frame, that both agree
there.

    demo-pixels.py SHOT.png [REFERENCE.png]

Reads 8-bit RGB or RGBA PNGs (what the engine writes) with the standard
library alone. Exit code 0 when every pixel matches.
"""
import struct
import sys
import zlib

# name, x, y, expected colour, tolerance per channel: the still parts of the
# scene (sky, ground, door, the window pane seen through its mask) and the
# colour bars of the video inside the board's movie.
SAMPLES = [
    ("sky", 20, 20, (0x4A, 0x78, 0xC8), 6),
    ("ground", 20, 700, (0x3C, 0x8A, 0x3C), 6),
    ("door", 510, 480, (0x6B, 0x3A, 0x1E), 6),
    ("window pane through the mask", 450, 380, (0xFF, 0xF3, 0xB0), 6),
    ("yellow bar", 855, 360, (0xBF, 0xBF, 0x00), 45),
    ("blue bar", 950, 360, (0x00, 0x00, 0xBF), 45),
]
# Two renderers of the same frame may differ by rounding only.
SAME_FRAME_TOLERANCE = 8


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Returns (width, height, rows of (r, g, b) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA PNGs without interlacing")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, upper_left))[kind]
            line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows, channels


def pixel(picture, x, y):
    _, _, rows, channels = picture
    return tuple(rows[y][x * channels:x * channels + 3])


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main():
    shot = read_png(sys.argv[1])
    reference = read_png(sys.argv[2]) if len(sys.argv) > 2 else None
    ok = shot[0] == 1024
    if not ok:
        print(f"demo-pixels: the picture is {shot[0]}x{shot[1]}, not 1024 wide")
    for name, x, y, colour, tolerance in SAMPLES:
        got = pixel(shot, x, y)
        verdict = close(got, colour, tolerance)
        line = f"demo-pixels: {name} ({x},{y}) {got}"
        if reference is not None:
            theirs = pixel(reference, x, y)
            same = close(got, theirs, SAME_FRAME_TOLERANCE)
            line += f", Linux {theirs}{'' if same else ' DIFFERS'}"
            verdict = verdict and same
        print(line + ("" if verdict else f" (expected {colour})"))
        ok = ok and verdict
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
