#!/usr/bin/python3
"""Draws Tarnwick's editor artwork and writes the 14 PNGs into resources/.

Usage: /usr/bin/python3 tools/artwork/generate.py [output-directory]

Everything is drawn at SS times the final size and box-filtered down, so edges
and captions come out anti-aliased. The output depends only on this script,
Pillow and the two font files below: running it twice gives the same bytes.
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_CONDENSED = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
FONT_LOGO = "/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf"

WIDTH, HEIGHT = 960, 512

# ---------------------------------------------------------------------------
# Where the editor draws things (window pixels). The editor code uses the same
# numbers; the artwork has to line up with them exactly.
# ---------------------------------------------------------------------------

ENABLE_SWITCH = (43, 16, 40, 40)
LOGO_POSITION = (630, 6)
LOGO_SIZE = (308, 42)
BADGE = (930, 6, 24, 24)

# caption, knob top-left (66 x 66 bounds), end labels (left, right) or None
KNOBS = [
    ("HPF", 48, 151, None),
    ("LPF", 148, 151, None),
    ("CH LINK", 48, 328, None),
    ("PEAK/RMS", 148, 328, ("P", "R")),
    ("THRESHOLD", 289, 151, None),
    ("RATIO", 389, 151, None),
    ("KNEE", 489, 151, None),
    ("ATTACK", 289, 328, None),
    ("RELEASE", 389, 328, None),
    ("INPUT", 649, 358, None),
    ("OUTPUT", 748, 358, None),
    ("DRY/WET", 847, 358, ("D", "W")),
]
KNOB_SIZE = 66
KNOB_PIVOT = 33
FRAME_SIZE = 62

# readout top-left, character cells, sign column, unit
READOUTS = [
    (51, 229, 5, False, "Hz"),
    (150, 229, 5, False, "Hz"),
    (63, 405, 3, False, "%"),
    (162, 405, 3, False, "%"),
    (298, 229, 4, True, "dB"),
    (405, 229, 4, False, None),
    (507, 229, 4, False, "dB"),
    (290, 405, 5, False, "ms"),
    (385, 405, 5, False, "ms"),
    (655, 280, 4, True, "dB"),
    (755, 280, 4, True, "dB"),
    (860, 280, 4, False, "dB"),
    (655, 435, 4, True, "dB"),
    (755, 435, 4, True, "dB"),
    (852, 435, 3, True, "%"),
]
CELL_W, GLYPH_H, SIGN_W = 12, 22, 10

MODE_SWITCHES = [
    ("sideChainLitImage", "SIDECHAIN", 500, 304),
    ("msLitImage", "M / S", 500, 346),
    ("autoReleaseLitImage", "AUTO RELEASE", 500, 388),
    ("limitLitImage", "LIMIT", 500, 431),
]
MODE_SIZE = (98, 39)

RESET_LABELS = [(645, 306), (744, 306), (842, 306)]
RESET_SIZE = (56, 17)

BAR_W, BAR_H = 18, 178
LEVEL_BARS_X = [(645, 701), (745, 800)]   # input pair, output pair
LEVEL_BAR_BOTTOM = 269                     # bars grow upwards from here
GR_BAR_X, GR_BAR_TOP = 871, 93             # grows downwards from here
LEVEL_RED_ROWS, LEVEL_YELLOW_ROWS = 24, 33  # rows 0-23 red, 24-56 yellow, rest green

LEVEL_SCALE = ["+3", "0", "-3", "-6", "-9", "-12", "-18", "-24", "-36", "-48", "INF"]
GR_SCALE = [str(3 * k) for k in range(1, 12)]


def level_meter_height(step):
    if step <= 0:
        return 5
    if step > 10:
        return 178
    return 16 * step + 5


def gain_reduction_meter_height(step):
    if step <= 0:
        return 0
    return 16 * step - 5 if step <= 10 else 185


def gain_reduction_bar_end(step):
    """First row under the gain-reduction bar. The top step asks for more rows than
    the image has; the editor's drawImage clips the source, so the whole bar shows."""
    return GR_BAR_TOP + min(gain_reduction_meter_height(step), BAR_H)


# ---------------------------------------------------------------------------
# Palette
# ---------------------------------------------------------------------------

PANEL = (47, 49, 53)
TEXT = (222, 224, 228)
TEXT_DIM = (160, 164, 170)
ARC_GREY = (128, 132, 139)
ORANGE_TOP = (255, 178, 74)
ORANGE_BOTTOM = (244, 134, 28)
ORANGE_DIM_TOP = (70, 50, 32)
ORANGE_DIM_BOTTOM = (52, 37, 24)
LED_ORANGE = (255, 150, 40)
INK = (34, 16, 4)

LEVEL_RED = (255, 58, 46)
LEVEL_YELLOW = (255, 206, 48)
LEVEL_GREEN = (58, 220, 94)
GR_YELLOW = (255, 196, 40)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


# ---------------------------------------------------------------------------
# Supersampled drawing
# ---------------------------------------------------------------------------

class Canvas:
    """An RGBA surface drawn at SS times its final size; coordinates are final pixels."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), fill)

    def result(self):
        return self.img.reduce(SS)


class Region:
    """A local window of the canvas, so masks and blurs stay small."""

    def __init__(self, x0, y0, x1, y1, margin=0):
        self.x0 = int(math.floor(x0 - margin))
        self.y0 = int(math.floor(y0 - margin))
        self.x1 = int(math.ceil(x1 + margin))
        self.y1 = int(math.ceil(y1 + margin))
        self.size = ((self.x1 - self.x0) * SS, (self.y1 - self.y0) * SS)

    def mask(self):
        return Image.new("L", self.size, 0)

    def p(self, x, y):
        return ((x - self.x0) * SS, (y - self.y0) * SS)

    def box(self, x0, y0, x1, y1):
        """Box with exclusive end in final pixels, as PIL's inclusive box."""
        return [round((x0 - self.x0) * SS), round((y0 - self.y0) * SS),
                round((x1 - self.x0) * SS) - 1, round((y1 - self.y0) * SS) - 1]

    def circle(self, cx, cy, r):
        return self.box(cx - r, cy - r, cx + r, cy + r)

    def offset(self):
        return (self.x0 * SS, self.y0 * SS)


def vgrad(size, stops):
    """Vertical gradient image; stops are (t, rgba) with t from 0 (top) to 1."""
    w, h = size
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = (y + 0.5) / h
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            if t <= t1 or i == len(stops) - 2:
                u = 0.0 if t1 == t0 else min(1.0, max(0.0, (t - t0) / (t1 - t0)))
                px[0, y] = mix(c0, c1, u)
                break
    return col.resize((w, h), Image.NEAREST)


def composite(cv, region, mask, fill, blur=0.0, shift=(0, 0)):
    """Composites a colour or gradient through mask onto the canvas."""
    if blur > 0:
        mask = mask.filter(ImageFilter.GaussianBlur(blur * SS))
    if isinstance(fill, tuple):
        src = Image.new("RGBA", mask.size, rgba(fill) if len(fill) == 3 else fill)
    else:
        src = fill
    src = src.copy()
    src.putalpha(ImageChops.multiply(src.getchannel("A"), mask))
    ox, oy = region.offset()
    cv.img.alpha_composite(src, dest=(ox + round(shift[0] * SS), oy + round(shift[1] * SS)))


def font(path, size):
    return ImageFont.truetype(path, max(1, round(size * SS)))


def text_width(s, path, size, tracking=0.0):
    f = font(path, size)
    return (sum(f.getlength(c) for c in s) + tracking * SS * (len(s) - 1)) / SS if tracking else f.getlength(s) / SS


def draw_text(mask_draw, region, x, y, s, path, size, anchor="mm", tracking=0.0):
    """Text into a mask; with tracking the letters are placed one by one."""
    f = font(path, size)
    if not tracking:
        mask_draw.text(region.p(x, y), s, font=f, fill=255, anchor=anchor)
        return
    w = text_width(s, path, size, tracking)
    left = {"l": x, "m": x - w / 2, "r": x - w}[anchor[0]]
    px, py = region.p(left, y)
    for c in s:
        mask_draw.text((px, py), c, font=f, fill=255, anchor="l" + anchor[1])
        px += f.getlength(c) + tracking * SS


def text(cv, x, y, s, path, size, colour, anchor="mm", tracking=0.0, shadow=True, glow=None):
    w = text_width(s, path, size, tracking) + 4
    region = Region(x - w, y - size * 1.5, x + w, y + size * 1.5, margin=4)
    m = region.mask()
    draw_text(ImageDraw.Draw(m), region, x, y, s, path, size, anchor, tracking)
    if glow is not None:
        composite(cv, region, m, glow, blur=1.6)
    if shadow:
        composite(cv, region, m, (0, 0, 0, 170), shift=(0, 1), blur=0.5)
    composite(cv, region, m, colour)


def shape(cv, box, fill, radius=0.0, ellipse=False, blur=0.0, shift=(0, 0), margin=0.0):
    x0, y0, x1, y1 = box
    region = Region(x0, y0, x1, y1, margin=margin + blur * 3 + max(abs(shift[0]), abs(shift[1])) + 1)
    m = region.mask()
    d = ImageDraw.Draw(m)
    b = region.box(x0, y0, x1, y1)
    if ellipse:
        d.ellipse(b, fill=255)
    elif radius > 0:
        d.rounded_rectangle(b, radius=radius * SS, fill=255)
    else:
        d.rectangle(b, fill=255)
    if isinstance(fill, list):
        fill = vgrad(m.size, [(t + 0.0, rgba(c) if len(c) == 3 else c) for t, c in
                              _stops_in_region(fill, region, y0, y1)])
    composite(cv, region, m, fill, blur=blur, shift=shift)


def _stops_in_region(stops, region, y0, y1):
    """Maps gradient stops given over the shape's own height onto the region's height."""
    top, bottom = region.y0, region.y1
    span = bottom - top
    out = []
    for t, c in stops:
        y = y0 + t * (y1 - y0)
        out.append(((y - top) / span, c))
    first, last = out[0], out[-1]
    return [(0.0, first[1])] + out + [(1.0, last[1])]


def ring(cv, cx, cy, r, width, colour, start=None, end=None, blur=0.0):
    """A circle outline, or an arc from start to end degrees (0 = up, clockwise)."""
    region = Region(cx - r - width, cy - r - width, cx + r + width, cy + r + width, margin=blur * 3 + 2)
    m = region.mask()
    d = ImageDraw.Draw(m)
    b = region.circle(cx, cy, r + width / 2)
    if start is None:
        d.ellipse(b, outline=255, width=round(width * SS))
    else:
        d.arc(b, start - 90, end - 90, fill=255, width=round(width * SS))
        for a in (start, end):  # round caps
            ex = cx + r * math.sin(math.radians(a))
            ey = cy - r * math.cos(math.radians(a))
            d.ellipse(region.circle(ex, ey, width / 2), fill=255)
    composite(cv, region, m, colour, blur=blur)


def line(cv, x0, y0, x1, y1, width, colour, blur=0.0):
    region = Region(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1), margin=width + blur * 3 + 2)
    m = region.mask()
    d = ImageDraw.Draw(m)
    d.line([region.p(x0, y0), region.p(x1, y1)], fill=255, width=round(width * SS))
    for x, y in ((x0, y0), (x1, y1)):
        d.ellipse(region.circle(x, y, width / 2), fill=255)
    composite(cv, region, m, colour, blur=blur)


# ---------------------------------------------------------------------------
# Panel texture
# ---------------------------------------------------------------------------

def brushed_panel(w, h, base, seed, amount=7.0):
    rnd = random.Random(seed)
    streak = 24
    cw = w // streak + 3
    coarse = Image.frombytes("L", (cw, h), rnd.randbytes(cw * h))
    coarse = coarse.resize((cw * streak, h), Image.BICUBIC).crop((streak, 0, streak + w, h))
    fine = Image.frombytes("L", (w, h), rnd.randbytes(w * h))
    noise = Image.blend(coarse, fine, 0.3).filter(ImageFilter.GaussianBlur(0.4))
    channels = []
    for c in base:
        channels.append(noise.point(lambda v, c=c: max(0, min(255, int(round(c + (v - 128) * amount / 64))))))
    return Image.merge("RGB", channels)


def vignette(cv):
    """Darkens the window's edges a little, lighter towards the middle top."""
    small = Image.new("L", (48, 26), 0)
    px = small.load()
    for y in range(26):
        for x in range(48):
            dx = (x + 0.5) / 48 - 0.5
            dy = (y + 0.5) / 26 - 0.35
            d = math.sqrt(dx * dx * 1.2 + dy * dy * 1.6)
            px[x, y] = int(max(0, min(255, (d - 0.3) * 170)))
    m = small.resize(cv.img.size, Image.BICUBIC)
    region = Region(0, 0, cv.w, cv.h)
    composite(cv, region, m, (0, 0, 0, 110))


# ---------------------------------------------------------------------------
# Pieces shared by the backgrounds and the small images
# ---------------------------------------------------------------------------

def recessed_panel(cv, box, radius=8):
    x0, y0, x1, y1 = box
    shape(cv, (x0, y0 + 1, x1, y1 + 1), (255, 255, 255, 22), radius=radius)        # lower highlight lip
    shape(cv, box, (0, 0, 0, 140), radius=radius)
    shape(cv, (x0 + 1, y0 + 1, x1 - 1, y1 - 1),
          [(0.0, (34, 36, 39, 255)), (1.0, (28, 29, 32, 255))], radius=radius - 1)
    shape(cv, (x0 + 1, y0 + 1, x1 - 1, y0 + 6), (0, 0, 0, 60), radius=radius - 1, blur=1.5)


def caption_plate(cv, cx, cy, s, size=9.0, tracking=0.6):
    w = text_width(s, FONT_BOLD, size, tracking) + 14
    box = (cx - w / 2, cy - 8, cx + w / 2, cy + 8)
    shape(cv, (box[0], box[1] + 1, box[2], box[3] + 1), (255, 255, 255, 20), radius=3)
    shape(cv, box, [(0.0, (17, 18, 20)), (1.0, (24, 25, 28))], radius=3)
    text(cv, cx, cy + 0.5, s, FONT_BOLD, size, rgba(TEXT), tracking=tracking)


def knob_well(cv, x, y, ends=None):
    cx, cy = x + KNOB_PIVOT, y + KNOB_PIVOT
    shape(cv, (cx - 33, cy - 31, cx + 33, cy + 35), (0, 0, 0, 190), ellipse=True, blur=2.5)
    shape(cv, (cx - 31.5, cy - 31.5, cx + 31.5, cy + 31.5), (14, 15, 16), ellipse=True)
    # the travel arc and its end marks
    ring(cv, cx, cy, 38.5, 2.2, (0, 0, 0, 120), start=-135, end=135, blur=0.6)
    ring(cv, cx, cy, 38, 2.2, rgba(ARC_GREY), start=-135, end=135)
    for a in (-135, 0, 135):
        s, c = math.sin(math.radians(a)), math.cos(math.radians(a))
        if ends and a != 0:
            # the knob's two extremes are named instead of marked
            label = ends[0] if a < 0 else ends[1]
            text(cv, cx + 46 * s, cy - 46 * c, label, FONT_BOLD, 8.5, rgba(TEXT_DIM))
            continue
        r0, r1 = 41.5, 44.5
        line(cv, cx + r0 * s, cy - r0 * c, cx + r1 * s, cy - r1 * c, 1.3, rgba(ARC_GREY))


def readout_box(x, y, cells, sign):
    w = cells * CELL_W + (SIGN_W if sign else 0)
    return (x - 3, y - 1, x + w + 3, y + GLYPH_H + 1)


def readout_window(cv, x, y, cells, sign, unit, lit):
    x0, y0, x1, y1 = readout_box(x, y, cells, sign)
    shape(cv, (x0 - 1, y0 - 1, x1 + 1, y1 + 2), (255, 255, 255, 26), radius=3.5)
    shape(cv, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), (8, 8, 9), radius=3.5)
    if lit:
        shape(cv, (x0, y0, x1, y1), [(0.0, rgba(ORANGE_TOP)), (1.0, rgba(ORANGE_BOTTOM))], radius=2.5)
        shape(cv, (x0, y0, x1, y0 + 3), (255, 240, 200, 70), radius=2.5, blur=0.8)
    else:
        shape(cv, (x0, y0, x1, y1), [(0.0, rgba(ORANGE_DIM_TOP)), (1.0, rgba(ORANGE_DIM_BOTTOM))], radius=2.5)
    shape(cv, (x0, y0, x1, y0 + 2), (0, 0, 0, 70), radius=2.5, blur=0.7)
    if unit:
        text(cv, x1 + 5, (y0 + y1) / 2 + 0.5, unit, FONT_BOLD, 9.5, rgba(TEXT_DIM), anchor="lm")


def mode_face(caption, lit):
    """One mode switch face, 98 x 39, used unlit on the backgrounds and lit on its own."""
    w, h = MODE_SIZE
    cv = Canvas(w, h)
    shape(cv, (0, 0, w, h), (10, 10, 11), radius=5)
    if lit:
        face = [(0.0, (78, 70, 62)), (0.5, (58, 52, 46)), (1.0, (44, 40, 36))]
    else:
        face = [(0.0, (70, 73, 78)), (0.5, (52, 54, 58)), (1.0, (40, 41, 45))]
    shape(cv, (1, 1, w - 1, h - 1), [(t, rgba(c)) for t, c in face], radius=4)
    shape(cv, (1, 1, w - 1, 2.2), (255, 255, 255, 40), radius=1)
    # indicator lamp
    lx, ly = 13, h / 2
    shape(cv, (lx - 5, ly - 5, lx + 5, ly + 5), (6, 6, 7), ellipse=True)
    if lit:
        shape(cv, (lx - 7, ly - 7, lx + 7, ly + 7), rgba(LED_ORANGE, 200), ellipse=True, blur=2.0)
        shape(cv, (lx - 4, ly - 4, lx + 4, ly + 4), rgba(LED_ORANGE), ellipse=True)
        shape(cv, (lx - 2.2, ly - 3, lx + 1.2, ly - 0.5), (255, 236, 190, 220), ellipse=True, blur=0.4)
        colour = (255, 214, 160, 255)
        glow = (255, 140, 30, 130)
    else:
        shape(cv, (lx - 4, ly - 4, lx + 4, ly + 4), (58, 36, 22), ellipse=True)
        shape(cv, (lx - 2.2, ly - 3, lx + 1.2, ly - 0.5), (255, 255, 255, 40), ellipse=True, blur=0.4)
        colour = rgba(TEXT)
        glow = None
    face_font = FONT_BOLD if text_width(caption, FONT_BOLD, 9.0, 0.4) < 64 else FONT_CONDENSED
    text(cv, 58, h / 2 + 0.5, caption, face_font, 9.0, colour, tracking=0.4, glow=glow)
    return cv.result()


def reset_label(lit):
    w, h = RESET_SIZE
    cv = Canvas(w, h)
    shape(cv, (0, 0, w, h), (9, 9, 10), radius=3.5)
    if lit:
        shape(cv, (1, 1, w - 1, h - 1), [(0.0, (92, 62, 30)), (1.0, (64, 42, 20))], radius=2.5)
        colour, glow = (255, 206, 140, 255), (255, 140, 30, 150)
    else:
        shape(cv, (1, 1, w - 1, h - 1), [(0.0, (58, 60, 64)), (1.0, (38, 39, 42))], radius=2.5)
        colour, glow = rgba(TEXT_DIM), None
    shape(cv, (1, 1, w - 1, 2), (255, 255, 255, 36), radius=1)
    text(cv, w / 2, h / 2 + 0.5, "RESET", FONT_BOLD, 7.6, colour, tracking=0.9, glow=glow)
    return cv.result()


def power_switch(cv, lit):
    x, y, w, h = ENABLE_SWITCH
    cx, cy = x + w / 2, y + h / 2
    shape(cv, (cx - 21, cy - 20, cx + 21, cy + 22), (0, 0, 0, 170), ellipse=True, blur=2.0)
    shape(cv, (cx - 20, cy - 20, cx + 20, cy + 20), [(0.0, (20, 21, 23)), (1.0, (70, 72, 76))], ellipse=True)
    shape(cv, (cx - 18, cy - 18, cx + 18, cy + 18), (8, 8, 9), ellipse=True)
    if lit:
        ring(cv, cx, cy, 16.3, 1.6, rgba(LED_ORANGE, 230), blur=1.2)
        ring(cv, cx, cy, 16.3, 1.2, rgba(LED_ORANGE))
    shape(cv, (cx - 15, cy - 15, cx + 15, cy + 15),
          [(0.0, (76, 79, 84)), (0.55, (46, 48, 52)), (1.0, (30, 31, 34))], ellipse=True)
    shape(cv, (cx - 11, cy - 14, cx + 11, cy - 3), (255, 255, 255, 26), ellipse=True, blur=1.5)
    icon = (255, 160, 56, 255) if lit else (24, 25, 27, 255)
    if lit:
        ring(cv, cx, cy, 7.2, 2.4, (255, 130, 20, 190), start=35, end=325, blur=1.6)
        line(cv, cx, cy - 10.5, cx, cy - 3, 2.4, (255, 130, 20, 190), blur=1.6)
    else:
        ring(cv, cx, cy + 0.8, 7.2, 2.4, (255, 255, 255, 30), start=35, end=325)
        line(cv, cx, cy - 9.7, cx, cy - 2.2, 2.4, (255, 255, 255, 30))
    ring(cv, cx, cy, 7.2, 2.4, icon, start=35, end=325)
    line(cv, cx, cy - 10.5, cx, cy - 3, 2.4, icon)


def meter_window(cv, box):
    x0, y0, x1, y1 = box
    shape(cv, (x0 - 1, y0 - 1, x1 + 1, y1 + 2), (255, 255, 255, 24), radius=5)
    shape(cv, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), (6, 6, 7), radius=5)
    shape(cv, (x0, y0, x1, y1), [(0.0, (13, 14, 15)), (1.0, (19, 20, 22))], radius=4)
    shape(cv, (x0, y0, x1, y0 + 4), (0, 0, 0, 90), radius=4, blur=1.0)


def level_band_colour(row):
    if row < LEVEL_RED_ROWS:
        return LEVEL_RED
    if row < LEVEL_RED_ROWS + LEVEL_YELLOW_ROWS:
        return LEVEL_YELLOW
    return LEVEL_GREEN


def bar_slot(cv, x, top, colour_for_row):
    """The unlit bar: the bar's own colours, dark, under where the bar is drawn."""
    shape(cv, (x - 1, top - 1, x + BAR_W + 1, top + BAR_H + 1), (0, 0, 0), radius=1)
    slot = Image.new("RGBA", (BAR_W * SS, BAR_H * SS))
    d = ImageDraw.Draw(slot)
    for row in range(BAR_H):
        c = mix((10, 10, 11), colour_for_row(row), 0.16)
        if row % 4 == 3:
            c = mix(c, (0, 0, 0), 0.5)
        d.rectangle([0, row * SS, BAR_W * SS - 1, row * SS + SS - 1], fill=rgba(c))
    cv.img.alpha_composite(slot, dest=(x * SS, top * SS))


def scale_mark(cv, cx, y, label, ticks):
    text(cv, cx, y + 0.5, label, FONT_CONDENSED, 8.0, rgba(TEXT_DIM), shadow=False)
    for x0, x1 in ticks:
        line(cv, x0, y, x1, y, 1.0, (150, 154, 160, 200))


def level_meter(cv, left_x, right_x):
    win = (left_x - 8, 78, right_x + BAR_W + 8, 276)
    meter_window(cv, win)
    top = LEVEL_BAR_BOTTOM - BAR_H
    for x in (left_x, right_x):
        bar_slot(cv, x, top, level_band_colour)
    cx = (left_x + BAR_W + right_x) / 2
    for k, label in enumerate(LEVEL_SCALE):
        step = 11 - k
        y = LEVEL_BAR_BOTTOM - level_meter_height(step)
        y = max(y, top + 1)
        scale_mark(cv, cx, y, label, [(left_x + BAR_W + 2.5, left_x + BAR_W + 5.5),
                                      (right_x - 5.5, right_x - 2.5)])


def gain_reduction_meter(cv):
    x = GR_BAR_X
    win = (x - 35, 78, x + BAR_W + 35, 276)
    meter_window(cv, win)
    bar_slot(cv, x, GR_BAR_TOP, lambda row: GR_YELLOW)
    text(cv, x + BAR_W / 2, 85.5, "GR", FONT_BOLD, 8.0, rgba(TEXT), tracking=1.0, shadow=False)
    for k, label in enumerate(GR_SCALE):
        step = k + 1
        y = gain_reduction_bar_end(step)
        scale_mark(cv, x - 16, y, label, [(x - 6, x - 2.5)])
        line(cv, x + BAR_W + 2.5, y, x + BAR_W + 6, y, 1.0, (150, 154, 160, 200))


# ---------------------------------------------------------------------------
# The images
# ---------------------------------------------------------------------------

def background(lit):
    panel = brushed_panel(WIDTH, HEIGHT, PANEL, seed=1977)
    cv = Canvas(WIDTH, HEIGHT)
    cv.img = panel.convert("RGBA").resize(cv.img.size, Image.NEAREST)
    vignette(cv)

    # header band
    shape(cv, (0, 0, WIDTH, 66), [(0.0, (14, 15, 16, 230)), (1.0, (24, 25, 27, 220))])
    shape(cv, (0, 66, WIDTH, 67), (0, 0, 0, 200))
    shape(cv, (0, 67, WIDTH, 68), (255, 255, 255, 26))
    shape(cv, (0, 67, WIDTH, 74), (0, 0, 0, 70), blur=2.0)

    # logo area: a soft dark pool behind the lettering
    shape(cv, (700, 8, 936, 50), (0, 0, 0, 90), radius=20, blur=8)

    # sections
    recessed_panel(cv, (24, 106, 240, 480))
    recessed_panel(cv, (262, 106, 618, 480))
    recessed_panel(cv, (626, 76, 936, 480))

    power_switch(cv, lit)

    for caption, x, y, ends in KNOBS:
        cx, cy = x + KNOB_PIVOT, y + KNOB_PIVOT
        knob_well(cv, x, y, ends)
        caption_plate(cv, cx, y - 20, caption)

    for x, y, cells, sign, unit in READOUTS:
        readout_window(cv, x, y, cells, sign, unit, lit)

    for _name, caption, x, y in MODE_SWITCHES:
        w, h = MODE_SIZE
        shape(cv, (x, y + 1, x + w, y + h + 1), (0, 0, 0, 170), radius=5, blur=1.5)
        face = mode_face(caption, False)
        big = face.resize((w * SS, h * SS), Image.NEAREST)
        cv.img.alpha_composite(big, dest=(x * SS, y * SS))

    for left_x, right_x in LEVEL_BARS_X:
        level_meter(cv, left_x, right_x)
    gain_reduction_meter(cv)

    for x, y in RESET_LABELS:
        w, h = RESET_SIZE
        label = reset_label(False).resize((w * SS, h * SS), Image.NEAREST)
        cv.img.alpha_composite(label, dest=(x * SS, y * SS))

    return cv.result().convert("RGB")


def knob_frame(k):
    """One 62 x 62 knob body; the three frames differ only in where the sheen falls."""
    cv = Canvas(FRAME_SIZE, FRAME_SIZE)
    c = FRAME_SIZE / 2
    # skirt with grip ridges
    shape(cv, (c - 30.5, c - 30.5, c + 30.5, c + 30.5), [(0.0, (58, 60, 64)), (1.0, (18, 19, 21))], ellipse=True)
    shape(cv, (c - 29.5, c - 29.5, c + 29.5, c + 29.5), [(0.0, (36, 38, 41)), (1.0, (16, 17, 19))], ellipse=True)
    region = Region(0, 0, FRAME_SIZE, FRAME_SIZE)
    ridges = region.mask()
    d = ImageDraw.Draw(ridges)
    teeth = 40
    for i in range(teeth):
        a0 = i * 360 / teeth + k * 1.5
        d.pieslice(region.circle(c, c, 29.3), a0, a0 + 360 / teeth / 2, fill=255)
    hole = region.mask()
    ImageDraw.Draw(hole).ellipse(region.circle(c, c, 25), fill=255)
    ridges = ImageChops.subtract(ridges, hole)
    composite(cv, region, ridges, (255, 255, 255, 22))
    # cap
    shape(cv, (c - 25, c - 24, c + 25, c + 26), (0, 0, 0, 150), ellipse=True, blur=1.2)
    shape(cv, (c - 24.5, c - 24.5, c + 24.5, c + 24.5), [(0.0, (92, 96, 102)), (1.0, (26, 27, 30))], ellipse=True)
    shape(cv, (c - 23.5, c - 23.5, c + 23.5, c + 23.5), [(0.0, (60, 63, 68)), (1.0, (30, 31, 35))], ellipse=True)
    # spun-metal sheen: two soft highlights, opposite each other
    sheen = region.mask()
    d = ImageDraw.Draw(sheen)
    offset = (-6, 0, 6)[k]
    strength = (70, 78, 64)[k]
    for a in range(0, 360, 2):
        rel = min(abs(((a - (225 + offset)) + 180) % 360 - 180), abs(((a - (45 + offset)) + 180) % 360 - 180))
        v = strength * math.exp(-(rel / 22.0) ** 2)
        if rel > 60:
            continue
        d.pieslice(region.circle(c, c, 23.5), a - 1.2, a + 1.2, fill=int(v))
    cap = region.mask()
    ImageDraw.Draw(cap).ellipse(region.circle(c, c, 23.5), fill=255)
    sheen = ImageChops.multiply(sheen.filter(ImageFilter.GaussianBlur(SS * 0.8)), cap)
    composite(cv, region, sheen, (255, 255, 255, 255))
    return cv.result()


def knob_frame_strip():
    strip = Image.new("RGBA", (FRAME_SIZE, FRAME_SIZE * 3), (0, 0, 0, 0))
    for k in range(3):
        strip.paste(knob_frame(k), (0, FRAME_SIZE * k))
    return strip


def pointer(lit):
    cv = Canvas(KNOB_SIZE, KNOB_SIZE)
    c = KNOB_PIVOT
    if lit:
        line(cv, c, c - 21, c, c - 9, 4.0, (255, 120, 10, 170), blur=1.6)
        line(cv, c, c - 21, c, c - 9, 2.8, (255, 168, 60, 255))
        line(cv, c, c - 20.5, c, c - 10, 1.0, (255, 226, 180, 200))
    else:
        line(cv, c, c - 21, c, c - 9, 2.8, (112, 115, 121, 255))
    return cv.result()


# seven segments in a 12 x 22 cell: ("h", y, x0, x1) or ("v", x, y0, y1) of each bar
SEGMENTS = {
    "a": ("h", 2.2, 2.6, 9.4),
    "g": ("h", 11.0, 2.6, 9.4),
    "d": ("h", 19.8, 2.6, 9.4),
    "f": ("v", 2.0, 2.8, 10.4),
    "b": ("v", 10.0, 2.8, 10.4),
    "e": ("v", 2.0, 11.6, 19.2),
    "c": ("v", 10.0, 11.6, 19.2),
}
DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]
SEGMENT_T = 2.1


def segment_polygon(region, kind, a, b0, b1, oy):
    t = SEGMENT_T / 2
    if kind == "h":
        y = a + oy
        pts = [(b0, y), (b0 + t, y - t), (b1 - t, y - t), (b1, y), (b1 - t, y + t), (b0 + t, y + t)]
    else:
        x = a
        pts = [(x, b0 + oy), (x + t, b0 + t + oy), (x + t, b1 - t + oy), (x, b1 + oy),
               (x - t, b1 - t + oy), (x - t, b0 + t + oy)]
    return [region.p(px, py) for px, py in pts]


def digit_strip():
    cv = Canvas(CELL_W, GLYPH_H * 12)
    region = Region(0, 0, CELL_W, GLYPH_H * 12)
    ink = region.mask()
    ghost = region.mask()
    di = ImageDraw.Draw(ink)
    dg = ImageDraw.Draw(ghost)
    for d, segs in enumerate(DIGIT_SEGMENTS):
        oy = d * GLYPH_H
        for name, (kind, a, b0, b1) in SEGMENTS.items():
            poly = segment_polygon(region, kind, a, b0, b1, oy)
            (di if name in segs else dg).polygon(poly, fill=255)
    # minus: the middle bar, kept inside columns 2 to 11
    _kind, a, b0, b1 = SEGMENTS["g"]
    di.polygon(segment_polygon(region, "h", a, 3.0, 10.0, 10 * GLYPH_H), fill=255)
    # decimal point, inside columns 3 to 8
    oy = 11 * GLYPH_H
    di.rounded_rectangle(region.box(4.6, oy + 18.3, 7.4, oy + 21.1), radius=0.5 * SS, fill=255)
    composite(cv, region, ghost, rgba(INK, 26))
    composite(cv, region, ink, rgba(INK, 235))
    return cv.result()


def logo():
    w, h = LOGO_SIZE
    cv = Canvas(w, h)
    right = 290
    name = "Tarnwick"
    size = 30
    f = font(FONT_LOGO, size)
    tw = f.getlength(name) / SS
    left = right - tw
    region = Region(0, 0, w, h)
    m = region.mask()
    ImageDraw.Draw(m).text(region.p(left, 27), name, font=f, fill=255, anchor="ls")
    composite(cv, region, m, (0, 0, 0, 200), blur=1.0, shift=(0, 1))
    grad = vgrad(m.size, [(0.0, (255, 255, 255, 255)), (0.55, (236, 238, 242, 255)), (1.0, (176, 180, 188, 255))])
    composite(cv, region, m, grad)
    # emblem: a compressor's transfer curve in an orange tile
    ex1 = left - 9
    ex0 = ex1 - 29
    ey0, ey1 = 4, 33
    shape(cv, (ex0, ey0 + 1, ex1, ey1 + 1), (0, 0, 0, 160), radius=6, blur=1.0)
    shape(cv, (ex0, ey0, ex1, ey1), [(0.0, rgba(ORANGE_TOP)), (1.0, (226, 108, 16, 255))], radius=6)
    shape(cv, (ex0 + 1, ey0 + 1, ex1 - 1, ey0 + 8), (255, 255, 255, 60), radius=5, blur=1.0)
    knee = (ex0 + 15, ey0 + 12)
    line(cv, ex0 + 6, ey1 - 6, knee[0], knee[1], 2.6, rgba(INK, 235))
    line(cv, knee[0], knee[1], ex1 - 6, ey0 + 7, 2.6, rgba(INK, 235))
    # maker's name under the lettering
    text(cv, right, 36, "QUORVEL-AUDIO", FONT_BOLD, 7.0, rgba(TEXT_DIM), anchor="rm", tracking=1.9, shadow=False)
    return cv.result()


def level_meter_image():
    img = Image.new("P", (BAR_W, BAR_H), 0)
    palette = list(LEVEL_RED) + list(LEVEL_YELLOW) + list(LEVEL_GREEN)
    img.putpalette(palette + [0] * (48 - len(palette)))
    d = ImageDraw.Draw(img)
    for row in range(BAR_H):
        index = 0 if row < LEVEL_RED_ROWS else (1 if row < LEVEL_RED_ROWS + LEVEL_YELLOW_ROWS else 2)
        d.line([(0, row), (BAR_W - 1, row)], fill=index)
    return img


def gain_reduction_meter_image():
    img = Image.new("P", (BAR_W, BAR_H), 0)
    img.putpalette(list(GR_YELLOW) + [0] * 45)
    return img


def save(img, directory, name):
    path = os.path.join(directory, name + ".png")
    if img.mode == "P":
        img.save(path, format="PNG", bits=4, optimize=False)
    else:
        img.save(path, format="PNG", optimize=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    out = os.path.abspath(out)
    images = {
        "backgroundOnImage": background(True),
        "backgroundOffImage": background(False),
        "holdResetPressedImage": reset_label(True),
        "digitStrip": digit_strip(),
        "levelMeterImage": level_meter_image(),
        "gainReductionMeterImage": gain_reduction_meter_image(),
        "knobFrameStrip": knob_frame_strip(),
        "pointerOnImage": pointer(True),
        "pointerOffImage": pointer(False),
        "logoImage": logo(),
    }
    for name, caption, _x, _y in MODE_SWITCHES:
        images[name] = mode_face(caption, True)
    for name, img in sorted(images.items()):
        save(img, out, name)
        print("wrote", os.path.join(out, name + ".png"), img.size, img.mode)


if __name__ == "__main__":
    main()
