"""The Debian packages of scripts/package.sh as a user meets them: lintian
finds no error in any of them; each holds its files (and no other) with
Debian's modes, stripped programs, gzipped manual pages, its copyright and
a changelog that dpkg reads; dpkg installs them into a throw-away root, with
its own database, where examples/ builds against libcone-dev through the
CMake package and through pkg-config, and the installed cone-mesh writes the
file that the example writes with the installed libraries, which Open3D reads
back with the cone's counts; Debian's python3 imports the cone module from
the root's dist-packages, and it writes the installed cone-mesh's file.

The packages are those in CONE_PACKAGE_DIR (build/packages); the sources
in CONE_SOURCE_DIR. Run with Debian's /usr/bin/python3 (Open3D)."""

import glob
import gzip
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import unittest

import open3d as o3d

from commands import module_and_cone_mesh_files, pkg_config_environment, run

PACKAGE_DIR = os.environ.get("CONE_PACKAGE_DIR", "")
SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR", "")
VERSION = os.environ.get("CONE_VERSION", "")
MODULES = ("geometry", "image", "io", "math", "meshfile")
# Debian's folder of Python 3 modules, for every Python 3 version.
DIST_PACKAGES = "usr/lib/python3/dist-packages"


def multiarch():
    return run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()


def expected_files():
    """Each package's regular files, as paths below the root."""
    lib = "usr/lib/" + multiarch()
    headers = set()
    for module in MODULES:
        for header in glob.glob(os.path.join(SOURCE_DIR, "src/cone", module, "*.h")):
            headers.add("usr/include/cone/%s/%s" % (module, os.path.basename(header)))
        headers.add("usr/include/cone/%s/Export.h" % module)
    docs = lambda package: {"usr/share/doc/%s/copyright" % package,
                            "usr/share/doc/%s/changelog.gz" % package}
    return {
        "cone-demo": {"usr/bin/cone-demo", "usr/share/cone-demo/grid512.bmp",
                      "usr/share/man/man1/cone-demo.1.gz"} | docs("cone-demo"),
        "cone-mesh": {"usr/bin/cone-mesh", "usr/share/man/man1/cone-mesh.1.gz"}
                     | docs("cone-mesh"),
        "libcone-dev": headers | docs("libcone-dev")
                       | {"%s/libcone_%s.a" % (lib, module) for module in MODULES}
                       | {"%s/cmake/cone/%s" % (lib, name) for name in (
                          "cone-config.cmake", "cone-config-version.cmake",
                          "cone-targets.cmake", "cone-targets-release.cmake")}
                       | {"%s/pkgconfig/cone.pc" % lib},
        # The module for this Python (Debian's, which runs the test): its
        # name carries the ABI.
        "python3-cone": {"%s/cone%s" % (DIST_PACKAGES, sysconfig.get_config_var("EXT_SUFFIX")),
                         "%s/cone.pyi" % DIST_PACKAGES, "%s/cone-stubs/__init__.pyi" % DIST_PACKAGES}
                        | docs("python3-cone"),
    }


def deb_path(package):
    paths = glob.glob(os.path.join(PACKAGE_DIR, "%s_*.deb" % package))
    if len(paths) != 1:
        raise AssertionError("not one %s package in %s: %s" % (package, PACKAGE_DIR, paths))
    return paths[0]


class DebianPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expected = expected_files()
        cls.debs = {package: deb_path(package) for package in cls.expected}
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-deb-")
        # dpkg's own database inside the root: the system's knows nothing of
        # it, so the libraries these packages depend on are the system's own
        # (--force-depends), and the root holds only what they unpack.
        cls.root = os.path.join(cls.folder.name, "root")
        admin = os.path.join(cls.root, "var/lib/dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        cls.dpkg = ["dpkg", "--root=" + cls.root, "--force-not-root", "--force-depends"]
        run(cls.dpkg + ["--install", *cls.debs.values()])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def scratch(self):
        return tempfile.mkdtemp(dir=self.folder.name)

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--fail-on", "error", "--display-info",
                                 *self.debs.values()],
                                capture_output=True, text=True, timeout=600)
        # Its warnings and notes stay in the log, for whoever reads it.
        print(result.stdout)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_dpkg_installed_every_package(self):
        listed = run(self.dpkg + ["--list", *self.debs]).stdout
        for package in self.debs:
            with self.subTest(package=package):
                self.assertRegex(listed, r"(?m)^ii  %s +%s " % (re.escape(package),
                                                                re.escape(VERSION)))

    def test_each_package_holds_its_files_with_debians_modes(self):
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                files = set()
                for line in run(["dpkg-deb", "--contents", deb]).stdout.splitlines():
                    mode, owner, _size, _date, _time, path = line.split(None, 5)
                    path = path.removeprefix("./").rstrip("/")
                    self.assertEqual(owner, "root/root", path)
                    if mode.startswith("d"):
                        self.assertEqual(mode, "drwxr-xr-x", path)
                        continue
                    files.add(path)
                    wanted = "-rwxr-xr-x" if path.startswith("usr/bin/") else "-rw-r--r--"
                    self.assertEqual(mode, wanted, path)
                self.assertEqual(files, self.expected[package])

    def test_each_package_has_its_section_and_dependencies(self):
        python = "python3 (>= 3.%d), python3 (<< 3.%d)" % (sys.version_info.minor,
                                                           sys.version_info.minor + 1)
        # (package, section, what Depends starts with: the fields given, then
        # dpkg-shlibdeps's)
        for package, section, depends in (
                ("cone-demo", "graphics", "libgl1, libc6 "),
                ("cone-mesh", "graphics", "libc6 "),
                # The static meshfile library leaves zlib to the programs.
                ("libcone-dev", "libdevel", "zlib1g-dev\n"),
                ("python3-cone", "python", python + ", python3-numpy, libc6 ")):
            with self.subTest(package=package):
                fields = run(["dpkg-deb", "--field", self.debs[package], "Section",
                              "Depends"]).stdout
                self.assertIn("Section: %s\n" % section, fields)
                self.assertIn("Depends: " + depends, fields)

    def test_programs_are_stripped_and_find_their_libraries(self):
        module = next(path for path in self.expected["python3-cone"] if path.endswith(".so"))
        for program in ("usr/bin/cone-demo", "usr/bin/cone-mesh", module):
            with self.subTest(program=program):
                path = os.path.join(self.root, program)
                sections = run(["readelf", "--section-headers", "--wide", path]).stdout
                self.assertNotIn(".symtab", sections)
                self.assertNotIn(".debug_", sections)
                self.assertNotIn("not found", run(["ldd", path]).stdout)

    def test_changelog_copyright_and_manual_pages_read_as_debian_reads_them(self):
        for package in self.debs:
            with self.subTest(package=package):
                doc = os.path.join(self.root, "usr/share/doc", package)
                changelog = os.path.join(self.folder.name, package + ".changelog")
                with gzip.open(os.path.join(doc, "changelog.gz")) as packed, \
                        open(changelog, "wb") as f:
                    f.write(packed.read())
                fields = run(["dpkg-parsechangelog", "-l", changelog]).stdout
                self.assertIn("Source: %s\n" % package, fields)
                self.assertIn("Version: %s\n" % VERSION, fields)
                with open(os.path.join(doc, "copyright")) as f:
                    copyright_text = f.read()
                self.assertIn("License: Expat\n Permission is hereby granted", copyright_text)
                # The demo carries the font inside, and with it the font's licence.
                self.assertEqual("License: OFL-1.1\n" in copyright_text, package == "cone-demo")
        for page in ("cone-demo", "cone-mesh"):
            with self.subTest(page=page):
                path = os.path.join(self.root, "usr/share/man/man1/%s.1.gz" % page)
                rendered = run(["man", "-l", path], env={**os.environ, "MANWIDTH": "80",
                                                         "MAN_KEEP_FORMATTING": ""}).stdout
                self.assertIn("%s %s" % (page, VERSION), rendered)

    def cone_to_file_and_cone_mesh(self, cone_to_file):
        """The example's PLY file and the installed cone-mesh's of the same
        cone (the defaults of both): the same bytes, and Open3D reads the
        counts the example printed."""
        folder = self.scratch()
        example_ply = os.path.join(folder, "example.ply")
        printed = run([cone_to_file, example_ply]).stdout
        vertices, triangles = map(int, re.search(r": (\d+) vertices, (\d+) triangles",
                                                 printed).groups())
        mesh_ply = os.path.join(folder, "cone-mesh.ply")
        run([os.path.join(self.root, "usr/bin/cone-mesh"), "--quiet", mesh_ply])
        with open(example_ply, "rb") as a, open(mesh_ply, "rb") as b:
            self.assertEqual(a.read(), b.read())
        mesh = o3d.io.read_triangle_mesh(mesh_ply)
        self.assertEqual((len(mesh.vertices), len(mesh.triangles)), (vertices, triangles))

    def test_examples_build_with_the_installed_cmake_package(self):
        build = self.scratch()
        configured = run(["cmake", "-S", os.path.join(SOURCE_DIR, "examples"), "-B", build,
                          "-DCMAKE_PREFIX_PATH=" + os.path.join(self.root, "usr")]).stdout
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cone_dir = re.search(r"^cone_DIR:PATH=(.*)$", f.read(), re.M).group(1)
        # The package in the root, not one that happens to be on the system.
        self.assertEqual(cone_dir, os.path.join(self.root, "usr/lib", multiarch(), "cmake/cone"),
                         configured)
        run(["cmake", "--build", build, "-j", "4"])
        self.cone_to_file_and_cone_mesh(os.path.join(build, "cone-to-file"))
        grid = os.path.join(self.root, "usr/share/cone-demo/grid512.bmp")
        self.assertIn("512 x 512, 24 bits per pixel",
                      run([os.path.join(build, "read-bmp"), grid]).stdout)

    def test_the_installed_module_imports_and_writes_the_installed_cone_meshs_file(self):
        dist_packages = os.path.join(self.root, DIST_PACKAGES)
        imported, module_file, cone_mesh_file = module_and_cone_mesh_files(
            dist_packages, os.path.join(self.root, "usr/bin/cone-mesh"), self.scratch())
        # The root's module, not one that happens to be on the system.
        self.assertEqual(os.path.dirname(imported), dist_packages)
        self.assertEqual(module_file, cone_mesh_file)

    def test_examples_build_with_the_installed_pkg_config_module(self):
        pc_dir = os.path.join(self.root, "usr/lib", multiarch(), "pkgconfig")
        flags = run(["pkg-config", "--cflags", "--libs", "cone"],
                    env=pkg_config_environment(pc_dir)).stdout.split()
        self.assertIn("-I" + os.path.join(self.root, "usr/include"), map(os.path.normpath, flags))
        program = os.path.join(self.scratch(), "cone-to-file")
        run(["c++", "-std=c++17", os.path.join(SOURCE_DIR, "examples/cone-to-file.cpp"),
             "-o", program, *flags])
        self.cone_to_file_and_cone_mesh(program)


if __name__ == "__main__":
    unittest.main()
