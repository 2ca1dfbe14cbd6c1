"""The desktop program's pictures that the browser tests hold the page to:
the real cone-demo under the X server named by DISPLAY, driven by xdotool
(tests/e2e/harness.py), each picture saved as raw RGB rows, 1500 x 500 x 3
bytes, top row first:

  first.rgb   the first frames          lines.rgb, points.rgb, filled.rgb
  stacks1.rgb after D three times and Space
and transcript.txt, what the program printed, Escape's line included.

  CONE_DEMO=build/bin/cone-demo CONE_DATA_DIR=data \\
      /usr/bin/python3 tests/web/desktop_pictures.py OUTDIR
"""

import os
import sys

# The program runs in its data folder: its path must not depend on ours.
for variable in ("CONE_DEMO", "CONE_DATA_DIR"):
    if os.environ.get(variable):
        os.environ[variable] = os.path.abspath(os.environ[variable])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)

    def save(name, image):
        with open(os.path.join(out_dir, name + ".rgb"), "wb") as file:
            file.write(image.data)

    with harness.Demo() as demo:
        demo.wait_for_window()
        save("first", demo.screenshot())
        for name in ("lines", "points", "filled"):
            demo.key("d")
            save(name, demo.screenshot())
        demo.key("space")
        save("stacks1", demo.screenshot())
        demo.key("Escape")
        status = demo.wait_exit()
        with open(os.path.join(out_dir, "transcript.txt"), "w") as file:
            file.write("\n".join(demo.output()) + "\n")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
