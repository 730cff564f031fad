#!/usr/bin/env python3
"""Builds the 8x16 code page 437 character set from Unicode console fonts.

Reads PSF1/PSF2 console fonts (optionally gzip-compressed) that carry a
Unicode table, picks the glyph for each of the 256 code page 437 characters
and writes them as a raw 4096-byte file: glyph k at bytes 16k..16k+15, top
scan line first, bit 7 the leftmost pixel.

Usage:
  make_font.py [SOURCE ...] [-o OUTPUT]

Each SOURCE is a font file or a folder; a folder stands for its
*-VGA16.psf.gz files. Without SOURCE the system console font folder is used.
Fonts are searched in order of preference (Uni2, Lat15 first, so the ASCII
shapes are the canonical ones). A glyph drawn for the character itself beats
one a font only lends it as a stand-in (256-glyph fonts map the double-line
box pieces to single-line ones, for example). Characters no font holds are
reported on stderr and drawn as a box.
"""

import argparse
import glob
import gzip
import os
import struct
import sys
import zlib

GLYPH_WIDTH = 8
GLYPH_HEIGHT = 16
GLYPH_COUNT = 256
DEFAULT_FOLDER = "/usr/share/consolefonts"
FONT_PATTERN = "*-VGA16.psf.gz"
DEFAULT_OUTPUT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "font",
    "cp437-8x16.bin")

# Fonts tried first, by file name prefix; the rest follow in name order.
PREFERRED_FONTS = ("Uni2-", "Lat15-", "Uni1-", "Lat2-")

GZIP_MAGIC = b"\x1f\x8b"

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x02
PSF1_SEPARATOR = 0xFFFF
PSF1_START_SEQUENCE = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HEADER = struct.Struct("<4sIIIIIII")
PSF2_HAS_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_START_SEQUENCE = 0xFE

# The graphic symbols the character generator shows for the control codes.
CONTROL_PICTURES = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
DELETE_PICTURE = "⌂"

# Codes that are empty on purpose: NUL, space and the no-break space.
BLANK_CODES = (0x00, 0x20, 0xFF)

# Stand-ins for characters the console fonts lack, tried in order.
SUBSTITUTES = {
    "\u25BA": ("\u25B6",),  # black right-pointing pointer -> triangle
    "\u25C4": ("\u25C0",),  # black left-pointing pointer -> triangle
}


class FontError(Exception):
    pass


def Cp437Character(code):
    if code < 0x20:
        return CONTROL_PICTURES[code]
    if code == 0x7F:
        return DELETE_PICTURE
    return bytes([code]).decode("cp437")


def ReadFontBytes(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == GZIP_MAGIC:
        try:
            data = gzip.decompress(data)
        except (OSError, EOFError, zlib.error) as e:
            raise FontError(f"{path}: bad gzip data ({e})") from e
    return data


def CheckShape(width, height, size, path):
    if (width, height) != (GLYPH_WIDTH, GLYPH_HEIGHT) or size != GLYPH_HEIGHT:
        raise FontError(f"{path}: glyphs are {width}x{height}, need "
                        f"{GLYPH_WIDTH}x{GLYPH_HEIGHT}")


def SplitGlyphs(data, offset, count, size, path):
    end = offset + count * size
    if end > len(data):
        raise FontError(f"{path}: truncated glyph data")
    return [data[offset + i * size:offset + (i + 1) * size]
            for i in range(count)], end


def ParsePsf1(data, path):
    if len(data) < 4:
        raise FontError(f"{path}: truncated PSF1 header")
    mode, height = data[2], data[3]
    count = 512 if mode & PSF1_MODE_512 else 256
    CheckShape(GLYPH_WIDTH, height, height, path)
    glyphs, pos = SplitGlyphs(data, 4, count, height, path)
    if not mode & PSF1_MODE_HAS_TABLE:
        raise FontError(f"{path}: no Unicode table")
    table = []
    for index in range(count):
        characters = []
        in_sequence = False
        while True:
            if pos + 2 > len(data):
                raise FontError(f"{path}: truncated Unicode table")
            (value,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if value == PSF1_SEPARATOR:
                break
            if value == PSF1_START_SEQUENCE:
                in_sequence = True
            elif not in_sequence:
                characters.append(chr(value))
        table.append(characters)
    return glyphs, table


def ParsePsf2(data, path):
    if len(data) < PSF2_HEADER.size:
        raise FontError(f"{path}: truncated PSF2 header")
    (_, _, header_size, flags, count, size, height,
     width) = PSF2_HEADER.unpack_from(data)
    CheckShape(width, height, size, path)
    glyphs, pos = SplitGlyphs(data, header_size, count, size, path)
    if not flags & PSF2_HAS_TABLE:
        raise FontError(f"{path}: no Unicode table")
    table = []
    for index in range(count):
        end = data.find(bytes([PSF2_SEPARATOR]), pos)
        if end < 0:
            raise FontError(f"{path}: truncated Unicode table")
        entry = data[pos:end]
        pos = end + 1
        singles = entry.split(bytes([PSF2_START_SEQUENCE]))[0]
        try:
            text = singles.decode("utf-8")
        except UnicodeDecodeError as e:
            raise FontError(f"{path}: bad UTF-8 in Unicode table") from e
        table.append(list(text))
    return glyphs, table


class Font:
    """The glyphs of one font file, looked up by character.

    A glyph's first Unicode entry is the character it was drawn for; the
    other entries are stand-ins the font maker chose (a single-line box piece
    for a double-line one, an arrow for a triangle), so they rank lower.
    """

    def __init__(self, path, glyphs, table):
        self.name = os.path.basename(path)
        self.own = {}
        self.stand_in = {}
        for index, characters in enumerate(table):
            if characters:
                self.own.setdefault(characters[0], glyphs[index])
            for character in characters[1:]:
                self.stand_in.setdefault(character, glyphs[index])


def LoadFont(path):
    data = ReadFontBytes(path)
    if data.startswith(PSF2_MAGIC):
        glyphs, table = ParsePsf2(data, path)
    elif data.startswith(PSF1_MAGIC):
        glyphs, table = ParsePsf1(data, path)
    else:
        raise FontError(f"{path}: not a PSF font")
    return Font(path, glyphs, table)


def FontOrder(path):
    name = os.path.basename(path)
    for rank, prefix in enumerate(PREFERRED_FONTS):
        if name.startswith(prefix):
            return (rank, name)
    return (len(PREFERRED_FONTS), name)


def ListFontFiles(sources):
    files = []
    for source in sources:
        if os.path.isdir(source):
            files.extend(glob.glob(os.path.join(source, FONT_PATTERN)))
        else:
            files.append(source)
    if not files:
        raise FontError("no font files found in " + ", ".join(sources))
    return sorted(set(files), key=FontOrder)


def BoxGlyph():
    edge = 0xFF
    sides = 0x81
    return bytes([edge] + [sides] * (GLYPH_HEIGHT - 2) + [edge])


def FindGlyph(fonts, character):
    """Returns (glyph, font name, character used, is stand-in) or None.

    A glyph drawn for the character itself or for its listed substitute wins
    over one a font merely lends it as a stand-in.
    """
    candidates = (character,) + SUBSTITUTES.get(character, ())
    for stand_in in (False, True):
        for candidate in candidates:
            for font in fonts:
                glyphs = font.stand_in if stand_in else font.own
                if candidate in glyphs:
                    return glyphs[candidate], font.name, candidate, stand_in
    return None


def BuildCharacterSet(fonts, log):
    out = bytearray()
    for code in range(GLYPH_COUNT):
        if code in BLANK_CODES:
            out += bytes(GLYPH_HEIGHT)
            log.append((code, "blank"))
            continue
        character = Cp437Character(code)
        found = FindGlyph(fonts, character)
        if found is None:
            print(f"make_font: no glyph for {code:#04x} "
                  f"U+{ord(character):04X}, drawing a box", file=sys.stderr)
            out += BoxGlyph()
            log.append((code, "box"))
            continue
        glyph, name, used, stand_in = found
        if used != character or stand_in:
            how = "a stand-in for " if stand_in else ""
            print(f"make_font: {code:#04x} U+{ord(character):04X} drawn with "
                  f"{how}U+{ord(used):04X} from {name}", file=sys.stderr)
        out += glyph
        log.append((code, name))
    return bytes(out)


def PrintSources(log):
    """Prints runs of consecutive codes taken from the same font."""
    runs = []
    for code, label in log:
        if runs and runs[-1][2] == label:
            runs[-1][1] = code
        else:
            runs.append([code, code, label])
    for first, last, label in runs:
        print(f"  {first:#04x}-{last:#04x} {label}", file=sys.stderr)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sources", nargs="*", default=[DEFAULT_FOLDER],
                        help="font files or folders of *-VGA16.psf.gz files")
    parser.add_argument("-o", "--output", default=DEFAULT_OUTPUT)
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="list which font each code range came from")
    args = parser.parse_args()
    try:
        fonts = [LoadFont(path) for path in ListFontFiles(args.sources)]
        log = []
        data = BuildCharacterSet(fonts, log)
        if len(data) != GLYPH_COUNT * GLYPH_HEIGHT:
            raise FontError(f"built {len(data)} bytes")
        if args.verbose:
            PrintSources(log)
        with open(args.output, "wb") as f:
            f.write(data)
    except (OSError, FontError) as e:
        print(f"make_font: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(Main())
