"""The cones and file options on which another build of cone-mesh (the
Windows one under Wine, the browser one under Node.js) must write the Linux
program's files byte for byte: every format and every option that changes
the bytes."""

import os

CONES = (
    ("default", []),
    ("flat 7 x 4", ["--flat", "--sectors", "7", "--stacks", "4"]),
)

# (file name, format options); the textured files read grid512.bmp from the
# folder the programs run in.
FORMATS = (
    ("cone.ply", []),
    ("cone-ascii.ply", ["--ascii"]),
    ("cone-lines.ply", ["--ascii", "--lines"]),
    ("cone.obj", []),
    ("cone-lines.obj", ["--lines"]),
    ("cone-weld-lines.obj", ["--weld", "--lines"]),
    ("cone.stl", []),
    ("cone-ascii.stl", ["--ascii"]),
    ("cone.glb", []),
    ("cone-lines.gltf", ["--lines"]),
    ("cone-texture.glb", ["--lines", "--texture", "grid512.bmp"]),
    ("cone-texture.gltf", ["--texture", "grid512.bmp"]),
    ("cone-exact.stl", ["--exact"]),
)

GRID = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                    "data", "grid512.bmp")


def read(path):
    with open(path, "rb") as file:
        return file.read()
