"""Imports mesh files into Blender as a user's File > Import would, each into
an empty scene, and writes what Blender made of them as JSON lines.

blender -b --factory-startup --python blender_import.py -- RESULT FILE...

One line per file: {"file", "objects": [{"name", "vertices", "edges",
"faces", "uv_layers", "custom_normals", "open_edges", "loose_edges"}]}, or
{"file", "error"} when the importer failed. Open edges are edges of faces
that lie in one face only, or in more than two: a closed surface has none.
Loose edges belong to no face (a line element).
"""

import json
import sys

import bpy
import numpy

IMPORTERS = {
    ".obj": lambda path: bpy.ops.wm.obj_import(filepath=path),
    ".ply": lambda path: bpy.ops.import_mesh.ply(filepath=path),
    ".stl": lambda path: bpy.ops.import_mesh.stl(filepath=path),
}


def describe(obj):
    mesh = obj.data
    # Faces per edge: each of a face's corners (loops) names the edge that
    # leaves it, so counting the corners' edges counts each edge's faces.
    loop_edges = numpy.empty(len(mesh.loops), dtype=numpy.int64)
    mesh.loops.foreach_get("edge_index", loop_edges)
    faces_per_edge = numpy.bincount(loop_edges, minlength=len(mesh.edges))
    sides = numpy.empty(len(mesh.polygons), dtype=numpy.int64)
    mesh.polygons.foreach_get("loop_total", sides)
    return {
        "name": obj.name,
        "vertices": len(mesh.vertices),
        "edges": len(mesh.edges),
        "faces": len(mesh.polygons),
        "triangles": int(numpy.count_nonzero(sides == 3)),
        "uv_layers": len(mesh.uv_layers),
        "custom_normals": bool(mesh.has_custom_normals),
        "open_edges": int(numpy.count_nonzero((faces_per_edge != 0) & (faces_per_edge != 2))),
        "loose_edges": int(numpy.count_nonzero(faces_per_edge == 0)),
    }


def import_file(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    extension = path[path.rfind("."):].lower()
    result = IMPORTERS[extension](path)
    if "FINISHED" not in result:
        raise RuntimeError("importer returned %s" % sorted(result))
    objects = sorted((obj for obj in bpy.context.scene.objects if obj.type == "MESH"),
                     key=lambda obj: obj.name)
    return [describe(obj) for obj in objects]


def main():
    arguments = sys.argv[sys.argv.index("--") + 1:]
    result_path, files = arguments[0], arguments[1:]
    with open(result_path, "w") as out:
        for path in files:
            try:
                line = {"file": path, "objects": import_file(path)}
            except Exception as error:  # reported per file, the run goes on
                line = {"file": path, "error": "%s: %s" % (type(error).__name__, error)}
            out.write(json.dumps(line) + "\n")
            out.flush()


main()
