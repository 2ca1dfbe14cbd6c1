"""The installed package as someone else's project meets it: `cmake --install`
into a prefix that is then moved (nothing may lead back to the build tree or
to the first prefix), the files it holds, and the consumer program built
through find_package and through pkg-config and run.

The build tree, its compiler and flags come from the environment (CONE_BUILD_DIR,
CONE_CXX, CONE_CXX_FLAGS, CONE_LINKER_FLAGS), so that a sanitizer tree
builds its consumer with the sanitizers its libraries need.
"""

import glob
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

BUILD_DIR = os.environ.get("CONE_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR", "")
VERSION = os.environ.get("CONE_VERSION", "")
CMAKE = os.environ.get("CONE_CMAKE", "cmake")
CXX = os.environ.get("CONE_CXX", "c++")
CXX_FLAGS = shlex.split(os.environ.get("CONE_CXX_FLAGS", ""))
LINKER_FLAGS = shlex.split(os.environ.get("CONE_LINKER_FLAGS", ""))
CONSUMER_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "consumer")

MODULES = ("math", "geometry", "image", "meshfile", "io")


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d\n%s%s" % (
            shlex.join(args), result.returncode, result.stdout, result.stderr))
    return result


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD_DIR or not SOURCE_DIR or not VERSION:
            raise unittest.SkipTest("CONE_BUILD_DIR, CONE_SOURCE_DIR and CONE_VERSION are not set")
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-package-")
        staged = os.path.join(cls.folder.name, "staged")
        run([CMAKE, "--install", BUILD_DIR, "--prefix", staged])
        cls.prefix = os.path.join(cls.folder.name, "moved")
        os.rename(staged, cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def work_folder(self, name):
        path = os.path.join(self.folder.name, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def installed(self):
        found = set()
        for root, _, files in os.walk(self.prefix):
            for name in files:
                found.add(os.path.relpath(os.path.join(root, name), self.prefix))
        return found

    def test_the_prefix_holds_the_programs_their_files_and_the_plain_libraries_only(self):
        expected = {"bin/cone-demo", "bin/cone-mesh", "share/cone-demo/grid512.bmp",
                    "share/doc/cone-demo/LICENSE", "share/doc/cone-demo/OFL.txt",
                    "lib/pkgconfig/cone.pc", "lib/cmake/cone/cone-config.cmake",
                    "lib/cmake/cone/cone-config-version.cmake", "lib/cmake/cone/cone-targets.cmake"}
        for module in MODULES:
            expected.add("lib/libcone_%s.a" % module)
            expected.add("include/cone/%s/Export.h" % module)
            for header in glob.glob(os.path.join(SOURCE_DIR, "src", "cone", module, "*.h")):
                expected.add("include/cone/%s/%s" % (module, os.path.basename(header)))
        found = self.installed()
        # One file of imported locations per build type, named after it.
        per_type = {name for name in found if name.startswith("lib/cmake/cone/cone-targets-")}
        self.assertEqual(len(per_type), 1, per_type)
        self.assertEqual(found - per_type, expected)

        with open(os.path.join(SOURCE_DIR, "data", "grid512.bmp"), "rb") as committed, \
                open(os.path.join(self.prefix, "share/cone-demo/grid512.bmp"), "rb") as installed:
            self.assertEqual(installed.read(), committed.read())
        result = run([os.path.join(self.prefix, "bin/cone-mesh"), "--version"])
        self.assertEqual(result.stdout, "cone-mesh %s\n" % VERSION)

    def test_no_installed_package_file_names_the_build_tree_or_the_first_prefix(self):
        for name in self.installed():
            if name.startswith("lib/cmake/") or name.startswith("lib/pkgconfig/"):
                with open(os.path.join(self.prefix, name)) as f:
                    text = f.read()
                for place in (BUILD_DIR, SOURCE_DIR, self.folder.name):
                    self.assertNotIn(place, text, name)

    def check_consumer(self, program):
        output = self.work_folder(os.path.basename(program) + "-output")
        result = run([program, output])
        self.assertEqual(result.stdout,
                         "consumer: matrix, cone, mesh file and BMP file as expected\n")
        with open(os.path.join(output, "cone.obj")) as f:
            lines = f.read().splitlines()
        self.assertEqual(sum(line.startswith("v ") for line in lines), 740)
        self.assertEqual(sum(line.startswith("f ") for line in lines), 1332)
        self.assertEqual(sorted(os.listdir(output)), ["cone.obj", "tiny.bmp"])

    def test_find_package_gives_the_four_targets_at_the_project_version(self):
        build = self.work_folder("find-package")
        run([CMAKE, "-S", CONSUMER_DIR, "-B", build, "-DCMAKE_PREFIX_PATH=" + self.prefix,
             "-DCONE_EXPECTED_VERSION=" + VERSION, "-DCMAKE_CXX_COMPILER=" + CXX,
             "-DCMAKE_CXX_FLAGS=" + shlex.join(CXX_FLAGS),
             "-DCMAKE_EXE_LINKER_FLAGS=" + shlex.join(LINKER_FLAGS)])
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            self.assertIn("cone_DIR:PATH=%s/lib/cmake/cone\n" % self.prefix, f.read())
        run([CMAKE, "--build", build])
        self.check_consumer(os.path.join(build, "consumer"))

    def test_pkg_config_gives_the_flags_that_build_the_consumer(self):
        environment = dict(os.environ, PKG_CONFIG_LIBDIR=os.path.join(self.prefix, "lib/pkgconfig"))
        environment.pop("PKG_CONFIG_PATH", None)
        version = run(["pkg-config", "--modversion", "cone"], env=environment).stdout
        self.assertEqual(version, VERSION + "\n")
        flags = shlex.split(run(["pkg-config", "--cflags", "--libs", "cone"],
                                env=environment).stdout)
        includes = [os.path.normpath(flag[2:]) for flag in flags if flag.startswith("-I")]
        self.assertEqual(includes, [os.path.join(self.prefix, "include")])

        program = os.path.join(self.work_folder("pkg-config"), "consumer")
        run([CXX, *CXX_FLAGS, os.path.join(CONSUMER_DIR, "consumer.cpp"), "-o", program, *flags,
             *LINKER_FLAGS])
        self.check_consumer(program)


if __name__ == "__main__":
    unittest.main()
