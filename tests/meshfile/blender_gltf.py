"""Blender's own glTF importer over the files named on its command line, run
by test_gltf.py as

    blender -b --factory-startup --python blender_gltf.py -- OUTPUT FILE...

For each file, in a fresh empty scene: the objects, each mesh's counts, its
UV layers, its materials and images. OUTPUT/report.json gets one entry per
file; OUTPUT/<n>-*.npy hold the n-th file's arrays (vertex positions, the
vertex and UV of every loop, and each image's pixels) for the test to
compare with the cone's.

Blender converts glTF's Y-up axes into its Z-up ones and its v into its own
UV origin at the bottom: both are for the test to undo, not this script.
"""

import json
import os
import sys

import numpy

# Debian 12's Blender 3.4 importer still calls numpy.bool, which Debian 12's
# numpy 1.24 no longer has: the alias it stood for is put back.
if "bool" not in numpy.__dict__:
    numpy.bool = bool

import bpy  # noqa: E402  (Blender's own module, after the alias)


def mesh_entry(obj, prefix):
    mesh = obj.data
    count = len(mesh.vertices)
    positions = numpy.empty(3 * count, dtype=numpy.float32)
    mesh.vertices.foreach_get("co", positions)
    numpy.save(prefix + "positions.npy", positions.reshape(-1, 3))
    loops = numpy.empty(len(mesh.loops), dtype=numpy.int32)
    mesh.loops.foreach_get("vertex_index", loops)
    numpy.save(prefix + "loops.npy", loops)
    for layer in mesh.uv_layers:
        uv = numpy.empty(2 * len(mesh.loops), dtype=numpy.float32)
        layer.data.foreach_get("uv", uv)
        numpy.save(prefix + "uv.npy", uv.reshape(-1, 2))
        break
    return {
        "name": obj.name,
        "vertices": count,
        "polygons": len(mesh.polygons),
        "triangles": sum(1 for p in mesh.polygons if p.loop_total == 3),
        "loose_edges": sum(1 for e in mesh.edges if e.is_loose),
        "uv_layers": [layer.name for layer in mesh.uv_layers],
        "materials": [slot.material.name if slot.material else None
                      for slot in obj.material_slots],
    }


def image_entries(prefix):
    images = []
    for i, image in enumerate(bpy.data.images):
        width, height = image.size
        pixels = numpy.empty(width * height * image.channels, dtype=numpy.float32)
        image.pixels.foreach_get(pixels)
        numpy.save("%simage%d.npy" % (prefix, i), pixels.reshape(height, width, image.channels))
        images.append({"width": width, "height": height, "channels": image.channels})
    return images


def main():
    arguments = sys.argv[sys.argv.index("--") + 1:]
    output, files = arguments[0], arguments[1:]
    report = []
    for n, path in enumerate(files):
        bpy.ops.wm.read_factory_settings(use_empty=True)
        result = bpy.ops.import_scene.gltf(filepath=path)
        prefix = os.path.join(output, "%d-" % n)
        entry = {"file": path, "result": sorted(result), "objects": []}
        for obj in bpy.data.objects:
            if obj.type == "MESH":
                entry["objects"].append(mesh_entry(obj, prefix))
            else:
                entry["objects"].append({"name": obj.name, "type": obj.type})
        entry["images"] = image_entries(prefix)
        report.append(entry)
    with open(os.path.join(output, "report.json"), "w") as f:
        json.dump(report, f)


main()
