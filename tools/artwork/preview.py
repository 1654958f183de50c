#!/usr/bin/python3
"""Composes a screenshot-like preview of the editor from the generated PNGs.

Usage: /usr/bin/python3 tools/artwork/preview.py [resources-directory] [output.png] [off]

Draws the knobs, lit switches, a pressed reset label, readouts and meter bars
over the background at the places where the editor draws them, so alignment
can be checked by eye. Pass "off" as third argument for the disabled look.
"""

import os
import sys

from PIL import Image

import generate as art


def load(directory, name):
    return Image.open(os.path.join(directory, name + ".png")).convert("RGBA")


def glyph(window, strip, x, y, c):
    h = strip.height // 12
    w = strip.width
    if c.isdigit():
        src = (0, int(c) * h, w, int(c) * h + h)
    elif c == "-":
        src = (2, 10 * h, 12, 11 * h)
    elif c == ".":
        src = (3, 11 * h, 9, 12 * h)
    else:
        return
    window.alpha_composite(strip.crop(src), dest=(x, y))


def readout(window, strip, x, y, as_integer, cells, value, with_sign):
    if value <= -99.9:
        return
    s = ("%d" % int(abs(value))) if as_integer else ("%.1f" % abs(value))
    s = s[:cells]
    cx = x + 12 * (cells - len(s))
    if with_sign:
        if value < 0:
            glyph(window, strip, x, y, "-")
        cx += 10
    for c in s:
        glyph(window, strip, cx, y, c)
        cx += 6 if c == "." else 12


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/tarnwick-preview.png"
    enabled = not (len(sys.argv) > 3 and sys.argv[3] == "off")

    window = load(res, "backgroundOnImage" if enabled else "backgroundOffImage")
    if enabled:
        for name, _caption, x, y in art.MODE_SWITCHES[::2]:
            window.alpha_composite(load(res, name), dest=(x, y))
        window.alpha_composite(load(res, "holdResetPressedImage"), dest=art.RESET_LABELS[1])

        strip = load(res, "digitStrip")
        values = [20000, 1234, 70, 100, -50.0, 0.5, 12.3, 10.0, 999.9, -12.3, -3.5, 6.2, 0.0, 12.5, 100]
        formats = [True, True, True, True, False, False, False, False, True, False, False, False, False, False, True]
        for (x, y, cells, sign, _unit), v, as_int in zip(art.READOUTS, values, formats):
            readout(window, strip, x, y, as_int, cells, v, sign)

        level = load(res, "levelMeterImage")
        gr = load(res, "gainReductionMeterImage")
        heights = [178, 165, 133, 101]
        bars = [art.LEVEL_BARS_X[0][0], art.LEVEL_BARS_X[0][1], art.LEVEL_BARS_X[1][0], art.LEVEL_BARS_X[1][1]]
        for x, h in zip(bars, heights):
            window.alpha_composite(level.crop((0, level.height - h, level.width, level.height)),
                                   dest=(x, art.LEVEL_BAR_BOTTOM - h))
        window.alpha_composite(gr.crop((0, 0, gr.width, 59)), dest=(art.GR_BAR_X, art.GR_BAR_TOP))

    frames = load(res, "knobFrameStrip")
    fh = frames.height // 3
    pointer = load(res, "pointerOnImage" if enabled else "pointerOffImage")
    for i, (_caption, x, y, _ends) in enumerate(art.KNOBS):
        pos = (i % 5) / 4.0
        angle = pos * 270 - 135
        k = int(angle)
        r = k % 3 if k >= 0 else -((-k) % 3)
        row = {0: 0, 1: 1}.get(r, 2)
        window.alpha_composite(frames.crop((0, row * fh, frames.width, row * fh + fh)), dest=(x + 2, y + 2))
        rotated = pointer.rotate(-angle, resample=Image.BICUBIC, center=(33, 33))
        window.alpha_composite(rotated, dest=(x, y))

    window.alpha_composite(load(res, "logoImage"), dest=art.LOGO_POSITION)
    bx, by, bw, bh = art.BADGE
    from PIL import ImageDraw
    d = ImageDraw.Draw(window)
    d.ellipse([bx, by, bx + bw - 1, by + bh - 1], fill=(255, 0, 0, 255))
    d.rectangle([bx + 10, by + 4, bx + 13, by + 13], fill=(255, 255, 255, 255))
    d.rectangle([bx + 10, by + 17, bx + 13, by + 20], fill=(255, 255, 255, 255))
    window.convert("RGB").save(out)
    print("wrote", out)


if __name__ == "__main__":
    main()
