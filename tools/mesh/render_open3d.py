"""Renders a mesh file with Open3D (Debian's python3-open3d) into a PNG, for
the picture of an exported cone in docs/cone-mesh.md. Needs an X display
(Xvfb will do):

    build/bin/cone-mesh -q --sectors 36 --stacks 8 --flat build/cone.ply
    /usr/bin/python3 tools/mesh/render_open3d.py build/cone.ply docs/cone-mesh-open3d.png
"""

import sys

import open3d as o3d


def main(source, target):
    mesh = o3d.io.read_triangle_mesh(source)
    mesh.paint_uniform_color([0.85, 0.55, 0.25])
    vis = o3d.visualization.Visualizer()
    vis.create_window(width=640, height=400, visible=False)
    vis.add_geometry(mesh)
    options = vis.get_render_option()
    options.mesh_show_wireframe = True
    options.background_color = [1, 1, 1]
    # The view only takes its direction once the window has drawn once.
    vis.poll_events()
    vis.update_renderer()
    view = vis.get_view_control()
    view.set_front([0.5, 0.6, 0.8])
    view.set_up([0, 1, 0])
    view.set_zoom(0.8)
    vis.poll_events()
    vis.update_renderer()
    vis.capture_screen_image(target, do_render=True)
    vis.destroy_window()


if __name__ == "__main__":
    main(*sys.argv[1:3])
