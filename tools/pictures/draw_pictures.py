"""Draws the six pictures of the notes page as indexed 16-colour PNGs in
the page palette. Usage: draw_pictures.py OUTPUT_FOLDER [NAME...]"""

import os
import sys

import desk_211
import grape
import initial_t1
import logo
import palette_t2
import signature_oword

PICTURES = {
    "t1": initial_t1.draw,
    "logo": logo.draw,
    "t2": palette_t2.draw,
    "grape": grape.draw,
    "211": desk_211.draw,
    "oword": signature_oword.draw,
}


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    folder = argv[1]
    names = argv[2:] or list(PICTURES)
    for name in names:
        canvas = PICTURES[name]()
        path = os.path.join(folder, name + ".png")
        canvas.write_png(path)
        print(f"{path}: {canvas.width}x{canvas.height}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
