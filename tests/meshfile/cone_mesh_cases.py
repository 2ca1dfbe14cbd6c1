"""The cones and file options on which another build of cone-mesh (the
Windows one under Wine, the browser one under Node.js) must write the Linux
program's files byte for byte: every format and every option that changes
the bytes."""

import os

CONES = (
    ("default", []),
    ("flat 7 x 4", ["--flat", "--sectors", "7", "--stacks", "4"]),
    # The shapes: their vertices come from other sums and turns (the top
    # ring, the cut faces, a direction of any length), and every float must
    # still come out the same.
    ("frustum wedge", ["--top-radius", "0.3", "--sweep", "123.4", "--start", "-20",
                       "--origin", "base", "--sectors", "11", "--stacks", "3"]),
    ("tilted open flat", ["--flat", "--up", "0.3,-2,7", "--caps", "cuts,top", "--top-radius",
                          "1.7", "--sweep", "300", "--drop-zero-area", "--origin", "top"]),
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
    ("cone-tangents.ply", ["--tangents"]),
    ("cone-tangents-ascii.ply", ["--ascii", "--tangents"]),
    ("cone-tangents.gltf", ["--tangents", "--lines"]),
    ("cone.3mf", []),
    ("cone-inch.3mf", ["--unit", "inch"]),
)

# The cones whose caps leave them open, which 3MF, holding closed solids
# only, refuses.
OPEN_CONES = ("tilted open flat",)


def file_cases(cones=CONES):
    """(cone, file name, arguments) for every cone and file it can be."""
    for cone, cone_args in cones:
        for name, format_args in FORMATS:
            if not (cone in OPEN_CONES and name.endswith(".3mf")):
                yield cone, name, cone_args + format_args


def written_report(report, name):
    """The report with the file's name, which each test gives its own
    prefix, taken out of the line that says what was written."""
    return report.replace(name.encode(), b"FILE")

GRID = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                    "data", "grid512.bmp")


def read(path):
    with open(path, "rb") as file:
        return file.read()
