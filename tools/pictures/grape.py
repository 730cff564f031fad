"""GRAPE: a bunch of purple grapes under a vine leaf, 48x54.

The animation lifts the 8x12 block at picture columns 2-9, rows 27-38, so
one whole grape hangs there on its own stalk, clear of the bunch, and
nothing else of the picture lies in columns 2-9 from row 27 down (the
falling grape wipes that strip)."""

from canvas import (BLACK, BLUE, BROWN, GREEN, LIGHT_GREEN, LIGHT_MAGENTA, MAGENTA, WHITE,
                    YELLOW, Canvas, ramp, shade_sphere)

WIDTH, HEIGHT = 48, 54
LOOSE_BLOCK = (2, 27, 8, 12)  # x, y, width, height

GRAPE_RAMP = [BLUE, MAGENTA, LIGHT_MAGENTA]
LEAF_RAMP = [GREEN, LIGHT_GREEN, YELLOW]

# Grape centres, back rows first; the loose one comes last.
BUNCH = [
    (17, 15), (25, 14), (33, 15), (41, 17),
    (13, 22), (21, 22), (29, 22), (37, 23), (44, 25),
    (18, 30), (26, 30), (34, 30), (41, 32),
    (22, 38), (30, 38), (38, 39),
    (26, 45), (34, 46),
    (30, 50),
]
LOOSE = (6.0, 33.0)


def grape(c, cx, cy, rx=4.1, ry=5.0):
    c.ellipse(cx, cy, rx + 0.9, ry + 0.9, BLACK)  # a dark gap where grapes overlap
    c.ellipse(cx, cy, rx, ry, shade_sphere(GRAPE_RAMP, specular=WHITE, threshold=0.93))


def leaf(c):
    # A five-lobed vine leaf, tilted up to the left, lit from the top left.
    outline = [(1, 12), (3, 8), (6, 7), (5, 4), (9, 3), (11, 0), (15, 2), (18, 0), (21, 2),
               (25, 1), (28, 3), (26, 6), (29, 9), (25, 11), (24, 14), (19, 14), (17, 17),
               (13, 15), (9, 17), (8, 14), (4, 15)]
    c.polygon(outline, lambda x, y: ramp(LEAF_RAMP, x, y, 1.55 - (x + y) / 26.0))
    c.polyline(outline + outline[:1], GREEN)
    # Veins, dark on the light blade, from where the leaf meets its stalk.
    for end in [(3, 11), (8, 4), (15, 3), (22, 3), (26, 8), (22, 13)]:
        c.line(18, 12, end[0], end[1], GREEN)
    c.line(18, 12, 24, 12, GREEN)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    leaf(c)
    # The stem: from the top right down into the bunch.
    c.polyline([(33, 0), (31, 3), (29, 6), (27, 9)], BROWN)
    c.polyline([(34, 0), (32, 3), (30, 6), (28, 9)], BROWN)
    c.polyline([(34, 1), (32, 4)], YELLOW)
    c.line(29, 6, 20, 12, BROWN)  # the leaf's stalk
    # A tendril curling off the stem.
    c.polyline([(31, 4), (35, 5), (38, 4), (39, 1), (37, 0), (36, 2)], LIGHT_GREEN)
    for cx, cy in BUNCH:
        grape(c, cx, cy)
    # The stalk of the loose grape leaves the bunch at its left side.
    c.polyline([(12, 26), (10, 25), (8, 26), (7, 27)], BROWN)
    c.put(6, 28, BROWN)
    c.ellipse(LOOSE[0], LOOSE[1], 4.0, 5.2, shade_sphere(GRAPE_RAMP, specular=WHITE,
                                                          threshold=0.93))
    check_loose_grape(c)
    return c


def check_loose_grape(c):
    """The lifted block must be a free grape with nothing below it."""
    bx, by, bw, bh = LOOSE_BLOCK
    for y in range(by, by + bh):
        assert c.get(bx - 1, y) == BLACK and c.get(bx + bw, y) == BLACK, y
    for y in range(by + bh - 1, HEIGHT):
        for x in range(bx, bx + bw):
            assert c.get(x, y) == BLACK, (x, y)
