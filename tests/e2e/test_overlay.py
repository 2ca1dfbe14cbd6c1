"""The text overlay on screen: the six parameter lines and the hint in
white, the frame rate in yellow, each pixel where the font puts it."""

import re
import time
import unittest

from harness import Demo
from overlay_font import OverlayFont

WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
BACKGROUND = (0, 0, 0)
HINT = "Press SPACE to change the number of stacks"


def info_lines(stacks, vertices, indices):
    return ["Base Radius: 1.000", "Height: 2.000", "Sector Count: 36",
            "Stack Count: %d" % stacks, "Vertex Count: %d" % vertices,
            "Index Count: %d" % indices]


class Overlay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.font = OverlayFont()

    def assertTextDrawn(self, image, x, y, text, colour):
        """Every pixel of the text's line band is the colour where the glyphs
        have ink and the cleared background elsewhere."""
        ink = self.font.ink(x, y, text, image.height)
        x0, y0, x1, y1 = self.font.line_band(x, y, text, image.height)
        wrong = [(column, row, image.pixel(column, row))
                 for row in range(y0, y1) for column in range(x0, x1)
                 if image.pixel(column, row) != (colour if (column, row) in ink else BACKGROUND)]
        self.assertEqual(len(wrong), 0, "%r at (%s, %s): %d wrong pixels, first %s"
                         % (text, x, y, len(wrong), wrong[:3]))

    def read_frame_rate(self, image):
        """Decodes the right-aligned yellow text on the first line's band,
        glyph cell by glyph cell, and checks the whole decode pixel for pixel."""
        y = image.height - self.font.base
        candidates = "0123456789. FPS"
        for length in range(5, 16):
            x = image.width - 10 * length - 1
            text = ""
            for cell in range(length):
                def agreement(c):
                    ink = self.font.ink(x + 10 * cell, y, c, image.height)
                    return sum(image.pixel(col, row) == YELLOW for col, row in ink) - \
                        sum(image.pixel(col, row) != YELLOW for col, row in ink)
                text += max(candidates, key=agreement)
            x0, y0, _, y1 = self.font.line_band(x, y, text, image.height)
            nothing_before = all(image.pixel(column, row) == BACKGROUND
                                 for row in range(y0, y1) for column in range(x0 - 20, x0))
            try:
                self.assertTextDrawn(image, x, y, text, YELLOW)
            except AssertionError:
                continue
            if nothing_before:
                return text
        self.fail("no frame-rate text found in the top-right corner")

    def test_lines_hint_and_frame_rate_where_they_belong(self):
        with Demo() as demo:
            demo.wait_for_window()
            # After the first second the rate is a real measurement.
            time.sleep(1.0)
            image = demo.screenshot()
            demo.key("space")
            one_stack = demo.screenshot()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)

        top = image.height - self.font.base
        self.assertEqual(top, 485)
        for number, text in enumerate(info_lines(18, 740, 3996)):
            self.assertTextDrawn(image, 1, top - number * self.font.line_height, text, WHITE)
        self.assertTextDrawn(image, 1, 1, HINT, WHITE)
        rate = self.read_frame_rate(image)
        self.assertRegex(rate, re.compile(r"^\d+\.\d FPS$"))
        self.assertGreater(float(rate.split()[0]), 1.0)

        # One stack: 2 rings of 37 side vertices, base centre and 36 ring
        # vertices; 36 side quads and 36 base triangles.
        for number, text in enumerate(info_lines(1, 111, 324)):
            self.assertTextDrawn(one_stack, 1, top - number * self.font.line_height, text, WHITE)


if __name__ == "__main__":
    unittest.main()
