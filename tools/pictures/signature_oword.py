"""OWORD: the word "KARTOLIN" as chrome word art with a swash under it,
112x20 - the page's signature, small enough for its 1134-byte array."""

from canvas import (BLUE, BROWN, DARK_GREY, LIGHT_BLUE, LIGHT_CYAN, LIGHT_RED, RED, WHITE,
                    YELLOW, Canvas, ramp)

WIDTH, HEIGHT = 112, 20

CAP_HEIGHT = 14
TOP = 1
GAP = 2
SLANT_EVERY = 4  # rows per pixel of italic lean
DEPTH = 2        # the extrusion, down and to the right

SKY = [BLUE, LIGHT_BLUE, LIGHT_CYAN, WHITE]
GROUND = [BROWN, YELLOW, WHITE]

GLYPHS = {
    "K": ["###.....###.", "###....###..", "###...###...", "###..###....", "###.###.....",
          "######......", "#####.......", "######......", "###.###.....", "###..###....",
          "###...###...", "###....###..", "###.....###.", "###......###"],
    "A": ["....####....", "...######...", "...##..##...", "..###..###..", "..###..###..",
          "..##....##..", ".###....###.", ".###....###.", ".##########.", "############",
          "###......###", "###......###", "###......###", "###......###"],
    "R": ["#########...", "##########..", "###....####.", "###.....###.", "###.....###.",
          "###....####.", "##########..", "#########...", "###..####...", "###...####..",
          "###....###..", "###....####.", "###.....###.", "###.....####"],
    "T": ["############", "############", "############", "....####....", "....####....",
          "....####....", "....####....", "....####....", "....####....", "....####....",
          "....####....", "....####....", "....####....", "....####...."],
    "O": ["...######...", ".##########.", "####....####", "###......###", "###......###",
          "###......###", "###......###", "###......###", "###......###", "###......###",
          "###......###", "####....####", ".##########.", "...######..."],
    "L": ["###.......", "###.......", "###.......", "###.......", "###.......", "###.......",
          "###.......", "###.......", "###.......", "###.......", "###.......", "##########",
          "##########", "##########"],
    "I": ["###"] * CAP_HEIGHT,
    "N": ["####.....###", "#####....###", "######...###", "###.##...###", "###.###..###",
          "###..##..###", "###..###.###", "###...##.###", "###...######", "###....#####",
          "###....#####", "###.....####", "###.....####", "###......###"],
}


def face_colour(x, y):
    row = y - TOP
    middle = CAP_HEIGHT // 2
    if row < middle:
        return ramp(SKY, x, y, 0.2 + 2.6 * row / (middle - 1))
    if row == middle:
        return BROWN
    return ramp(GROUND, x, y, 0.2 + 1.7 * (row - middle - 1) / (CAP_HEIGHT - middle - 2))


def word_mask(text):
    """The set of pixels of the word, slanted, starting at x 1."""
    mask = set()
    x = 1
    for letter in text:
        rows = GLYPHS[letter]
        for j, row in enumerate(rows):
            lean = (CAP_HEIGHT - 1 - j) // SLANT_EVERY
            for i, ch in enumerate(row):
                if ch == "#":
                    mask.add((x + i + lean, TOP + j))
        x += len(rows[0]) + GAP
    return mask


def draw():
    c = Canvas(WIDTH, HEIGHT)
    mask = word_mask("KARTOLIN")
    # The extrusion, darkest at the back.
    for depth, colour in ((2, BLUE), (1, DARK_GREY)):
        for x, y in mask:
            c.put(x + depth, y + depth, colour)
    for x, y in mask:
        c.put(x, y, face_colour(x, y))
    # A bright bevel along the upper edges of the face.
    for x, y in mask:
        if (x, y - 1) not in mask and y - TOP < CAP_HEIGHT // 2:
            c.put(x, y, LIGHT_CYAN)
    # The swash: a stroke under the word, thick in the middle, thin at its
    # ends, curling up at the right as a pen would.
    right = max(x for x, _ in mask) + DEPTH
    for x in range(3, right - 4):
        t = (x - 3) / (right - 7)
        c.put(x, 18, RED)
        if 0.15 < t < 0.9:
            c.put(x, 17, LIGHT_RED)
        if 0.3 < t < 0.75:
            c.put(x, 19, RED)
    c.polyline([(right - 5, 18), (right - 2, 17), (right, 16)], RED)
    c.put(3, 17, RED)
    return c
