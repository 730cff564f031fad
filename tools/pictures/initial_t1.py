"""T1: the page's decorated initial "T", 72x48 - a gold letter on a blue
field in a gilt frame, with a vine winding about its stem. It stands at the
head of the first three text rows, 4 pixels short of the text."""

from canvas import (BLACK, BLUE, BROWN, GREEN, LIGHT_BLUE, LIGHT_GREEN, LIGHT_MAGENTA,
                    LIGHT_RED, MAGENTA, RED, WHITE, YELLOW, Canvas, ramp)

WIDTH, HEIGHT = 72, 48

FIELD_RAMP = [BLUE, LIGHT_BLUE]


def frame(c):
    w, h = WIDTH - 1, HEIGHT - 1
    c.rect_outline(0, 0, w, h, BROWN)
    c.rect_outline(1, 1, w - 1, h - 1, YELLOW)
    c.rect_outline(2, 2, w - 2, h - 2, BROWN)
    # Light falls from the top left: the frame's lower and right sides in shade.
    c.hline(2, w - 1, h - 1, BROWN)
    c.vline(w - 1, 2, h - 1, BROWN)
    c.hline(1, w - 2, 1, WHITE)
    c.vline(1, 1, h - 2, WHITE)
    # Gold studs in the corners.
    for x, y in [(5, 5), (w - 5, 5), (5, h - 5), (w - 5, h - 5)]:
        c.ellipse(x + 0.5, y + 0.5, 2.2, 2.2, lambda px, py, u, v: WHITE if u + v < -0.6
                  else (YELLOW if u + v < 0.5 else BROWN))


def field(c):
    # Deep blue, lighter towards the top, a little starry.
    c.fill_rect(3, 3, WIDTH - 4, HEIGHT - 4,
                lambda x, y: ramp(FIELD_RAMP, x, y, 0.8 - (y - 3) / 30.0))
    for x, y in [(12, 23), (20, 34), (55, 22), (60, 33), (48, 40), (14, 40), (62, 27)]:
        c.put(x, y, LIGHT_BLUE)
        c.put(x + 1, y, WHITE)


def letter_shape():
    """The T as polygons: a bar with flared serifs and a tapering stem with a
    broad foot."""
    bar = [(9, 7), (62, 7), (63, 17), (60, 14), (56, 12), (42, 12), (42, 13), (29, 13),
           (29, 12), (15, 12), (11, 14), (8, 17)]
    stem = [(29, 12), (42, 12), (40, 36), (43, 39), (47, 41), (24, 41), (28, 39),
            (31, 36)]
    return bar, stem


def letter(c):
    bar, stem = letter_shape()
    shadow = Canvas(WIDTH, HEIGHT, background=None)
    for shape in (bar, stem):
        shadow.polygon([(x + 2, y + 2) for x, y in shape], BLACK)
    c.blit(shadow, 0, 0, transparent=None)
    for shape in (bar, stem):
        c.polygon(shape, YELLOW)
    # Modelling: the underside of the bar and the right of the stem in shade,
    # bright edges where the light falls.
    c.fill_rect(29, 11, 42, 12, lambda x, y: BROWN if (x + y) % 2 else YELLOW)
    c.fill_rect(9, 11, 62, 11, lambda x, y: BROWN if (x + y) % 2 and c.get(x, y) == YELLOW
                else c.get(x, y))
    for y in range(13, 37):
        right = 42 - (y - 12) * 2 / 24.0
        for x in range(int(right) - 3, int(right) + 1):
            if c.get(x, y) == YELLOW:
                c.put(x, y, BROWN if x >= int(right) - 1 or (x + y) % 2 else YELLOW)
    c.hline(10, 61, 7, WHITE)
    c.line(9, 8, 8, 16, WHITE)
    c.line(29, 13, 31, 36, WHITE)
    c.line(30, 13, 32, 34, lambda x, y: WHITE if y % 2 else YELLOW)
    c.line(31, 36, 27, 40, WHITE)
    c.hline(24, 47, 41, BROWN)
    c.line(40, 36, 46, 40, BROWN)
    c.hline(43, 55, 12, BROWN)
    c.line(56, 12, 60, 14, BROWN)
    c.line(60, 14, 63, 17, BROWN)
    # A ruby set in the bar.
    c.polygon([(35.5, 8), (38, 10.5), (35.5, 13), (33, 10.5)], RED)
    c.put(34, 10, LIGHT_RED)
    c.put(35, 9, WHITE)


def vine(c):
    # A vine scrolls out on either side of the stem.
    left = [(29, 38), (24, 37), (19, 35), (16, 31), (17, 27), (21, 25), (24, 27), (23, 30),
            (20, 30)]
    right = [(41, 20), (46, 20), (51, 22), (54, 26), (53, 30), (49, 31), (47, 28), (49, 26)]
    for path in (left, right):
        c.polyline(path, GREEN)
        c.polyline([(x, y - 1) for x, y in path[:4]], LIGHT_GREEN)
    leaves = [(13, 36, (-1, 1)), (23, 21, (1, -1)), (57, 21, (1, -1)), (46, 16, (-1, -1)),
              (13, 24, (-1, -1))]
    for cx, cy, (dx, dy) in leaves:
        c.polygon([(cx - 3 * dx, cy), (cx, cy - 2 * dy), (cx + 3 * dx, cy + dy),
                   (cx, cy + 2 * dy)], LIGHT_GREEN)
        c.line(cx - 2 * dx, cy, cx + 2 * dx, cy + dy, GREEN)
    # A small cluster of grapes hangs from the right scroll.
    for cx, cy in [(53, 32), (58, 32), (55, 36), (60, 36), (57, 40)]:
        c.ellipse(cx + 0.5, cy + 0.5, 3.0, 3.0, BLACK)
        c.ellipse(cx + 0.5, cy + 0.5, 2.3, 2.3,
                  lambda x, y, u, v: LIGHT_MAGENTA if u + v < -0.6 else
                  (MAGENTA if u + v < 0.8 else BLUE))
        c.put(cx - 1, cy - 1, WHITE)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    field(c)
    frame(c)
    vine(c)
    letter(c)
    return c
