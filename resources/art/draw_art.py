#!/usr/bin/env python3
"""Draws Tandrel's icons and program-folder pictures: the tray and view icons, the page
button states, the tray bitmap strip, the product picture and the background. Run it from
anywhere; it writes into resources/ (icons into resources/icons/). Needs only the standard
library."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)


class Canvas:
    """RGBA pixels with a few anti-aliased shapes (4x4 supersampling per pixel)."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, colour, cover):
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        r, g, b, a = colour
        a = a * cover / 255.0
        p = self.px[y * self.w + x]
        out_a = a + p[3] / 255.0 * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = int(round((c * a + p[i] * p[3] / 255.0 * (1 - a)) / out_a))
        p[3] = int(round(out_a * 255))

    def shape(self, inside, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                n = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                self.blend(x, y, colour, n / 16.0)

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1))

    def round_rect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, colour, (x0, y0, x1, y1))

    def circle(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour, start=0, end=360):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return abs(d - r) <= width / 2 and start <= angle <= end
        self.shape(inside, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def line(self, xa, ya, xb, yb, width, colour):
        def inside(x, y):
            dx, dy = xb - xa, yb - ya
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / float(dx * dx + dy * dy)))
            return math.hypot(x - (xa + t * dx), y - (ya + t * dy)) <= width / 2
        pad = width
        self.shape(inside, colour, (min(xa, xb) - pad, min(ya, yb) - pad, max(xa, xb) + pad, max(ya, yb) + pad))

    def vertical_gradient(self, x0, y0, x1, y1, top, bottom, mask=None):
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)) + (255,)
            for x in range(x0, x1):
                if mask is None or mask(x + 0.5, y + 0.5):
                    self.blend(x, y, colour, 1.0)


def png(canvas, path, alpha=True):
    rows = b""
    for y in range(canvas.h):
        row = b"\0"
        for x in range(canvas.w):
            p = canvas.px[y * canvas.w + x]
            row += bytes(p if alpha else p[:3])
        rows += row
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour_type = 6 if alpha else 2
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, colour_type, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def bmp24(canvas, path, background):
    """A 24-bit bottom-up BMP; transparent pixels get the background colour."""
    stride = (canvas.w * 3 + 3) & ~3
    body = b""
    for y in range(canvas.h - 1, -1, -1):
        row = b""
        for x in range(canvas.w):
            r, g, b, a = canvas.px[y * canvas.w + x]
            if a < 128:
                r, g, b = background
            row += bytes((b, g, r))
        body += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + body)


def ico(canvases, path):
    """An icon file of 32-bit images (colour with alpha, and the AND mask from the alpha)."""
    images = []
    for c in canvases:
        xor = b""
        for y in range(c.h - 1, -1, -1):
            for x in range(c.w):
                r, g, b, a = c.px[y * c.w + x]
                xor += bytes((b, g, r, a))
        mask_stride = ((c.w + 31) // 32) * 4
        mask = b""
        for y in range(c.h - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(c.w):
                if c.px[y * c.w + x][3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(row)
        header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append(header + xor + mask)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    open(path, "wb").write(out)


# ---- Baseline JPEG: YCbCr without subsampling, the example tables of the JPEG standard --

LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32

# Huffman tables as (codes of each length 1..16, symbols in code order).
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f0"
    "2433627282090a161718191a25262728292a3435363738393a43444546474849"
    "4a535455565758595a636465666768696a737475767778797a83848586878889"
    "8a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5"
    "c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8"
    "f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0"
    "156272d10a162434e125f11718191a262728292a35363738393a434445464748"
    "494a535455565758595a636465666768696a737475767778797a828384858687"
    "88898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3"
    "c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8"
    "f9fa"))

# ZIGZAG[k]: the row-major index of the k-th coefficient in zigzag order.
ZIGZAG = sorted(range(64), key=lambda i: (i // 8 + i % 8, i // 8 if (i // 8 + i % 8) % 2 else -(i // 8)))
DCT = [[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
       for u in range(8)]


def scaled_quant(table, quality):
    """The table scaled to a quality of 1..100 (50 is the table itself)."""
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in table]


def huffman_codes(table):
    bits, symbols = table
    codes, code, k = {}, 0, 0
    for length, count in enumerate(bits, 1):
        for _ in range(count):
            codes[symbols[k]] = (code, length)
            code, k = code + 1, k + 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        self.acc, self.n = (self.acc << length) | value, self.n + length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # stuffed
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)  # padded with ones
        return bytes(self.out)


def quantised_block(samples, quant):
    """The 64 samples' DCT, quantised, in zigzag order."""
    shifted = [s - 128 for s in samples]
    rows = [[sum(DCT[u][x] * shifted[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    coefficients = [sum(DCT[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]
    return [int(round(coefficients[i] / quant[i])) for i in ZIGZAG]


def magnitude(value):
    """A coefficient's size category and its amplitude bits."""
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def jpeg(canvas, path, quality=90):
    """A baseline JPEG of the canvas's colours (alpha is left out)."""
    w, h = canvas.w, canvas.h
    planes = [[], [], []]
    for r, g, b, _ in canvas.px:
        planes[0].append(0.299 * r + 0.587 * g + 0.114 * b)
        planes[1].append(128 - 0.168736 * r - 0.331264 * g + 0.5 * b)
        planes[2].append(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)
    quants = [scaled_quant(LUMA_QUANT, quality), scaled_quant(CHROMA_QUANT, quality)]
    tables = [(huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)), (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))]
    bits, previous, cache = BitWriter(), [0, 0, 0], {}
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for c in range(3):
                # Edge blocks repeat the last row and column.
                samples = tuple(int(round(planes[c][min(by + y, h - 1) * w + min(bx + x, w - 1)]))
                                for y in range(8) for x in range(8))
                key = (c > 0, samples)
                if key not in cache:
                    cache[key] = quantised_block(samples, quants[c > 0])
                block = cache[key]
                dc, ac = tables[c > 0]
                size, amplitude = magnitude(block[0] - previous[c])
                previous[c] = block[0]
                bits.put(*dc[size])
                bits.put(amplitude, size)
                run = 0
                for value in block[1:]:
                    if value == 0:
                        run += 1
                        continue
                    while run > 15:
                        bits.put(*ac[0xF0])
                        run -= 16
                    size, amplitude = magnitude(value)
                    bits.put(*ac[run << 4 | size])
                    bits.put(amplitude, size)
                    run = 0
                if run:
                    bits.put(*ac[0x00])
    scan = bits.flush()

    def segment(marker, body):
        return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body
    data = b"\xff\xd8" + segment(0xE0, b"JFIF\0" + struct.pack(">BBBHHBB", 1, 1, 0, 1, 1, 0, 0))
    for i, quant in enumerate(quants):
        data += segment(0xDB, bytes([i]) + bytes(quant[k] for k in ZIGZAG))
    data += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for kind, table in ((0x00, DC_LUMA), (0x10, AC_LUMA), (0x01, DC_CHROMA), (0x11, AC_CHROMA)):
        data += segment(0xC4, bytes([kind] + table[0]) + bytes(table[1]))
    data += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0])) + scan + b"\xff\xd9"
    open(path, "wb").write(data)


# ---- Drawings, on a 16-unit grid scaled to the icon's size ---------------------------

GREEN = (46, 160, 67, 255)
DARK = (60, 66, 74, 255)
GREY = (170, 175, 182, 255)
RED = (214, 48, 49, 255)
BLUE = (40, 110, 200, 255)
ORANGE = (255, 120, 0, 255)
WHITE = (255, 255, 255, 255)


class Grid:
    """Draws on a canvas in 16-unit coordinates."""

    def __init__(self, canvas):
        self.c, self.s = canvas, canvas.w / 16.0

    def rect(self, x0, y0, x1, y1, colour):
        s = self.s
        self.c.rect(x0 * s, y0 * s, x1 * s, y1 * s, colour)

    def round_rect(self, x0, y0, x1, y1, r, colour):
        s = self.s
        self.c.round_rect(x0 * s, y0 * s, x1 * s, y1 * s, r * s, colour)

    def circle(self, cx, cy, r, colour):
        self.c.circle(cx * self.s, cy * self.s, r * self.s, colour)

    def ring(self, cx, cy, r, width, colour, start=0, end=360):
        self.c.ring(cx * self.s, cy * self.s, r * self.s, width * self.s, colour, start, end)

    def line(self, xa, ya, xb, yb, width, colour):
        s = self.s
        self.c.line(xa * s, ya * s, xb * s, yb * s, width * s, colour)


def bars(g, lit, colour=GREEN):
    """Five signal bars, the first `lit` of them in colour."""
    for i in range(5):
        height = 3 + i * 2.5
        g.round_rect(1 + i * 3, 15 - height, 3.4 + i * 3, 15, 0.6, colour if i < lit else GREY)


def cross(g):
    g.circle(11.5, 4.5, 4, WHITE)
    g.circle(11.5, 4.5, 3.4, RED)
    g.line(10, 3, 13, 6, 1.2, WHITE)
    g.line(13, 3, 10, 6, 1.2, WHITE)


def adapter(g, body=BLUE):
    """A USB stick seen from above."""
    g.round_rect(5, 1, 11, 4.5, 0.5, GREY)
    g.rect(6.2, 2, 7.4, 3.2, DARK)
    g.rect(8.6, 2, 9.8, 3.2, DARK)
    g.round_rect(3.5, 4, 12.5, 15, 1.6, body)
    g.ring(8, 10.5, 2.4, 1.1, WHITE, 30, 150)
    g.ring(8, 10.5, 4.0, 1.1, WHITE, 40, 140)
    g.circle(8, 11, 0.9, WHITE)


def no_adapter(g):
    adapter(g, GREY)
    g.line(2, 14, 14, 2, 1.8, RED)


def computer(g):
    g.round_rect(1, 2, 15, 11.5, 1, DARK)
    g.rect(2.2, 3.2, 13.8, 10.3, (120, 180, 240, 255))
    g.rect(6.5, 11.5, 9.5, 13.5, DARK)
    g.round_rect(4, 13.2, 12, 14.8, 0.6, DARK)


def access_point(g):
    g.round_rect(2, 10, 14, 15, 1.2, DARK)
    g.circle(5, 12.5, 0.8, GREEN)
    g.circle(7.5, 12.5, 0.8, GREEN)
    g.line(11.5, 10, 11.5, 4.5, 1.2, DARK)
    for r in (2.2, 4.2):
        g.ring(11.5, 4.5, r, 1.1, ORANGE, 20, 160)


def mesh(g):
    points = [(3, 4), (13, 4), (8, 13), (8, 7.5)]
    for a in points:
        for b in points:
            if a < b:
                g.line(a[0], a[1], b[0], b[1], 0.9, DARK)
    for p in points:
        g.circle(p[0], p[1], 2.1, WHITE)
        g.circle(p[0], p[1], 1.6, GREEN)


def check_mark(g):
    g.circle(11.5, 11.5, 4, WHITE)
    g.circle(11.5, 11.5, 3.4, GREEN)
    g.line(9.6, 11.6, 11, 13, 1.2, WHITE)
    g.line(11, 13, 13.6, 10, 1.2, WHITE)


def searching(g):
    bars(g, 0)
    g.ring(10.5, 5.5, 3, 1.3, BLUE)
    g.line(12.6, 7.6, 15, 10, 1.6, BLUE)


def ad_hoc(g):
    """Two computers side by side, linked without an access point."""
    for x in (0.5, 8.5):
        g.round_rect(x, 3, x + 7, 9.5, 0.6, DARK)
        g.rect(x + 1, 3.8, x + 6, 8.7, (120, 180, 240, 255))
        g.round_rect(x + 1.5, 10.2, x + 5.5, 11.4, 0.4, DARK)
    g.ring(8, 13, 2, 0.9, ORANGE, 20, 160)


def mesh_cell(g):
    bars(g, 5)
    g.circle(4, 4, 2.6, WHITE)
    g.circle(4, 4, 2, GREEN)


def default_mark(g):
    """The mark of the default profile and of the linked network: a green tick in the lower left corner."""
    g.circle(4.5, 11.5, 4, WHITE)
    g.circle(4.5, 11.5, 3.4, GREEN)
    g.line(2.6, 11.6, 4, 13, 1.2, WHITE)
    g.line(4, 13, 6.6, 10, 1.2, WHITE)


ICONS = {
    135: ("adapter", adapter),
    137: ("signal1", lambda g: bars(g, 1)),
    139: ("signal2", lambda g: bars(g, 2)),
    141: ("signal3", lambda g: bars(g, 3)),
    142: ("signal4", lambda g: bars(g, 4)),
    143: ("signal5", lambda g: bars(g, 5)),
    144: ("nolink", lambda g: (bars(g, 0), cross(g))),
    146: ("computer", computer),
    147: ("noadapter", no_adapter),
    148: ("adhoc", ad_hoc),
    149: ("meshcell", mesh_cell),
    150: ("default", default_mark),
    151: ("mesh", mesh),
    152: ("adapteroff", lambda g: adapter(g, GREY)),
    153: ("selected", check_mark),
    154: ("searching", searching),
    164: ("accesspoint", access_point),
}


def draw_icon(fn, size):
    c = Canvas(size, size)
    fn(Grid(c))
    return c


def page_button(path, top, bottom, edge, w=104, h=40):
    """The page buttons' picture: a rounded plate on magenta, the transparent colour."""
    c = Canvas(w, h, (255, 0, 255, 255))
    inside = lambda x, y: (lambda cx, cy: (x - cx) ** 2 + (y - cy) ** 2 <= 100)(min(max(x, 10), w - 10), min(max(y, 10), h - 10))
    for y in range(h):
        for x in range(w):
            if inside(x + 0.5, y + 0.5):
                c.px[y * w + x] = list(edge)
    inner = lambda x, y: (lambda cx, cy: (x - cx) ** 2 + (y - cy) ** 2 <= 64)(min(max(x, 10), w - 10), min(max(y, 10), h - 10))
    c.vertical_gradient(0, 0, w, h, top, bottom, inner)
    # No soft edge: every pixel is either plate or exactly magenta.
    png(c, path, alpha=False)


def tray_strip(path):
    """Ten 16 x 16 images side by side, on the mask colour RGB(0, 128, 128)."""
    order = [147, 144, 137, 139, 141, 142, 143, 164, 135, 151]
    c = Canvas(16 * len(order), 16)
    for i, icon in enumerate(order):
        tile = draw_icon(ICONS[icon][1], 16)
        for y in range(16):
            for x in range(16):
                c.px[y * c.w + i * 16 + x] = tile.px[y * 16 + x]
    bmp24(c, path, (0, 128, 128))


def connection_strip(path):
    """The Soft AP page's connection images on the mask colour white: connected, not
    connected, shared, shared by us. Nothing drawn is pure white."""
    paper = (250, 250, 250, 255)

    def plug(g, body):
        g.round_rect(2, 3, 14, 11, 1, DARK)
        g.rect(3.2, 4.2, 12.8, 9.8, body)
        g.rect(6.5, 11, 9.5, 13, DARK)
        g.round_rect(4, 12.8, 12, 14.6, 0.6, DARK)

    def hand(g):
        g.round_rect(0.5, 10, 9, 15.5, 1.5, (230, 170, 60, 255))
        g.rect(1, 11, 8.5, 12, paper)

    tiles = [
        lambda g: (plug(g, (120, 180, 240, 255)), g.circle(12.5, 12.5, 3, GREEN)),
        lambda g: (plug(g, GREY), g.circle(12.5, 12.5, 3.2, RED), g.line(11, 11, 14, 14, 1.1, paper),
                   g.line(14, 11, 11, 14, 1.1, paper)),
        lambda g: (plug(g, (120, 180, 240, 255)), hand(g)),
        lambda g: (plug(g, (255, 200, 120, 255)), hand(g), g.circle(12.5, 12.5, 3.2, GREEN),
                   g.line(11, 12.6, 12.2, 13.8, 1.1, paper), g.line(12.2, 13.8, 14.2, 11.4, 1.1, paper)),
    ]
    c = Canvas(16 * len(tiles), 16)
    for i, draw in enumerate(tiles):
        tile = Canvas(16, 16)
        draw(Grid(tile))
        for y in range(16):
            for x in range(16):
                c.px[y * c.w + i * 16 + x] = tile.px[y * 16 + x]
    bmp24(c, path, (255, 255, 255))


def product_picture(path):
    """The adapter as the no-adapter view shows it: a USB stick beside a laptop."""
    w, h = 160, 112
    c = Canvas(w, h)
    # Laptop.
    c.round_rect(8, 10, 104, 78, 6, DARK)
    c.rect(15, 17, 97, 71, (120, 180, 240, 255))
    c.round_rect(0, 78, 112, 90, 4, (100, 106, 114, 255))
    c.rect(44, 80, 68, 84, (70, 74, 80, 255))
    # USB stick with its radio waves, and a dashed way to the port.
    c.round_rect(126, 64, 146, 74, 2, GREY)
    c.round_rect(120, 72, 152, 108, 6, BLUE)
    for r in (8, 14):
        c.ring(136, 90, r, 3, WHITE, 30, 150)
    c.circle(136, 92, 3, WHITE)
    for x in range(108, 124, 6):
        c.rect(x, 84, x + 3, 87, ORANGE)
    png(c, path)


def skin_background(path):
    """The main window's and the pages' background, drawn at its own size from the top left
    corner: a soft light-blue gradient a little larger than the main window."""
    c = Canvas(1024, 768)
    c.vertical_gradient(0, 0, c.w, c.h, (244, 247, 251), (195, 211, 228))
    jpeg(c, path)


def main():
    os.makedirs(os.path.join(OUT, "icons"), exist_ok=True)
    for number, (name, fn) in ICONS.items():
        ico([draw_icon(fn, s) for s in ((16, 24, 32) if 148 <= number <= 150 else (16, 32))], os.path.join(OUT, "icons", "%d-%s.ico" % (number, name)))
    page_button(os.path.join(OUT, "UT_but_gray.png"), (250, 250, 250), (205, 208, 212), (150, 154, 160, 255))
    page_button(os.path.join(OUT, "UT_but_gray_select.png"), (255, 236, 214), (255, 170, 90), (220, 110, 20, 255))
    page_button(os.path.join(OUT, "button_orange3.png"), (255, 190, 110), (235, 110, 10), (190, 80, 0, 255), 86, 26)
    tray_strip(os.path.join(OUT, "TrayIcon.bmp"))
    product_picture(os.path.join(OUT, "Tandrel.png"))
    connection_strip(os.path.join(OUT, "ConnectionImages.bmp"))
    skin_background(os.path.join(OUT, "background.jpg"))


if __name__ == "__main__":
    main()
