"""Renders a glTF file with Blender's own importer and its Cycles renderer
(CPU, no display needed) into a PNG, for the picture of an exported
textured cone in docs/cone-mesh.md:

    build/bin/cone-mesh -q --texture data/grid512.bmp build/cone.glb
    blender -b --factory-startup --python tools/mesh/render_blender.py -- build/cone.glb \\
        docs/cone-mesh-gltf-blender.png

The camera looks at the cone from just after the seam (+X, turning towards
+Y in Blender's Z-up axes), where the grid's red cell touches the base as it
does on the demo's right cone.
"""

import math
import sys

import numpy

# Debian 12's Blender 3.4 importer still calls numpy.bool, which Debian 12's
# numpy 1.24 no longer has: the alias it stood for is put back.
if "bool" not in numpy.__dict__:
    numpy.bool = bool

import bpy  # noqa: E402
from mathutils import Vector  # noqa: E402


def main(source, target):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=source)
    scene = bpy.context.scene

    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    scene.collection.objects.link(camera)
    camera.location = Vector((4.4, 2.2, 1.7))
    camera.rotation_euler = (Vector((0, 0, -0.3)) - camera.location).to_track_quat(
        "-Z", "Y").to_euler()
    camera.data.lens = 38
    scene.camera = camera

    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", "SUN"))
    sun.data.energy = 3.5
    sun.rotation_euler = (math.radians(40), math.radians(15), math.radians(70))
    scene.collection.objects.link(sun)

    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    background = world.node_tree.nodes["Background"]
    background.inputs[0].default_value = (0.02, 0.02, 0.025, 1)
    background.inputs[1].default_value = 1.0
    scene.world = world

    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 64
    # Debian builds Blender without OpenImageDenoise.
    scene.cycles.use_denoising = False
    scene.render.resolution_x = 640
    scene.render.resolution_y = 400
    scene.render.image_settings.file_format = "PNG"
    scene.render.filepath = target
    bpy.ops.render.render(write_still=True)


if __name__ == "__main__":
    arguments = sys.argv[sys.argv.index("--") + 1:]
    main(*arguments[:2])
