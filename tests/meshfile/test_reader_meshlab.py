"""MeshLab (Debian's meshlab 2020.09, its meshlabserver) loads every PLY
and STL that cone-mesh writes, --lines included, with the cone's counts; its
topological measures find each STL one closed two-manifold of genus 0.

No OBJ: Debian's MeshLab 2020.09 aborts on every OBJ file, even a
one-triangle file written by hand (an assertion in its OBJ importer), so
its OBJ reading cannot be tested here.
"""

import concurrent.futures
import os
import re
import shutil
import time
import unittest

import readers

MESHLAB = shutil.which("meshlabserver")
XVFB_RUN = shutil.which("xvfb-run")
TOPOLOGY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "topology.mlx")


def meshlab_command(path):
    # meshlabserver is a Qt GUI program: it needs an X display. scripts/test.sh
    # provides one; without it a private one is started for each run.
    command = [MESHLAB, "-i", path, "-s", TOPOLOGY]
    if not os.environ.get("DISPLAY"):
        command = [XVFB_RUN, "-a", "-s", "-screen 0 640x480x24"] + command
    return command


def run_meshlab(path):
    # Under a loaded machine the X server now and then turns a new client
    # away ("could not connect to display") while the runs beside it are
    # served: that says nothing about the file, so such a run is tried once
    # more before its result counts.
    result = readers.run(meshlab_command(path))
    if result.returncode != 0 and "could not connect to display" in result.stderr + result.stdout:
        time.sleep(1)
        result = readers.run(meshlab_command(path))
    return result


def measures(report):
    found = {}
    loaded = re.search(r"loaded has (\d+) vn (\d+) fn", report)
    if loaded:
        found["loaded"] = (int(loaded.group(1)), int(loaded.group(2)))
    counts = re.search(r"^V:\s*(\d+) E:\s*(\d+) F:\s*(\d+)", report, re.M)
    if counts:
        found["V E F"] = tuple(int(group) for group in counts.groups())
    for name, pattern in (("boundary edges", r"^Boundary Edges (\d+)"),
                          ("components", r"composed by (\d+) connected component"),
                          ("holes", r"^Mesh has (\d+) holes"),
                          ("genus", r"^Genus is (\d+)")):
        value = re.search(pattern, report, re.M)
        if value:
            found[name] = int(value.group(1))
    found["two-manifold"] = bool(re.search(r"^Mesh is two-manifold", report, re.M))
    return found


class MeshLabLoads(readers.ReaderCase):
    def test_every_ply_and_stl_loads_with_the_cones_counts(self):
        # Installed by scripts/test.sh: without it the test fails, never skips.
        self.assertIsNotNone(MESHLAB, "meshlabserver (meshlab) is not on PATH")
        files = self.write_files(readers.kinds(".ply") + readers.kinds(".stl"))
        # A run takes a fraction of a second, mostly starting up: a few at
        # once on one display. (xvfb-run -a started at the same time can
        # pick the same display number.)
        workers = 4 if os.environ.get("DISPLAY") else 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            results = list(pool.map(lambda mesh: run_meshlab(mesh.path), files))
        for mesh, result in zip(files, results):
            with self.subTest(file=str(mesh)):
                report = result.stdout + result.stderr
                self.assertEqual(result.returncode, 0, report)
                found = measures(report)
                # MeshLab joins the corners of an STL by position; a PLY's
                # vertices are the cone's own.
                self.assertEqual(found.get("loaded"), (mesh.vertices, mesh.triangles), report)
                if mesh.kind.extension != ".stl":
                    continue
                self.assertEqual(found.get("V E F"),
                                 (mesh.points, 3 * mesh.triangles // 2, mesh.triangles), report)
                self.assertEqual(
                    {name: found.get(name) for name in
                     ("boundary edges", "components", "holes", "genus", "two-manifold")},
                    {"boundary edges": 0, "components": 1, "holes": 0, "genus": 0,
                     "two-manifold": True}, report)


if __name__ == "__main__":
    unittest.main()
