"""Whole builds of the project as users make them, each in a tree of its own:

- the plain build, `cmake -S . -B b && cmake --build b`, on a machine that
  has only the runtime packages: the test packages are hidden from the
  compiler and CMake by empty mounts over their folders, in a private mount
  namespace (root only). It builds both programs and says in one configure
  line that tests are off; -DBUILD_TESTING=ON then stops at configure and
  names every missing Debian package.
- the shared build, -DBUILD_SHARED_LIBS=ON: its unit tests pass against the
  shared modules; installed into a prefix that is then moved, the modules
  carry sonames and export only names in namespace cone, the installed
  cone-mesh and Python module find them, the consumer program links them
  through find_package, and an example linked through pkg-config starts
  without LD_LIBRARY_PATH.

Each builds the whole project once (tens of seconds with a job per CPU),
so the test is labelled slow too.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

import commands

SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR", "")
VERSION = os.environ.get("CONE_VERSION", "")
CMAKE = os.environ.get("CONE_CMAKE", "cmake")
HERE = os.path.dirname(os.path.abspath(__file__))
# scripts/test.sh gives each of its stages, which run side by side, its
# share of the processors.
JOBS = os.environ.get("CONE_JOBS") or str(os.cpu_count() or 2)

# What the test packages put where a compiler or CMake would look.
TEST_PACKAGES = ("libgtest-dev", "libbenchmark-dev", "libglm-dev")


def run(args, **kwargs):
    # Whole builds of the project: longer than any other command here.
    return commands.run(args, timeout=1200, **kwargs)


def package_folders():
    """The folders of the test packages that nothing else owns: each header
    folder under /usr/include and each CMake package folder."""
    folders = set()
    for package in TEST_PACKAGES:
        listed = run(["dpkg-query", "-L", package]).stdout.split("\n")
        for path in listed:
            parts = path.strip("/").split("/")
            if len(parts) == 3 and parts[:2] == ["usr", "include"] and os.path.isdir(path):
                folders.add(path)
            elif len(parts) >= 2 and parts[-2] == "cmake" and os.path.isdir(path):
                folders.add(path)
    return sorted(folders)


class PlainBuild(unittest.TestCase):
    def setUp(self):
        if not SOURCE_DIR:
            self.skipTest("CONE_SOURCE_DIR is not set")
        if os.geteuid() != 0:
            self.skipTest("hiding the test packages needs root (a private mount namespace)")
        if not shutil.which("unshare"):
            self.skipTest("unshare (util-linux) not found")
        self.folder = tempfile.TemporaryDirectory(prefix="cone-plain-")
        self.addCleanup(self.folder.cleanup)

    def hidden(self, script):
        """Runs a shell script with the test packages' folders covered by
        empty read-only tmpfs mounts, seen by this script alone."""
        mounts = "".join("mount -t tmpfs -o ro,size=4k tmpfs %s\n" % shlex.quote(folder)
                         for folder in package_folders())
        return subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "bash", "-euo", "pipefail", "-c",
             mounts + script],
            capture_output=True, text=True, timeout=1200)

    def test_only_the_runtime_packages_build_both_programs_and_tests_name_what_is_missing(self):
        plain = os.path.join(self.folder.name, "plain")
        tested = os.path.join(self.folder.name, "tested")
        result = self.hidden(
            "test ! -e /usr/include/gtest/gtest.h\n"
            "test ! -e /usr/include/glm/glm.hpp\n"
            "cmake -S %(src)s -B %(plain)s\n"
            "cmake --build %(plain)s -j %(jobs)s >/dev/null\n"
            "echo ===\n"
            "cmake -S %(src)s -B %(tested)s -DBUILD_TESTING=ON || echo \"status $?\"\n"
            % {"src": shlex.quote(SOURCE_DIR), "plain": shlex.quote(plain),
               "tested": shlex.quote(tested), "jobs": JOBS})
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        plain_output, tested_output = result.stdout.split("===\n")

        off_lines = [line for line in plain_output.splitlines() if "Tests are off" in line]
        self.assertEqual(off_lines, [
            "-- Tests are off (BUILD_TESTING=OFF): -DBUILD_TESTING=ON builds them, with the "
            "Debian packages libgtest-dev libglm-dev (and libbenchmark-dev for the benchmarks)"])
        for program in ("cone-demo", "cone-mesh"):
            self.assertTrue(os.access(os.path.join(plain, "bin", program), os.X_OK), program)
        version = run([os.path.join(plain, "bin", "cone-mesh"), "--version"]).stdout
        self.assertEqual(version, "cone-mesh %s\n" % VERSION)
        self.assertFalse(os.path.exists(os.path.join(plain, "bin", "cone_mesh_test")))

        self.assertIn("status 1", tested_output)
        message = " ".join(result.stderr.split())
        for package in TEST_PACKAGES:
            self.assertIn("(Debian package %s" % package, message)
        self.assertIn("-DBUILD_TESTING=OFF", message)


class SharedBuild(unittest.TestCase):
    def setUp(self):
        if not SOURCE_DIR or not VERSION:
            self.skipTest("CONE_SOURCE_DIR and CONE_VERSION are not set")
        self.folder = tempfile.TemporaryDirectory(prefix="cone-shared-")
        self.addCleanup(self.folder.cleanup)

    def test_shared_modules_have_sonames_export_only_cone_names_and_serve_users(self):
        build = os.path.join(self.folder.name, "build")
        staged = os.path.join(self.folder.name, "staged")
        prefix = os.path.join(self.folder.name, "moved")
        # With the tests, which call every public function: one that lacks
        # its export mark fails their link against the shared modules.
        run([CMAKE, "-S", SOURCE_DIR, "-B", build, "-DBUILD_SHARED_LIBS=ON", "-DBUILD_TESTING=ON",
             "-DCONE_BUILD_BENCHMARKS=OFF"])
        run([CMAKE, "--build", build, "-j", JOBS])
        environment = dict(os.environ)
        environment.pop("DISPLAY", None)
        run(["ctest", "--test-dir", build, "-j", JOBS, "-L", "^unit$", "-E", "^(package|architecture)_",
             "--no-tests=error"], env=environment)
        run([CMAKE, "--install", build, "--prefix", staged])
        os.rename(staged, prefix)
        major = VERSION.split(".")[0]

        for module in ("math", "geometry", "image", "io", "meshfile"):
            with self.subTest(module=module):
                lib = os.path.join(prefix, "lib")
                real = os.path.join(lib, "libcone_%s.so.%s" % (module, VERSION))
                self.assertTrue(os.path.isfile(real) and not os.path.islink(real), real)
                self.assertEqual(os.readlink(os.path.join(lib, "libcone_%s.so" % module)),
                                 "libcone_%s.so.%s" % (module, major))
                self.assertFalse(os.path.exists(os.path.join(lib, "libcone_%s.a" % module)))
                dynamic = run(["readelf", "-d", real]).stdout
                self.assertIn("Library soname: [libcone_%s.so.%s]" % (module, major), dynamic)
                # Hidden by default: what the library defines for others
                # is its public API in namespace cone, never a helper of its
                # own. Weak and unique symbols are the standard library's
                # template instantiations, which its headers mark visible.
                symbols = run(["nm", "-D", "--defined-only", "-C", real]).stdout.splitlines()
                strong = [line.split(" ", 2) for line in symbols if line.count(" ") >= 2]
                strong = [name for _, kind, name in strong if kind in "TDBR"]
                self.assertTrue(any(name.startswith("cone::") for name in strong), real)
                foreign = [name for name in strong if not name.startswith("cone::")]
                self.assertEqual(foreign, [], "symbols outside namespace cone")

        # The installed program finds the modules beside itself, wherever moved.
        environment.pop("LD_LIBRARY_PATH", None)
        result = run([os.path.join(prefix, "bin", "cone-mesh"), "-q", "--format", "obj", "-"],
                     env=environment)
        self.assertIn("\nf ", result.stdout)
        needed = run(["readelf", "-d", os.path.join(prefix, "bin", "cone-mesh")]).stdout
        self.assertIn("libcone_meshfile.so.%s" % major, needed)
        # So does the Python module, from the prefix's Python folder.
        python = os.path.join(prefix, commands.local_python_folder())
        imported, module_file, cone_mesh_file = commands.module_and_cone_mesh_files(
            python, os.path.join(prefix, "bin", "cone-mesh"), self.folder.name, env=environment)
        self.assertEqual(os.path.dirname(imported), python)
        self.assertEqual(module_file, cone_mesh_file)
        self.assertIn("libcone_geometry.so.%s" % major, run(["readelf", "-d", imported]).stdout)

        consumer = os.path.join(self.folder.name, "consumer")
        run([CMAKE, "-S", os.path.join(HERE, "consumer"), "-B", consumer,
             "-DCMAKE_PREFIX_PATH=" + prefix, "-DCONE_EXPECTED_VERSION=" + VERSION])
        run([CMAKE, "--build", consumer])
        output = os.path.join(self.folder.name, "consumer-output")
        os.makedirs(output)
        result = run([os.path.join(consumer, "consumer"), output], env=environment)
        self.assertIn("as expected", result.stdout)

        # Through pkg-config, as the docs' command line has it: the program
        # starts with the prefix outside the loader's path and no
        # LD_LIBRARY_PATH, run from another folder, as one linked through
        # find_package does.
        linked = os.path.join(self.folder.name, "pkg-config")
        os.makedirs(linked)
        flags = run(["pkg-config", "--cflags", "--libs", "cone"],
                    env=dict(environment, PKG_CONFIG_PATH=os.path.join(prefix, "lib/pkgconfig"))).stdout
        program = os.path.join(linked, "cone-to-file")
        run(["c++", "-std=c++17", os.path.join(SOURCE_DIR, "examples", "cone-to-file.cpp"), "-o",
             program, *shlex.split(flags)])
        mesh = os.path.join(self.folder.name, "cone.glb")
        result = run([program, mesh], env=environment, cwd=self.folder.name)
        self.assertEqual(result.stdout, "%s: 740 vertices, 1332 triangles\n" % mesh)
        self.assertIn("libcone_meshfile.so.%s" % major, run(["readelf", "-d", program]).stdout)


if __name__ == "__main__":
    unittest.main()
