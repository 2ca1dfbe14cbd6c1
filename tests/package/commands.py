"""What the package tests share: running a command that has to succeed,
pkg-config that finds an installed prefix's cone, and an installed Python
module's file beside the installed cone-mesh's."""

import os
import shlex
import site
import subprocess

# Of a failed command's output, the end goes into the failure: a compiler's
# or CMake's last lines say what went wrong.
OUTPUT_TAIL = 4000


def run(args, timeout=300, **kwargs):
    """Runs `args` with its output captured; a non-zero exit status fails
    the test with the command line and the end of what it printed."""
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d\n%s%s" % (
            shlex.join(args), result.returncode, result.stdout[-OUTPUT_TAIL:],
            result.stderr[-OUTPUT_TAIL:]))
    return result


def pkg_config_environment(pc_dir):
    """pkg-config's modules from `pc_dir` before the system's own (zlib's,
    which cone requires), and no PKG_CONFIG_PATH that could name another
    cone."""
    system = run(["pkg-config", "--variable", "pc_path", "pkg-config"]).stdout.strip()
    environment = dict(os.environ, PKG_CONFIG_LIBDIR=os.pathsep.join([pc_dir, system]))
    environment.pop("PKG_CONFIG_PATH", None)
    return environment


# Imports the cone module from the folder given first (nothing else on
# sys.path before it) and writes the file given second: a shape with more
# than the right cone's parts, so that more of the generator is compared.
MODULE_SCRIPT = """
import sys
sys.path.insert(0, sys.argv[1])
import cone
cone.Cone(sectors=12, stacks=3, top_radius=0.25, sweep=300).export(sys.argv[2])
print(cone.__file__)
"""
MODULE_SHAPE = ["--sectors", "12", "--stacks", "3", "--top-radius", "0.25", "--sweep", "300"]


def module_and_cone_mesh_files(module_dir, cone_mesh, folder, env=None):
    """The PLY file that Debian's python3 writes with the cone module found
    in module_dir, and the one that cone_mesh writes of the same cone, as
    (the module's file, its bytes, cone-mesh's bytes)."""
    ours, theirs = os.path.join(folder, "module.ply"), os.path.join(folder, "cone-mesh.ply")
    printed = run(["/usr/bin/python3", "-c", MODULE_SCRIPT, module_dir, ours], env=env)
    run([cone_mesh, "--quiet", *MODULE_SHAPE, theirs], env=env)
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        return printed.stdout.strip(), a.read(), b.read()


def local_python_folder():
    """Where below the default prefix, /usr/local, Debian's python3 looks
    for modules of its own version, relative to the prefix: so a module
    installed there imports without PYTHONPATH."""
    folders = [os.path.relpath(path, "/usr/local") for path in site.getsitepackages()
               if path.startswith("/usr/local/")]
    if len(folders) != 1:
        raise AssertionError("not one folder below /usr/local in %s" % site.getsitepackages())
    return folders[0]
