"""Start-up, log lines and the ways the program ends."""

import os
import shutil
import unittest

from harness import Demo, temporary_directory

SMOOTH_CONE_REPORT = [
    "===== Cone =====",
    "   Base Radius: 1",
    "        Height: 2",
    "  Sector Count: 36",
    "   Stack Count: 18",
    "Smooth Shading: true",
    "       Up Axis: Y",
    "Triangle Count: 1332",
    "   Index Count: 3996",
    "  Vertex Count: 740",
    "  Normal Count: 740",
    "TexCoord Count: 740",
]


class StartAndQuit(unittest.TestCase):
    def test_log_lines_in_order_and_escape_exits_cleanly(self):
        with Demo() as demo:
            demo.wait_for_window()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)
            lines = demo.output()

        self.assertEqual(lines[:12], SMOOTH_CONE_REPORT, "the cone report comes first")
        self.assertEqual(lines[12], "GLFW window is created: 1500x500 (Framebuffer: 1500x500)")
        self.assertTrue(lines[13].startswith("OpenGL Version: "), lines[13])
        self.assertGreater(len(lines[13]), len("OpenGL Version: "))
        self.assertTrue(lines[14].startswith("GLSL Version: "), lines[14])
        self.assertEqual(lines[-1], "Terminate program")
        # A normal start prints no shader logs and no window-system errors.
        self.assertEqual(len(lines), 16, "\n".join(lines))

    def test_without_a_display_the_window_error_ends_the_run(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        with Demo(env=env) as demo:
            self.assertEqual(demo.wait_exit(), 1)
            lines = demo.output()
        self.assertEqual(lines, SMOOTH_CONE_REPORT + ["[ERROR] Failed to create GLFW window"])

    def test_missing_texture_file_still_runs(self):
        empty = temporary_directory(self)
        with Demo(cwd=empty) as demo:
            demo.wait_for_window()
            without = demo.screenshot()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)
            self.assertEqual(demo.output()[-1], "Terminate program")

        with Demo() as demo:
            demo.wait_for_window()
            textured = demo.screenshot()
            demo.key("Escape")
            demo.wait_exit()

        # Left and middle cones look the same either way; the right one
        # keeps only its highlight, so it is much darker without the grid.
        def right_cone_brightness(image):
            return sum(image.region(1000, 80, 1500, 420))

        self.assertEqual(without.region(0, 40, 900, 500), textured.region(0, 40, 900, 500))
        self.assertLess(right_cone_brightness(without), right_cone_brightness(textured) * 0.6)

    def test_unreadable_texture_file_still_runs(self):
        folder = temporary_directory(self)
        with open(os.path.join(folder, "grid512.bmp"), "wb") as broken:
            broken.write(b"BM" + bytes(10))
        with Demo(cwd=folder) as demo:
            demo.wait_for_window()
            demo.key("Escape")
            self.assertEqual(demo.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
