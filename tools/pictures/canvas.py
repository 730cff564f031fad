"""A 16-colour indexed canvas in the page palette, with the few drawing
tools the pictures need, written out as a 4-bit palette PNG."""

import math
import struct
import zlib

# The page colours in 8-bit RGB: each 6-bit DAC level v becomes v*255//63.
_DAC = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42),
    (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63),
    (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
]
PALETTE = [tuple(v * 255 // 63 for v in c) for c in _DAC]

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = range(8, 12)
LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = range(12, 16)

# 4x4 ordered dither thresholds, 0..15.
_BAYER = [
    [0, 8, 2, 10],
    [12, 4, 14, 6],
    [3, 11, 1, 9],
    [15, 7, 13, 5],
]


def dither(x, y, fraction):
    """True where a pixel should take the second colour of a blend."""
    return fraction * 16 > _BAYER[y & 3][x & 3] + 0.5


def ramp(colours, x, y, t):
    """The colour at position t (0..len-1) of a ramp, dithered between steps."""
    t = min(max(t, 0.0), len(colours) - 1.0)
    low = int(math.floor(t))
    if low >= len(colours) - 1:
        return colours[-1]
    return colours[low + 1] if dither(x, y, t - low) else colours[low]


class Canvas:
    def __init__(self, width, height, background=BLACK):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def get(self, x, y):
        return self.pixels[y][x] if self.inside(x, y) else None

    def put(self, x, y, colour):
        x, y = int(x), int(y)
        if self.inside(x, y) and colour is not None:
            self.pixels[y][x] = colour

    def fill_rect(self, x0, y0, x1, y1, colour):
        """Inclusive corners; colour may be a function of (x, y)."""
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.put(x, y, colour(x, y) if callable(colour) else colour)

    def hline(self, x0, x1, y, colour):
        self.fill_rect(min(x0, x1), y, max(x0, x1), y, colour)

    def vline(self, x, y0, y1, colour):
        self.fill_rect(x, min(y0, y1), x, max(y0, y1), colour)

    def rect_outline(self, x0, y0, x1, y1, colour):
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1, y0, y1, colour)

    def line(self, x0, y0, x1, y1, colour):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour(x0, y0) if callable(colour) else colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polyline(self, points, colour):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, colour)

    def polygon(self, points, colour):
        """Fills pixel centres inside the polygon (even-odd rule)."""
        ys = [p[1] for p in points]
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            cy = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    xs.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.put(x, y, colour(x, y) if callable(colour) else colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        """Fills pixel centres inside; colour may be a function of
        (x, y, u, v) with u, v the position in the ellipse, -1..1."""
        for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
            for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
                u = (x + 0.5 - cx) / rx
                v = (y + 0.5 - cy) / ry
                if u * u + v * v <= 1.0:
                    self.put(x, y, colour(x, y, u, v) if callable(colour) else colour)

    def outline(self, inside, colour, diagonal=False):
        """Paints colour on every pixel not in `inside` (a set of colours)
        that touches a pixel in it."""
        marks = []
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(self.height):
            for x in range(self.width):
                if self.pixels[y][x] in inside:
                    continue
                if any(self.get(x + dx, y + dy) in inside for dx, dy in steps):
                    marks.append((x, y))
        for x, y in marks:
            self.pixels[y][x] = colour

    def blit(self, other, x0, y0, transparent=None):
        for y in range(other.height):
            for x in range(other.width):
                c = other.pixels[y][x]
                if c != transparent:
                    self.put(x0 + x, y0 + y, c)

    def glyph(self, rows, x0, y0, colour, scale=1):
        """Draws a bitmap given as strings, '#' set."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != " " and ch != ".":
                    for sy in range(scale):
                        for sx in range(scale):
                            x, y = x0 + i * scale + sx, y0 + j * scale + sy
                            self.put(x, y, colour(x, y) if callable(colour) else colour)

    def write_png(self, path):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)  # filter: none
            padded = row + [0] if len(row) % 2 else row
            for a, b in zip(padded[::2], padded[1::2]):
                raw.append((a << 4) | b)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        ihdr = struct.pack(">IIBBBBB", self.width, self.height, 4, 3, 0, 0, 0)
        plte = b"".join(bytes(c) for c in PALETTE)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", plte)
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def shade_sphere(colours, light=(-0.55, -0.65, 0.52), specular=None, rim=None, threshold=0.965):
    """A colour function for Canvas.ellipse that lights the ellipse as a
    ball: diffuse light mapped onto the ramp, an optional specular colour at
    the brightest spot and an optional rim colour at the edge."""
    lx, ly, lz = light
    n = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / n, ly / n, lz / n

    def colour(x, y, u, v):
        r2 = u * u + v * v
        if rim is not None and r2 > 0.78:
            return rim
        nz = math.sqrt(max(0.0, 1.0 - r2))
        d = max(0.0, u * lx + v * ly + nz * lz)
        if specular is not None and d > threshold:
            return specular
        return ramp(colours, x, y, d * (len(colours) - 1) * 1.05)

    return colour
