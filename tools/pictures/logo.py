"""LOGO: what the utility does, 240x88 - a painted landscape in a gilt
frame, a dashed marquee round a part of it, that part lifted out to the
right, and the scissors that cut it."""

import math

from canvas import (BLACK, BLUE, BROWN, DARK_GREY, GREEN, GREY, LIGHT_BLUE, LIGHT_CYAN,
                    LIGHT_GREEN, LIGHT_RED, RED, WHITE, YELLOW, Canvas, ramp)

WIDTH, HEIGHT = 240, 88

PAINTING = (0, 0, 160, 88)  # x, y, width, height of the frame
BORDER = 5
CLIP = (78, 34, 46, 34)  # the marquee, in painting coordinates
PIECE_AT = (178, 6)      # where the lifted piece lies

SKY_RAMP = [BLUE, LIGHT_BLUE, LIGHT_CYAN, WHITE]
HILL_RAMP = [GREEN, LIGHT_GREEN, YELLOW]
WATER_RAMP = [BLUE, LIGHT_BLUE, LIGHT_CYAN]
ROCK_RAMP = [DARK_GREY, GREY, WHITE]
STEEL_RAMP = [DARK_GREY, GREY, WHITE]


def landscape(w, h):
    """The painting's canvas: sky, sun, mountains, hills, a lake, a house."""
    c = Canvas(w, h)
    horizon = int(h * 0.58)
    sun = (w * 0.72, h * 0.24)
    for y in range(h):
        for x in range(w):
            if y < horizon:
                glow = max(0.0, 1.0 - math.hypot(x - sun[0], (y - sun[1]) * 1.3) / 38.0)
                t = 0.6 + 1.4 * y / horizon + 1.2 * glow
                c.put(x, y, ramp(SKY_RAMP, x, y, t))
            else:
                t = 1.6 - 1.2 * (y - horizon) / (h - horizon)
                c.put(x, y, ramp(WATER_RAMP, x, y, t))
    c.ellipse(sun[0], sun[1], 7.5, 7.5, lambda x, y, u, v: WHITE if u + v < -0.7 else YELLOW)
    # Clouds.
    for cx, cy, rx in [(28, 12, 9), (38, 10, 7), (45, 13, 8), (108, 18, 7), (116, 16, 6)]:
        c.ellipse(cx, cy, rx, rx * 0.45, lambda x, y, u, v: WHITE if v < 0.2 else GREY)
    # Mountains, snow on the tops, lit from the sun's side.
    for peak_x, peak_y, half in [(34, 20, 34), (70, 14, 32), (104, 24, 30), (138, 22, 28)]:
        for y in range(peak_y, horizon + 1):
            spread = (y - peak_y) * half / (horizon - peak_y)
            for x in range(int(peak_x - spread), int(peak_x + spread) + 1):
                lit = x > peak_x - (y - peak_y) * 0.15
                if y < peak_y + 6 + (x * 7 % 5) * 0.5:
                    colour = WHITE if lit else GREY
                else:
                    colour = ramp(ROCK_RAMP, x, y, 1.1 if lit else 0.35)
                c.put(x, y, colour)
    # Rolling hills in front, to the water.
    for y in range(horizon - 12, horizon + 4):
        for x in range(w):
            edge = horizon - 4 - 7 * math.sin(x / 17.0) - 3 * math.sin(x / 7.0 + 1.0)
            if y >= edge:
                c.put(x, y, ramp(HILL_RAMP, x, y, 1.5 - (y - edge) / 9.0))
    c.hline(0, w - 1, horizon + 4, GREEN)
    # Ripples, and the sun's reflection on the water.
    for i in range(14):
        x = (i * 37) % (w - 12)
        y = horizon + 8 + (i * 11) % (h - horizon - 10)
        c.hline(x, x + 3 + i % 4, y, LIGHT_CYAN)
    for i, y in enumerate(range(horizon + 6, h - 2, 3)):
        half = 6 - i
        if half > 0:
            c.hline(int(sun[0] - half), int(sun[0] + half), y,
                    lambda x, yy: YELLOW if x % 3 else WHITE)
    # A little red-roofed house and a tree on the near shore.
    hx, hy = 96, horizon - 9
    c.fill_rect(hx, hy, hx + 12, hy + 9, lambda x, y: WHITE if x < hx + 9 else GREY)
    c.polygon([(hx - 2, hy + 0.5), (hx + 6.5, hy - 7), (hx + 15, hy + 0.5)], RED)
    c.line(hx + 6, hy - 6, hx + 14, hy, LIGHT_RED)
    c.fill_rect(hx + 3, hy + 4, hx + 5, hy + 9, BROWN)
    c.fill_rect(hx + 8, hy + 3, hx + 10, hy + 5, LIGHT_BLUE)
    c.fill_rect(hx + 4, hy - 6, hx + 5, hy - 3, DARK_GREY)
    tx, ty = 114, horizon - 20
    c.fill_rect(tx - 1, ty + 12, tx + 1, ty + 22, BROWN)
    c.ellipse(tx, ty + 7, 6.5, 9, lambda x, y, u, v: ramp([GREEN, LIGHT_GREEN], x, y,
                                                        0.9 - u * 0.7 - v * 0.4))
    return c


def gilt_frame(c, x0, y0, w, h):
    for i in range(BORDER):
        colour = [BROWN, YELLOW, WHITE, YELLOW, BROWN][i]
        c.rect_outline(x0 + i, y0 + i, x0 + w - 1 - i, y0 + h - 1 - i, colour)
    # The lower and right mouldings in shade.
    for i in range(1, BORDER - 1):
        c.hline(x0 + i, x0 + w - 1 - i, y0 + h - 1 - i, BROWN if i != 2 else YELLOW)
        c.vline(x0 + w - 1 - i, y0 + i, y0 + h - 1 - i, BROWN if i != 2 else YELLOW)


def marquee(c, x0, y0, w, h):
    """A dashed outline, four pixels black and four white."""
    x1, y1 = x0 + w - 1, y0 + h - 1
    path = ([(x, y0) for x in range(x0, x1)] + [(x1, y) for y in range(y0, y1)] +
            [(x, y1) for x in range(x1, x0, -1)] + [(x0, y) for y in range(y1, y0, -1)])
    for i, (x, y) in enumerate(path):
        c.put(x, y, WHITE if (i // 4) % 2 else BLACK)


def scissors(c, ox, oy):
    """Open scissors, pivot at (ox, oy), the blades pointing left at the
    painting, the red handles down and up to the right."""

    def towards(angle, distance, side=0.0):
        a = math.radians(angle)
        return (ox + distance * math.cos(a) - side * math.sin(a),
                oy + distance * math.sin(a) + side * math.cos(a))

    pieces = [(168, -30, 0.5), (193, 30, 1.25)]  # blade angle, handle angle, light
    for blade, handle, lit in pieces:
        # The handle's shank, then the ring.
        c.polygon([towards(handle, 0, -2.5), towards(handle, 12, -2),
                   towards(handle, 12, 2), towards(handle, 0, 2.5)], RED)
        hx, hy = towards(handle, 19)
        c.ellipse(hx, hy, 9, 7.5, BLACK)
        c.ellipse(hx, hy, 8, 6.5,
                  lambda x, y, u, v: LIGHT_RED if u + v < -0.5 else (RED if u + v < 0.9
                                                                     else BROWN))
        c.ellipse(hx, hy, 4.5, 3.5, BLACK)
        # The blade: broad at the pivot, tapering to its point.
        outline = [towards(blade, -4, -3.5), towards(blade, 44, -0.5),
                   towards(blade, 44, 0.5), towards(blade, -4, 3.5)]
        c.polygon(outline, lambda x, y, lit=lit: ramp(STEEL_RAMP, x, y,
                                                       lit + (oy - y) / 30.0))
        c.polyline(outline + outline[:1], DARK_GREY)
        c.line(*towards(blade, 0, -2), *towards(blade, 40, -0.3), WHITE)
    c.ellipse(ox + 0.5, oy + 0.5, 2.2, 2.2, lambda x, y, u, v: WHITE if u + v < 0 else DARK_GREY)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    px, py, pw, ph = PAINTING
    inner = landscape(pw - 2 * BORDER, ph - 2 * BORDER)
    c.blit(inner, px + BORDER, py + BORDER)
    gilt_frame(c, px, py, pw, ph)

    cx, cy, cw, chh = CLIP
    piece = Canvas(cw, chh)
    for y in range(chh):
        for x in range(cw):
            piece.put(x, y, c.get(cx + x, cy + y))
    marquee(c, cx - 1, cy - 1, cw + 2, chh + 2)

    # The piece, lifted out with its shadow and its own marquee.
    ax, ay = PIECE_AT
    c.fill_rect(ax + 4, ay + 4, ax + cw + 4, ay + chh + 4,
                lambda x, y: DARK_GREY if (x + y) % 2 else BLACK)
    c.blit(piece, ax, ay)
    marquee(c, ax - 1, ay - 1, cw + 2, chh + 2)

    # A motion trail from the marquee to the piece.
    for i, x in enumerate(range(cx + cw + 6, ax - 6, 3)):
        c.put(x, cy + chh // 2 - 10 + i // 3, WHITE if i % 2 else GREY)

    scissors(c, 208, 67)
    return c
