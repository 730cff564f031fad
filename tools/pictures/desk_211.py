"""211: a 1990 desk, 200x48 - a PC with the notes page on its monitor, the
keyboard, a mouse and a box of floppy disks. It lies under the body text
and above the signature, so it is wide and low."""

from canvas import (BLACK, BLUE, BROWN, CYAN, DARK_GREY, GREEN, GREY, LIGHT_BLUE, LIGHT_GREEN,
                    LIGHT_MAGENTA, LIGHT_RED, MAGENTA, RED, WHITE, YELLOW, Canvas, ramp)

WIDTH, HEIGHT = 200, 48

DESK_TOP = 44  # the first row of the desk
PLASTIC_RAMP = [DARK_GREY, GREY, WHITE]


def desk(c):
    c.fill_rect(0, DESK_TOP, WIDTH - 1, HEIGHT - 1, BROWN)
    c.hline(0, WIDTH - 1, DESK_TOP, lambda x, y: YELLOW if x % 2 else BROWN)
    c.hline(0, WIDTH - 1, HEIGHT - 1, lambda x, y: BLACK if x % 2 else BROWN)


def system_unit(c, x0, y0, x1, y1):
    """A desktop case seen from the front, its top just visible."""
    c.fill_rect(x0 + 2, y0, x1 + 2, y0 + 1, GREY)
    c.hline(x0 + 2, x1 + 2, y0, WHITE)
    c.fill_rect(x0, y0 + 2, x1, y1, GREY)
    c.hline(x0, x1, y0 + 2, WHITE)
    c.vline(x0, y0 + 2, y1, WHITE)
    c.vline(x1, y0 + 2, y1, DARK_GREY)
    c.vline(x1 + 1, y0 + 1, y1, DARK_GREY)
    c.hline(x0, x1, y1, DARK_GREY)
    # Two drive bays with their slots and buttons.
    for bx in (x1 - 52, x1 - 26):
        c.rect_outline(bx, y0 + 4, bx + 22, y1 - 2, DARK_GREY)
        c.hline(bx + 3, bx + 19, y0 + 6, BLACK)
        c.put(bx + 19, y0 + 8, DARK_GREY)
    c.fill_rect(x1 - 26 + 9, y0 + 8, x1 - 26 + 13, y0 + 8, DARK_GREY)
    # Badge, power and disk lights, the power switch.
    c.fill_rect(x0 + 5, y0 + 5, x0 + 14, y0 + 6, BLUE)
    c.hline(x0 + 6, x0 + 12, y0 + 5, LIGHT_BLUE)
    c.put(x0 + 18, y1 - 3, LIGHT_GREEN)
    c.put(x0 + 21, y1 - 3, YELLOW)
    c.fill_rect(x0 + 5, y1 - 4, x0 + 8, y1 - 2, DARK_GREY)
    c.hline(x0 + 5, x0 + 8, y1 - 4, WHITE)


def monitor(c, x0, y0, x1, y1):
    c.fill_rect(x0, y0, x1, y1, GREY)
    c.hline(x0, x1, y0, WHITE)
    c.vline(x0, y0, y1, WHITE)
    c.vline(x1, y0, y1, DARK_GREY)
    c.hline(x0, x1, y1, DARK_GREY)
    # The screen, black glass with the page on it: red frame, text, pictures.
    sx0, sy0, sx1, sy1 = x0 + 4, y0 + 3, x1 - 4, y1 - 6
    c.fill_rect(sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1, DARK_GREY)
    c.fill_rect(sx0, sy0, sx1, sy1, BLACK)
    c.rect_outline(sx0 + 1, sy0 + 1, sx1 - 1, sy1 - 1, RED)
    for i, (ax, ay, length) in enumerate([(14, 3, 20), (14, 5, 22), (8, 8, 28), (8, 10, 26),
                                          (12, 13, 22), (12, 15, 14), (8, 18, 16),
                                          (8, 20, 18)]):
        c.fill_rect(sx0 + ax, sy0 + ay, sx0 + ax + length - 1, sy0 + ay,
                    lambda x, y: WHITE if x % 3 else GREY)
    c.fill_rect(sx0 + 9, sy0 + 3, sx0 + 12, sy0 + 6, YELLOW)
    c.fill_rect(sx0 + 38, sy0 + 8, sx0 + 45, sy0 + 12, lambda x, y: LIGHT_BLUE if y < sy0 + 10
                else GREEN)
    c.fill_rect(sx0 + 4, sy0 + 5, sx0 + 6, sy0 + 8, MAGENTA)
    c.fill_rect(sx0 + 30, sy0 + 17, sx0 + 40, sy0 + 19, LIGHT_RED)
    # A glint on the glass.
    c.line(sx0 + 2, sy0 + 2, sx0 + 4, sy0 + 2, CYAN)
    # The bezel's lower band: maker's strip and two knobs.
    c.hline(x0 + 6, x0 + 15, y1 - 3, DARK_GREY)
    for kx in (x1 - 12, x1 - 7):
        c.fill_rect(kx, y1 - 4, kx + 2, y1 - 2, DARK_GREY)
        c.put(kx, y1 - 4, WHITE)
    c.put(x1 - 16, y1 - 3, LIGHT_GREEN)


def keyboard(c, x0, y0, x1, y1):
    """A keyboard in perspective: the back row narrower than the front."""
    rows = y1 - y0
    shift = 4
    for y in range(y0, y1 + 1):
        inset = shift * (y1 - y) / rows
        c.hline(int(x0 + inset), int(x1 - inset), y, GREY)
    c.hline(x0 + shift, x1 - shift, y0, WHITE)
    c.hline(x0, x1, y1, DARK_GREY)
    c.hline(x0 + 1, x1 - 1, y1 + 1, BLACK)
    # Key rows: light keys with dark gaps.
    for r, ky in enumerate(range(y0 + 2, y1 - 1, 2)):
        inset = int(shift * (y1 - ky) / rows) + 3
        for kx in range(x0 + inset, x1 - inset, 4):
            width = 2 if not (r == 3 and x0 + 22 < kx < x1 - 30) else 3
            c.hline(kx, kx + width, ky, WHITE)
            c.hline(kx, kx + width, ky + 1, DARK_GREY)
    # The space bar.
    c.hline(x0 + 24, x1 - 32, y1 - 2, WHITE)


def mouse(c, x0, y0):
    c.ellipse(x0 + 6, y0 + 5, 6.5, 4.5, BLACK)
    c.ellipse(x0 + 6, y0 + 4.5, 5.8, 3.8,
              lambda x, y, u, v: WHITE if u + v < -0.7 else (GREY if u + v < 0.7 else DARK_GREY))
    c.line(x0 + 4, y0 + 1, x0 + 3, y0 + 4, DARK_GREY)
    c.line(x0 + 6, y0 + 1, x0 + 6, y0 + 3, DARK_GREY)
    # Its cable to the keyboard.
    c.polyline([(x0 + 1, y0 + 3), (x0 - 3, y0 - 1), (x0 - 8, y0 - 2), (x0 - 12, y0 + 1)],
               DARK_GREY)


def floppy(c, x0, y0, body, label):
    """A 3.5-inch disk seen from the front, standing."""
    c.fill_rect(x0, y0, x0 + 13, y0 + 13, body[1])
    c.hline(x0, x0 + 13, y0, body[2])
    c.vline(x0, y0, y0 + 13, body[2])
    c.vline(x0 + 13, y0 + 1, y0 + 13, body[0])
    c.fill_rect(x0 + 4, y0 + 1, x0 + 9, y0 + 4, GREY)
    c.fill_rect(x0 + 7, y0 + 2, x0 + 8, y0 + 3, DARK_GREY)
    c.fill_rect(x0 + 2, y0 + 7, x0 + 11, y0 + 13, WHITE)
    c.hline(x0 + 3, x0 + 9, y0 + 9, label)
    c.hline(x0 + 3, x0 + 7, y0 + 11, label)


def disk_box(c, x0, y0):
    disks = [(BLUE, LIGHT_BLUE, WHITE), (RED, LIGHT_RED, WHITE), (BLACK, DARK_GREY, GREY),
             (GREEN, LIGHT_GREEN, WHITE)]
    for i, body in enumerate(disks):
        floppy(c, x0 + 3 + i * 9, y0 - 6 + (i % 2) * 2, body,
               [RED, BLUE, LIGHT_MAGENTA, BLUE][i])
    # The box they stand in, in front of them.
    c.fill_rect(x0, y0 + 5, x0 + 48, y0 + 12,
                lambda x, y: ramp([DARK_GREY, GREY], x, y, 0.9 - (x - x0) / 70.0))
    c.hline(x0, x0 + 48, y0 + 5, WHITE)
    c.vline(x0 + 48, y0 + 5, y0 + 12, BLACK)
    c.fill_rect(x0 + 14, y0 + 7, x0 + 34, y0 + 10, BLACK)
    c.hline(x0 + 16, x0 + 32, y0 + 8, lambda x, y: YELLOW if x % 4 else BLACK)


def plant(c, x0, y0):
    """A potted plant: a red pot and a fan of leaves."""
    for angle_x, top_y, colour in [(-9, 2, GREEN), (-4, 0, LIGHT_GREEN), (2, 1, GREEN),
                                   (7, 4, LIGHT_GREEN), (-11, 9, LIGHT_GREEN), (10, 10, GREEN)]:
        tip = (x0 + 8 + angle_x, y0 + top_y)
        mid = ((x0 + 8.5 + tip[0]) / 2, (y0 + 21 + tip[1]) / 2)
        c.polygon([(x0 + 7, y0 + 21), (mid[0] - 2.5, mid[1]), tip, (mid[0] + 2.5, mid[1]),
                   (x0 + 10, y0 + 21)], colour)
        c.line(x0 + 8.5, y0 + 21, tip[0], tip[1], GREEN if colour == LIGHT_GREEN else
               LIGHT_GREEN)
    c.polygon([(x0 + 1, y0 + 20), (x0 + 16, y0 + 20), (x0 + 14, y0 + 31), (x0 + 3, y0 + 31)],
              lambda x, y: LIGHT_RED if x < x0 + 6 else (RED if x < x0 + 13 else BROWN))
    c.hline(x0, x0 + 17, y0 + 20, LIGHT_RED)
    c.hline(x0, x0 + 17, y0 + 21, RED)


def draw():
    c = Canvas(WIDTH, HEIGHT)
    desk(c)
    disk_box(c, 104, 18)
    plant(c, 160, 4)
    system_unit(c, 2, 30, 87, DESK_TOP - 1)
    monitor(c, 14, 0, 71, 32)
    c.fill_rect(34, 30, 52, 31, DARK_GREY)  # the monitor's foot
    keyboard(c, 98, 33, 172, 42)
    mouse(c, 182, 35)
    return c
