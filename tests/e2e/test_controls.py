"""Keyboard and mouse: what the user sees change, and change back."""

import unittest

from harness import Demo, xdotool


class Controls(unittest.TestCase):
    def setUp(self):
        self.demo = Demo()
        self.demo.__enter__()
        self.addCleanup(self.demo.__exit__, None, None, None)
        self.demo.wait_for_window()
        self.first = self.demo.screenshot()

    def tearDown(self):
        self.demo.key("Escape")
        self.assertEqual(self.demo.wait_exit(), 0)
        self.assertEqual(self.demo.output()[-1], "Terminate program")

    def test_space_steps_the_stacks_and_eighteen_presses_come_back(self):
        self.demo.key("space")
        one_stack = self.demo.screenshot()
        self.assertNotEqual(one_stack.scene(), self.first.scene())
        self.demo.key(*["space"] * 17)
        self.assertEqual(self.demo.screenshot().scene(), self.first.scene())

    def test_d_cycles_fill_line_point(self):
        self.demo.key("d")
        lines = self.demo.screenshot()
        self.demo.key("d")
        points = self.demo.screenshot()
        self.demo.key("d")
        filled = self.demo.screenshot()

        def cone_pixels(image):
            return image.count_lit(100, 60, 1450, 440)

        self.assertLess(cone_pixels(lines), cone_pixels(self.first) / 2)
        self.assertLess(cone_pixels(points), cone_pixels(lines))
        self.assertEqual(filled.scene(), self.first.scene())

    def test_left_drag_turns_and_dragging_back_restores(self):
        self.demo.drag(1, (750, 250), (840, 280))
        turned = self.demo.screenshot()
        self.assertNotEqual(turned.scene(), self.first.scene())
        self.demo.drag(1, (840, 280), (750, 250))
        self.assertEqual(self.demo.screenshot().scene(), self.first.scene())

    def test_right_drag_down_brings_the_cones_nearer(self):
        self.demo.drag(3, (750, 200), (750, 205))
        nearer = self.demo.screenshot()
        middle = (520, 40, 980, 480)
        self.assertGreater(nearer.count_lit(*middle), self.first.count_lit(*middle) * 1.1)

    def test_window_resize_prints_the_new_sizes(self):
        xdotool("windowsize", self.demo.window, 900, 400)
        line = self.demo.wait_for_line(lambda l: l.startswith("Framebuffer resized: "))
        self.assertEqual(line, "Framebuffer resized: 900x400 (Window: 900x400)")

    def test_a_window_too_large_to_draw_is_brought_back_and_survives(self):
        def resize(width, height, *expected):
            start = len(self.demo.output())
            xdotool("windowsize", self.demo.window, width, height)
            for size in expected or [(width, height)]:
                line = "Framebuffer resized: %dx%d (Window: %dx%d)" % (size * 2)
                # A frame near the limit takes llvmpipe seconds, and the
                # next event is only handled after it.
                self.demo.wait_for_line(lambda l: l == line, timeout=120, start=start)
                start = self.demo.output().index(line, start) + 1

        # Straight from the normal size, where hundreds of frames a second
        # leave the most chances for a resize to land between the frame's
        # size check and the driver's own reading of the size; then again
        # from a window whose frames take llvmpipe a good part of a second.
        # llvmpipe draws at most 16384 x 16384 (GL_MAX_VIEWPORT_DIMS).
        resize(32767, 32767, (32767, 32767), (16384, 16384))
        resize(1500, 500)
        resize(8192, 8192)
        resize(32767, 32767, (32767, 32767), (16384, 16384))
        geometry = xdotool("getwindowgeometry", "--shell", self.demo.window)
        self.assertIn("WIDTH=16384\nHEIGHT=16384", geometry)

        resize(1500, 500)
        self.assertTrue(self.demo.wait_for_scene(self.first.scene()),
                        "the picture at 1500 x 500 did not come back")

if __name__ == "__main__":
    unittest.main()
