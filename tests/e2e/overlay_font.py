"""Where the overlay's texts should light the screen, computed from the
embedded font as the program reads it (printed by the font_dump tool).

The font is drawn at scale 1 with whole-pixel pen origins and a nearest
magnification filter, so every atlas texel lands on exactly one pixel and a
glyph's ink shows in the text colour, untouched by filtering.
"""

import os
import subprocess


class Glyph:
    def __init__(self, x=0, y=0, width=0, height=0, xoffset=0, yoffset=0, xadvance=0):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.xoffset, self.yoffset, self.xadvance = xoffset, yoffset, xadvance


def whole(v):
    """Adds 0.5 and truncates toward zero, as the renderer does."""
    return int(v + 0.5)


class OverlayFont:
    def __init__(self):
        dump = subprocess.run([os.environ["CONE_FONT_DUMP"]], capture_output=True, text=True,
                              check=True).stdout.splitlines()
        self.glyphs, self.kernings, self.atlas = {}, {}, []
        rows = iter(dump)
        for line in rows:
            fields = line.split()
            if fields[0] == "metrics":
                self.line_height, self.base = int(fields[1]), int(fields[2])
            elif fields[0] == "glyph":
                self.glyphs[int(fields[1])] = Glyph(*map(int, fields[2:]))
            elif fields[0] == "kerning":
                self.kernings[(int(fields[1]), int(fields[2]))] = int(fields[3])
            elif fields[0] == "atlas":
                self.atlas = [[c == "#" for c in row] for row in rows]

    def width(self, text):
        pen, previous = 0, 0
        for c in text.encode("latin-1"):
            pen += self.kernings.get((previous, c), 0) + self.glyphs.get(c, Glyph()).xadvance
            previous = c
        return pen

    def ink(self, x, y, text, window_height):
        """Screen pixels (column, row from the top) that `text` drawn with its
        pen origin at window point (x, y) covers with ink."""
        origin_x, origin_y = whole(x), whole(y)
        lit = set()
        pen, previous = 0, 0
        for c in text.encode("latin-1"):
            glyph = self.glyphs.get(c, Glyph())
            kerning = self.kernings.get((previous, c), 0)
            left = origin_x + pen + kerning + glyph.xoffset
            top = origin_y + self.base - glyph.yoffset  # window y of the quad's top edge
            for r in range(glyph.height):
                atlas_row = self.atlas[glyph.y + r]
                for col in range(glyph.width):
                    if atlas_row[glyph.x + col]:
                        window_y = top - 1 - r
                        lit.add((left + col, window_height - 1 - window_y))
            pen += kerning + glyph.xadvance
            previous = c
        return lit

    def line_band(self, x, y, text, window_height):
        """Screen rectangle [x0, x1) x [y0, y1) of one text line: from the
        pen origin to its advance, from the top of the line to its bottom."""
        origin_x, origin_y = whole(x), whole(y)
        top_row = window_height - (origin_y + self.base)
        bottom_row = window_height - (origin_y + self.base - self.line_height)
        return (max(origin_x, 0), max(top_row, 0), origin_x + self.width(text),
                min(bottom_row, window_height))
