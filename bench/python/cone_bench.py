"""The Python module's cone against its floor and against Open3D's cone:

    PYTHONPATH=<the module's build folder> /usr/bin/python3 bench/python/cone_bench.py

- `cone.Cone(sectors=2000, stacks=1000)` beside numpy allocating arrays of
  the same sizes (np.empty) and filling them once (fill): the four vertex
  arrays' floats (positions, normals, texture coordinates, the 32-byte
  records) and the triangle and line indices. That is what any cone of
  that size costs at the least, its pages allocated and written once; the
  ratio is the generator's own share on top (the target: within 1.6).
  numpy asks the kernel for transparent huge pages for arrays of 4 MiB and
  more (where /sys/kernel/mm/transparent_hugepage/enabled says madvise),
  which the cone's storage does not, so the same floor without them
  follows: the pages faulted in 4 KiB at a time, as the cone's are.
- A 360 x 180 `cone.Cone` beside Open3D's
  `o3d.geometry.TriangleMesh.create_cone(1, 2, 360, 180)`, in the same
  process, and the speed-up (the target: at least 5).

Each row is the minimum over the repetitions of the mean of a few calls,
one row a line. The targets are printed beside the figures, not checked:
scripts/test.sh runs this once (--repetitions 1) beside other stages, to
show that it runs; docs/PERFORMANCE.md has the figures of a quiet machine.
Run with Debian's /usr/bin/python3 (numpy, Open3D).
"""

import argparse
import gc
import time

import numpy as np
import open3d as o3d

import cone

try:
    from numpy.core.multiarray import _set_madvise_hugepage
except ImportError:  # a numpy without the switch
    _set_madvise_hugepage = None


def minimum_seconds(call, repetitions, number):
    """The least mean time of `number` calls over the repetitions; the
    collector off while timing, as timeit has it."""
    best = float("inf")
    enabled = gc.isenabled()
    gc.disable()
    try:
        for _ in range(repetitions):
            start = time.perf_counter()
            for _ in range(number):
                call()
            best = min(best, (time.perf_counter() - start) / number)
    finally:
        if enabled:
            gc.enable()
    return best


def numpy_floor(counts):
    """np.empty and fill for arrays the sizes of a cone's."""
    vertices, indices, line_indices = counts["vertices"], counts["indices"], counts["line_indices"]
    shapes = ((vertices, 3), (vertices, 3), (vertices, 2), (vertices, 8))

    def fill():
        arrays = []
        for shape in shapes:
            array = np.empty(shape, dtype=np.float32)
            array.fill(1.0)
            arrays.append(array)
        for size in (indices, line_indices):
            array = np.empty(size, dtype=np.uint32)
            array.fill(1)
            arrays.append(array)
        return arrays

    return fill


def row(name, seconds, note=""):
    if seconds >= 1e-3:
        figure = "%9.2f ms" % (seconds * 1e3)
    else:
        figure = "%9.1f us" % (seconds * 1e6)
    print("%-52s %s%s" % (name, figure, "   " + note if note else ""), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repetitions", type=int, default=7,
                        help="repetitions of each measurement; the minimum is printed (default 7)")
    args = parser.parse_args()
    repetitions = max(1, args.repetitions)

    large = cone.Cone(sectors=2000, stacks=1000)
    counts = large.counts
    del large
    ours = minimum_seconds(lambda: cone.Cone(sectors=2000, stacks=1000), repetitions, 3)
    floor = minimum_seconds(numpy_floor(counts), repetitions, 3)
    row("cone.Cone(sectors=2000, stacks=1000)", ours)
    row("numpy empty + fill, the same %d vertices" % counts["vertices"], floor)
    print("%-52s %9.2f x   target within 1.6" % ("cone.Cone / numpy", ours / floor))
    if _set_madvise_hugepage is not None:
        before = _set_madvise_hugepage(False)
        try:
            small_pages = minimum_seconds(numpy_floor(counts), repetitions, 3)
        finally:
            _set_madvise_hugepage(before)
        row("numpy empty + fill, without huge pages", small_pages)
        print("%-52s %9.2f x" % ("cone.Cone / numpy without huge pages", ours / small_pages))

    ours = minimum_seconds(lambda: cone.Cone(sectors=360, stacks=180), repetitions, 50)
    theirs = minimum_seconds(lambda: o3d.geometry.TriangleMesh.create_cone(1, 2, 360, 180),
                             repetitions, 5)
    row("cone.Cone(sectors=360, stacks=180)", ours)
    row("o3d.geometry.TriangleMesh.create_cone(1, 2, 360, 180)", theirs)
    print("%-52s %9.2f x   target at least 5" % ("Open3D / cone.Cone", theirs / ours))


if __name__ == "__main__":
    main()
