"""The layers of docs/ARCHITECTURE.md hold in the sources: every include of
a project header in a module's files names a module that its row of the
table allows. The table is read from the document itself, so a new
dependency needs both the include and a change of the document."""

import glob
import os
import re
import unittest

SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..")


def module_of_file(path):
    """The module a source file of src/ belongs to, as the table names it."""
    parts = os.path.relpath(path, os.path.join(SOURCE_DIR, "src")).split(os.sep)
    name = os.path.basename(path)
    if parts[0] == "cone":
        return parts[1]
    if parts[0] == "gpu":
        if name.startswith(("ShaderProgram.", "GlDialect.")):
            return "shader"
        return "glsles" if name.startswith("GlslEs.") else "gpu"
    if parts[0] == "app":
        if name.startswith("AppState."):
            return "appstate"
        if name.startswith("FrameRate."):
            return "framerate"
        return "app"
    if parts[0] == "cone-mesh" and name.startswith("Texture."):
        return "meshvalues"
    return parts[0]


def module_of_include(header):
    """The module an include names, or None for a header from elsewhere."""
    parts = header.split("/")
    if parts[0] == "cone" and len(parts) > 2:
        return parts[1]
    if parts[0] in ("gpu", "app", "cone-mesh"):
        return module_of_file(os.path.join(SOURCE_DIR, "src", header))
    return None


def layer_table():
    with open(os.path.join(SOURCE_DIR, "docs", "ARCHITECTURE.md")) as f:
        text = f.read()
    allowed = {}
    for row in re.findall(r"^\| `([a-z-]+)` \|[^|]*\| ([^|]*) \|", text, re.M):
        module, includes = row
        allowed[module] = set(re.findall(r"[a-z-]+", includes)) - {"nothing"}
    return allowed


class Layers(unittest.TestCase):
    def test_every_include_is_allowed_by_the_table(self):
        allowed = layer_table()
        self.assertIn("geometry", allowed)
        wrong = []
        for path in glob.glob(os.path.join(SOURCE_DIR, "src", "**", "*"), recursive=True):
            if not path.endswith((".h", ".cpp")):
                continue
            module = module_of_file(path)
            self.assertIn(module, allowed, "%s: module %s has no row" % (path, module))
            with open(path) as f:
                for header in re.findall(r'^#include [<"]([^>"]+)[>"]', f.read(), re.M):
                    target = module_of_include(header)
                    if target and target != module and target not in allowed[module]:
                        wrong.append("%s includes %s (%s may include: %s)" % (
                            os.path.relpath(path, SOURCE_DIR), header, module,
                            ", ".join(sorted(allowed[module])) or "nothing"))
        self.assertEqual(wrong, [])


if __name__ == "__main__":
    unittest.main()
