"""Start-up, log lines and the ways the program ends."""

import os
import subprocess
import unittest

from harness import DATA_DIR, Demo, request_close, temporary_directory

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

    def test_closing_through_the_window_manager_exits_cleanly(self):
        with Demo() as demo:
            window = demo.wait_for_window()
            request_close(window)
            self.assertEqual(demo.wait_exit(), 0)
            lines = demo.output()
        self.assertEqual(lines[:12], SMOOTH_CONE_REPORT)
        self.assertEqual(lines[-1], "Terminate program")
        self.assertEqual(len(lines), 16, "\n".join(lines))

    def test_without_a_core_context_the_window_error_ends_the_run(self):
        no_display = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        # A display whose driver offers OpenGL 3.0 at most.
        old_driver = dict(os.environ, MESA_GL_VERSION_OVERRIDE="3.0")
        for name, env in (("no display", no_display), ("no 3.3 core context", old_driver)):
            with self.subTest(name), Demo(env=env) as demo:
                self.assertEqual(demo.wait_exit(), 1)
                self.assertEqual(demo.output(),
                                 SMOOTH_CONE_REPORT + ["[ERROR] Failed to create GLFW window"])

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

    def test_a_texture_that_cannot_be_made_is_said_on_standard_error(self):
        def run(folder):
            with Demo(cwd=folder, separate_stderr=True) as demo:
                demo.wait_for_window()
                demo.key("Escape")
                self.assertEqual(demo.wait_exit(), 0)
                return demo.output(), demo.errors()

        good_output, good_errors = run(DATA_DIR)
        self.assertEqual(good_errors, [])

        with open(os.path.join(DATA_DIR, "grid512.bmp"), "rb") as grid:
            picture = grid.read()
        cases = [("missing", None), ("empty", b""), ("header only", b"BM" + bytes(10)),
                 ("cut at 2000 bytes", picture[:2000])]
        for name, content in cases:
            with self.subTest(name):
                folder = temporary_directory(self)
                path = os.path.join(folder, "grid512.bmp")
                if content is not None:
                    with open(path, "wb") as broken:
                        broken.write(content)
                message = subprocess.run([os.environ["CONE_BMP_MESSAGE"], path],
                                         capture_output=True, text=True,
                                         check=True).stdout.rstrip("\n")
                self.assertNotEqual(message, "No error.")
                output, errors = run(folder)
                self.assertEqual(output, good_output)
                self.assertEqual(errors, ["cone-demo: grid512.bmp: " + message])


if __name__ == "__main__":
    unittest.main()
