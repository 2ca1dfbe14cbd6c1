"""The text overlay on screen: the six parameter lines and the hint in
white, the frame rate in yellow, each pixel where the font puts it."""

import os
import re
import time
import unittest

from harness import Demo, temporary_directory
from overlay_font import OverlayFont

WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
BACKGROUND = (0, 0, 0)
HINT = "Press SPACE to change the number of stacks"


def info_lines(stacks, vertices, indices):
    return ["Base Radius: 1.000", "Height: 2.000", "Sector Count: 36",
            "Stack Count: %d" % stacks, "Vertex Count: %d" % vertices,
            "Index Count: %d" % indices]


def lit_between_text(image):
    """Lit pixels between the info lines and the hint: the cones alone."""
    return image.count_lit(0, 130, image.width, image.height - 20)


class Overlay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.font = OverlayFont()

    def assertInkDrawn(self, image, x, y, text, colour):
        """Every pixel where the glyphs have ink is the colour, whatever
        lies behind the rest of the line."""
        wrong = [(column, row, image.pixel(column, row))
                 for column, row in sorted(self.font.ink(x, y, text, image.height))
                 if 0 <= row < image.height and image.pixel(column, row) != colour]
        self.assertEqual(len(wrong), 0, "%r at (%s, %s): %d ink pixels lost, first %s"
                         % (text, x, y, len(wrong), wrong[:3]))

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
        self.assertStartTextDrawn(image)
        rate = self.read_frame_rate(image)
        self.assertRegex(rate, re.compile(r"^\d+\.\d FPS$"))
        self.assertGreater(float(rate.split()[0]), 1.0)

        # One stack: 2 rings of 37 side vertices, base centre and 36 ring
        # vertices; 36 side quads and 36 base triangles.
        for number, text in enumerate(info_lines(1, 111, 324)):
            self.assertTextDrawn(one_stack, 1, top - number * self.font.line_height, text, WHITE)

    def start_text(self, image):
        """(y, text) of the six start-up info lines and the hint, all at x = 1."""
        top = image.height - self.font.base
        return [(top - number * self.font.line_height, text)
                for number, text in enumerate(info_lines(18, 740, 3996))] + [(1, HINT)]

    def assertStartTextDrawn(self, image, check=None):
        """The six start-up info lines and the hint, each by `check`."""
        check = check or self.assertTextDrawn
        for y, text in self.start_text(image):
            check(image, 1, y, text, WHITE)

    def test_text_is_drawn_filled_in_line_and_point_modes(self):
        with Demo() as demo:
            demo.wait_for_window()
            filled = demo.screenshot()
            demo.key("d")
            lines = demo.screenshot()
            demo.key("d")
            points = demo.screenshot()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)
        # The cones keep to the middle of the window at the start distance,
        # so the text's bands hold nothing else.
        for name, image in (("lines", lines), ("points", points)):
            with self.subTest(name):
                self.assertStartTextDrawn(image)
                self.read_frame_rate(image)
                # The mode did change: the cones light fewer pixels than filled.
                self.assertLess(lit_between_text(image), lit_between_text(filled))

    def test_text_stays_over_cones_near_the_eye(self):
        # Right drags down from distance 4 by 14, 3 and 2 units at 0.2 each.
        steps = [(1.2, 14), (0.6, 3), (0.2, 2)]
        images = []
        with Demo() as demo:
            demo.wait_for_window()
            y = 200
            for _, travel in steps:
                demo.drag(3, (750, y), (750, y + travel))
                y += travel
                images.append(demo.screenshot())
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)

        for (distance, _), image in zip(steps, images):
            with self.subTest(distance=distance):
                self.assertStartTextDrawn(image, self.assertInkDrawn)
        # Near the eye the cones reach behind the text (the hint at 1.2, the
        # info lines too at 0.6), which is where depth-tested text lost ink.
        self.assertGreater(self.lit_behind_text(images[0]), 0)
        self.assertGreater(self.lit_behind_text(images[1]), 0)

    def lit_behind_text(self, image):
        """Pixels of the info lines' and the hint's bands that something
        else than ink lights."""
        count = 0
        for y, text in self.start_text(image):
            ink = self.font.ink(1, y, text, image.height)
            x0, y0, x1, y1 = self.font.line_band(1, y, text, image.height)
            count += sum(1 for row in range(y0, y1) for column in range(x0, x1)
                         if (column, row) not in ink and image.pixel(column, row) != BACKGROUND)
        return count

    def test_a_lighting_shader_that_fails_to_build_is_logged_and_the_text_stays(self):
        # Mesa writes every shader source it is given to MESA_SHADER_DUMP_PATH
        # under a name made of its stage and SHA-1, and takes a file of that
        # name from MESA_SHADER_READ_PATH in its place.
        dumped = temporary_directory(self)
        with Demo(env=dict(os.environ, MESA_SHADER_DUMP_PATH=dumped)) as demo:
            demo.wait_for_window()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)
        lighting = []
        for name in os.listdir(dumped):
            with open(os.path.join(dumped, name)) as source:
                text = source.read()
            if name.startswith("FS_") and "textureUsed" in text:
                lighting.append((name, text))
        self.assertEqual(len(lighting), 1, os.listdir(dumped))
        name, text = lighting[0]
        replacements = temporary_directory(self)
        with open(os.path.join(replacements, name), "w") as broken:
            broken.write(text + "\nnot_a_declaration;\n")

        with Demo(env=dict(os.environ, MESA_SHADER_READ_PATH=replacements)) as demo:
            demo.wait_for_window()
            image = demo.screenshot()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)
            lines = demo.output()

        self.assertTrue(lines[14].startswith("GLSL Version: "), lines)
        self.assertEqual(lines[15], "===== Fragment Shader Log =====")
        program_log = lines.index("===== GLSL Program Log =====")
        driver_log = [line for line in lines[16:program_log] if line]
        self.assertTrue(any("error" in line for line in driver_log), driver_log)
        self.assertTrue(any(line for line in lines[program_log + 1:-1]), lines)
        self.assertEqual(lines[-1], "Terminate program")
        # No cone is drawn; the overlay is all there is.
        self.assertEqual(lit_between_text(image), 0)
        self.assertStartTextDrawn(image)


if __name__ == "__main__":
    unittest.main()
