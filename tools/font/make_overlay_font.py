#!/usr/bin/python3
"""Renders the overlay's 20-pixel monospaced bitmap font into C++ data.

Regenerate with Debian's own Python (it has python3-freetype) and the
fonts-courier-prime package installed:

    /usr/bin/python3 tools/font/make_overlay_font.py > src/cone/font/FontCourier20.cpp
    clang-format --dry-run --Werror src/cone/font/FontCourier20.cpp

The output is deterministic: the same font file gives the same bytes. It is
committed, so building the program needs neither Python nor the font package.

What comes out is a descriptor in the BMFont text format and a 256 x 80
atlas of one byte per texel (0 transparent, 255 opaque), rows top first.
The glyphs are rendered with the font's own hinting in monochrome, cropped to
their inked box and packed first-fit with a one-texel gutter. A few glyph
rectangles are fixed by the program's font format and are pinned before the
packer runs; the generator checks that the rendering reproduces them.
"""

import sys

import freetype

FONT_PATH = "/usr/share/fonts/opentype/courier-prime/Courier Prime.otf"

ATLAS_WIDTH = 256
ATLAS_HEIGHT = 80
# Glyphs are packed into columns 0..254 and rows 0..76, the area the font
# format allows; the rest of the atlas stays transparent.
PACK_WIDTH = 255
PACK_HEIGHT = 77
LINE_HEIGHT = 20
BASE = 15
ADVANCE = 10

GLYPH_IDS = list(range(32, 127)) + list(range(160, 256))

# 26.6 fixed-point character size: 16.75 x 17 pixels at 72 dpi. This size
# makes the hinted advance exactly 10 and reproduces the pinned rows below.
CHAR_WIDTH_26_6 = 1072
CHAR_HEIGHT_26_6 = 1088

# Code points the font cannot render as needed: the micro sign is missing
# (the Greek mu has the same shape) and the soft hyphen renders empty.
STAND_INS = {0xB5: 0x3BC, 0xAD: ord("-")}

# The blanks are transparent 3 x 1 rectangles below the baseline.
BLANKS = {32: (51, 73), 160: (55, 72)}
BLANK_SHAPE = (3, 1, -1, 19)  # width, height, xoffset, yoffset

# id -> (x, y, width, height, xoffset, yoffset) fixed by the font format.
PINNED = {
    32: (51, 73, 3, 1, -1, 19),
    65: (95, 40, 10, 10, 0, 5),
    103: (158, 28, 8, 11, 1, 7),
    160: (55, 72, 3, 1, -1, 19),
    197: (0, 0, 10, 15, 0, 0),
    253: (11, 0, 10, 15, 0, 3),
}

COPYRIGHT_NOTICE = ("Copyright (c) 2015 Quote-Unquote Apps (http://quoteunquoteapps.com),\n"
                    "// with Reserved Font Name Courier Prime.")

HEADER_LINES = [
    "",
    'info face="Courier New" size=20 bold=0 italic=0 charset="" unicode=1 stretchH=100 '
    "smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=0",
    "common lineHeight=20 base=15 scaleW=256 scaleH=80 pages=1 packed=0 alphaChnl=1 "
    "redChnl=0 greenChnl=0 blueChnl=0",
    'page id=0 data="bitmapCourier20"',
    "chars count=%d" % len(GLYPH_IDS),
]


class Glyph:
    def __init__(self, glyph_id, rows, xoffset, yoffset):
        self.id = glyph_id
        self.rows = rows  # list of lists of 0 / 255, cropped to the ink
        self.width = len(rows[0]) if rows else 0
        self.height = len(rows)
        self.xoffset = xoffset
        self.yoffset = yoffset
        self.x = None
        self.y = None


def fail(message):
    sys.stderr.write("make_overlay_font: %s\n" % message)
    sys.exit(1)


def render(face, code_point):
    """Returns (rows, bitmap_left, bitmap_top) of a hinted monochrome glyph."""
    if face.get_char_index(code_point) == 0:
        fail("the font has no glyph for U+%04X" % code_point)
    face.load_char(chr(code_point), freetype.FT_LOAD_TARGET_MONO)
    slot = face.glyph
    if slot.advance.x != ADVANCE * 64:
        fail("U+%04X advances %s/64 pixels, not %d" % (code_point, slot.advance.x, ADVANCE))
    slot.render(freetype.FT_RENDER_MODE_MONO)
    bitmap = slot.bitmap
    rows = []
    for r in range(bitmap.rows):
        line = bitmap.buffer[r * bitmap.pitch:(r + 1) * bitmap.pitch]
        rows.append([255 if line[c >> 3] & (0x80 >> (c & 7)) else 0 for c in range(bitmap.width)])
    return rows, slot.bitmap_left, slot.bitmap_top


def crop(rows):
    """Crops to the inked box; returns (cropped rows, x0, y0)."""
    inked_rows = [r for r, line in enumerate(rows) if any(line)]
    inked_cols = [c for c in range(len(rows[0]) if rows else 0) if any(line[c] for line in rows)]
    if not inked_rows:
        return [], 0, 0
    y0, y1 = inked_rows[0], inked_rows[-1] + 1
    x0, x1 = inked_cols[0], inked_cols[-1] + 1
    return [line[x0:x1] for line in rows[y0:y1]], x0, y0


def make_glyphs(face):
    glyphs = {}
    for glyph_id in GLYPH_IDS:
        if glyph_id in BLANKS:
            width, height, xoffset, yoffset = BLANK_SHAPE
            glyphs[glyph_id] = Glyph(glyph_id, [[0] * width for _ in range(height)], xoffset,
                                     yoffset)
            continue
        rows, left, top = render(face, STAND_INS.get(glyph_id, glyph_id))
        cropped, x0, y0 = crop(rows)
        if not cropped:
            fail("glyph %d has no ink" % glyph_id)
        glyphs[glyph_id] = Glyph(glyph_id, cropped, left + x0, BASE - (top - y0))
    return glyphs


class Occupancy:
    """Texels taken by placed glyphs, each grown by the one-texel gutter."""

    def __init__(self):
        self.taken = [[False] * PACK_WIDTH for _ in range(PACK_HEIGHT)]

    def fits(self, x, y, width, height):
        if x + width > PACK_WIDTH or y + height > PACK_HEIGHT:
            return False
        return not any(any(self.taken[r][x:x + width]) for r in range(y, y + height))

    def take(self, x, y, width, height):
        for r in range(max(0, y - 1), min(PACK_HEIGHT, y + height + 1)):
            for c in range(max(0, x - 1), min(PACK_WIDTH, x + width + 1)):
                self.taken[r][c] = True


def pack(glyphs):
    occupancy = Occupancy()
    for glyph_id, (x, y, width, height, xoffset, yoffset) in sorted(PINNED.items()):
        glyph = glyphs[glyph_id]
        rendered = (glyph.width, glyph.height, glyph.xoffset, glyph.yoffset)
        if rendered != (width, height, xoffset, yoffset):
            fail("glyph %d renders as %s, the format fixes %s" %
                 (glyph_id, rendered, (width, height, xoffset, yoffset)))
        if not occupancy.fits(x, y, width, height):
            fail("pinned glyph %d overlaps another" % glyph_id)
        occupancy.take(x, y, width, height)
        glyph.x, glyph.y = x, y

    free = [g for g in glyphs.values() if g.x is None]
    free.sort(key=lambda g: (-g.height, -g.width, g.id))
    for glyph in free:
        placed = False
        for y in range(PACK_HEIGHT - glyph.height + 1):
            for x in range(PACK_WIDTH - glyph.width + 1):
                if occupancy.fits(x, y, glyph.width, glyph.height):
                    occupancy.take(x, y, glyph.width, glyph.height)
                    glyph.x, glyph.y = x, y
                    placed = True
                    break
            if placed:
                break
        if not placed:
            fail("glyph %d does not fit into the atlas" % glyph.id)


def make_atlas(glyphs):
    atlas = bytearray(ATLAS_WIDTH * ATLAS_HEIGHT)
    for glyph in glyphs.values():
        for r, line in enumerate(glyph.rows):
            start = (glyph.y + r) * ATLAS_WIDTH + glyph.x
            atlas[start:start + glyph.width] = bytes(line)
    return atlas


def descriptor_lines(glyphs):
    lines = list(HEADER_LINES)
    for glyph_id in GLYPH_IDS:
        g = glyphs[glyph_id]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d "
                     "xadvance=%d page=0 chnl=15" %
                     (glyph_id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, ADVANCE))
    return lines


def c_escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def c_line(text, limit=100):
    """One descriptor line as adjacent string literals that fit the column limit."""
    indent = "    "
    words = (text + "\n").split(" ")
    literals = []
    current = ""
    for i, word in enumerate(words):
        piece = word if i == len(words) - 1 else word + " "
        if current and len(indent) + len(c_escape(current + piece)) + 2 > limit:
            literals.append(current)
            current = ""
        current += piece
    literals.append(current)
    return "\n".join('%s"%s"' % (indent, c_escape(literal)) for literal in literals)


def write_source(out, lines, atlas, copyright_notice):
    out.write("""\
// The overlay font as compiled-in data: a descriptor in the BMFont text
// format and its 256 x 80 atlas, one byte per texel (0 or 255), rows top first.
//
// Generated by tools/font/make_overlay_font.py; do not edit by hand.
//
// The glyphs are rendered from the Courier Prime typeface:
// %s
// The atlas is a Modified Version of that Font Software and is distributed
// under the SIL Open Font License 1.1: see OFL.txt beside this file for the
// notice and the licence text. Under the licence's Reserved Font Name rule
// this bitmap does not carry the typeface's name.
#include <cone/font/FontCourier20.h>

namespace cone {

// The face name is a fixed text of the format: the glyphs are not Courier New.
const char fontDescriptor[] =
""" % copyright_notice)
    out.write("\n".join(c_line(line) for line in lines))
    out.write(";\n\n")
    out.write("// One atlas row is sixteen lines of sixteen texels.\n")
    out.write("// clang-format off\n")
    out.write("const unsigned char bitmapCourier20[%d] = {\n" % len(atlas))
    for row in range(ATLAS_HEIGHT):
        out.write("    // row %d\n" % row)
        for start in range(0, ATLAS_WIDTH, 16):
            chunk = atlas[row * ATLAS_WIDTH + start:row * ATLAS_WIDTH + start + 16]
            out.write("    " + " ".join("0x%02x," % b for b in chunk) + "\n")
    out.write("};\n")
    out.write("// clang-format on\n")
    out.write("\n} // namespace cone\n")


def main():
    face = freetype.Face(FONT_PATH)
    face.set_char_size(CHAR_WIDTH_26_6, CHAR_HEIGHT_26_6, 72, 72)
    glyphs = make_glyphs(face)
    pack(glyphs)
    atlas = make_atlas(glyphs)
    notice = COPYRIGHT_NOTICE
    write_source(sys.stdout, descriptor_lines(glyphs), atlas, notice)


if __name__ == "__main__":
    main()
