"""T2: a painter's palette with blobs of the page colours and two brushes,
104x72, beside the lines on illustration."""

import math

from canvas import (BLACK, BLUE, BROWN, CYAN, DARK_GREY, GREEN, GREY, LIGHT_BLUE, LIGHT_CYAN,
                    LIGHT_GREEN, LIGHT_MAGENTA, LIGHT_RED, MAGENTA, RED, WHITE, YELLOW, Canvas,
                    ramp)

WIDTH, HEIGHT = 104, 72

WOOD_RAMP = [BROWN, YELLOW]
STEEL_RAMP = [DARK_GREY, GREY, WHITE]

# Paint blobs: centre, and the dark, middle and light tone of the paint.
BLOBS = [
    ((22, 22), (RED, LIGHT_RED, WHITE)),
    ((38, 13), (CYAN, LIGHT_CYAN, WHITE)),
    ((56, 10), (GREEN, LIGHT_GREEN, WHITE)),
    ((74, 13), (BLUE, LIGHT_BLUE, WHITE)),
    ((86, 25), (MAGENTA, LIGHT_MAGENTA, WHITE)),
    ((84, 41), (BROWN, YELLOW, WHITE)),
    ((66, 50), (GREY, WHITE, WHITE)),
]


def inside_palette(x, y):
    cx, cy = 54, 34
    u, v = (x + 0.5 - cx) / 50.0, (y + 0.5 - cy) / 30.0
    if u * u + v * v > 1.0:
        return False
    # The notch where the brushes rest, and the thumb hole.
    if math.hypot((x + 0.5 - 8) / 14.0, (y + 0.5 - 50) / 11.0) < 1.0:
        return False
    if math.hypot((x + 0.5 - 30) / 6.0, (y + 0.5 - 44) / 5.0) < 1.0:
        return False
    return True


def palette_board(c):
    # Shadow on the ground, then the board with its grain and a lit rim.
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if inside_palette(x - 3, y - 4) and not inside_palette(x, y):
                c.put(x, y, DARK_GREY if (x + y) % 2 else BLACK)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if inside_palette(x, y):
                # Brown wood, lit from the top left, with the grain running
                # along the board in faint light streaks.
                light = 0.45 - (x - 54) / 160.0 - (y - 34) / 70.0
                grain = math.sin((y + 4 * math.sin(x / 13.0)) / 2.3)
                if grain > 0.93:
                    light += 0.25
                c.put(x, y, ramp(WOOD_RAMP, x, y, light))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside_palette(x, y):
                continue
            below = inside_palette(x, y + 1) and inside_palette(x + 1, y)
            above = inside_palette(x, y - 1) and inside_palette(x - 1, y)
            if not below:
                c.put(x, y, BROWN)
            elif not above:
                c.put(x, y, WHITE if y < 34 else YELLOW)


def blob(c, cx, cy, tones):
    dark, middle, light = tones
    c.ellipse(cx + 1, cy + 1.5, 6.5, 4.8, BLACK)
    c.ellipse(cx, cy, 6.2, 4.5,
              lambda x, y, u, v: light if (u + 0.35) ** 2 + (v + 0.4) ** 2 < 0.06 else
              (middle if u + v < 0.55 else dark))


def brush(c, start, end, handle, tip):
    """A brush from the end of its handle to the tip of its bristles."""
    (x0, y0), (x1, y1) = start, end
    length = math.hypot(x1 - x0, y1 - y0)
    dx, dy = (x1 - x0) / length, (y1 - y0) / length
    nx, ny = -dy, dx

    def at(t, side):
        return (x0 + dx * t + nx * side, y0 + dy * t + ny * side)

    handle_end = length * 0.62
    ferrule_end = length * 0.78
    c.polygon([at(0, -1.2), at(handle_end, -2.2), at(handle_end, 2.2), at(0, 1.2)],
              lambda x, y: handle[1] if (x + y) % 3 else handle[0])
    c.line(*at(1, -0.8), *at(handle_end, -1.6), handle[2])
    c.polygon([at(handle_end, -2.6), at(ferrule_end, -2.4), at(ferrule_end, 2.4),
               at(handle_end, 2.6)], lambda x, y: ramp(STEEL_RAMP, x, y, 1.2 + (y0 - y) / 40.0))
    c.polygon([at(ferrule_end, -2.4), at(length * 0.93, -2.0), at(length, 0),
               at(length * 0.93, 2.0), at(ferrule_end, 2.4)], BLACK)
    c.polygon([at(ferrule_end + 1, -1.6), at(length * 0.92, -1.4), at(length - 1, 0),
               at(length * 0.92, 1.4), at(ferrule_end + 1, 1.6)], tip)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    palette_board(c)
    for (cx, cy), tones in BLOBS:
        blob(c, cx, cy, tones)
    brush(c, (2, 70), (50, 30), (RED, LIGHT_RED, WHITE), LIGHT_RED)
    brush(c, (14, 71), (62, 45), (BLUE, LIGHT_BLUE, LIGHT_CYAN), LIGHT_GREEN)
    return c
