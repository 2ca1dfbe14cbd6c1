"""The installed package as someone else's project meets it: `cmake --install`
into a prefix that is then moved (nothing may lead back to the build tree or
to the first prefix), the files it holds, the consumer program (with names and
a math/Vectors.h of its own, and a shared library of its own that links the
package) built through find_package and through pkg-config and run, the
README's example and examples/ built both ways and run, the code blocks of
the README and of docs/ as a reader copies them and the links between those
pages, components asked for by name, the fixed-function drawing refused at
compile time, and the manual pages rendered.

The build tree, its compiler and flags come from the environment (CONE_BUILD_DIR,
CONE_CXX, CONE_CXX_FLAGS, CONE_LINKER_FLAGS), so that a sanitizer tree
builds its consumer with the sanitizers its libraries need.
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from commands import (local_python_folder, module_and_cone_mesh_files, pkg_config_environment,
                      run)

BUILD_DIR = os.environ.get("CONE_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("CONE_SOURCE_DIR", "")
VERSION = os.environ.get("CONE_VERSION", "")
CMAKE = os.environ.get("CONE_CMAKE", "cmake")
CXX = os.environ.get("CONE_CXX", "c++")
CXX_FLAGS = shlex.split(os.environ.get("CONE_CXX_FLAGS", ""))
LINKER_FLAGS = shlex.split(os.environ.get("CONE_LINKER_FLAGS", ""))
HERE = os.path.dirname(os.path.abspath(__file__))
CONSUMER_DIR = os.path.join(HERE, "consumer")

MODULES = ("math", "geometry", "image", "meshfile", "io")


OPTION = r"(?<![\w-])(--?[a-z][a-z-]*)"


def help_defaults(help_text):
    """The default each option of --help states: its value, or the option's
    own word for a switch that is on unless another is given."""
    defaults = {}
    for block in re.split(r"\n(?=  -)", help_text.split("\n\n")[1]):
        block = re.split(r"\n(?! )", block)[0]
        names = re.findall(OPTION, re.split(r" {2,}|\n", block.strip())[0])
        stated = re.search(r"\(default(?: ([^)]*))?\)", block)
        if stated:
            defaults[names[-1]] = stated.group(1) or names[-1].lstrip("-")
    return defaults


def manual_items(source):
    """The items of a manual page's source: the options each .TP header
    names, and the text under it, with roff's "\\-" read as "-"."""
    items = []
    lines = source.replace("\\-", "-").split("\n")
    for i, line in enumerate(lines[:-1]):
        if line == ".TP":
            text = []
            for next_line in lines[i + 2:]:
                if next_line == ".TP" or next_line.startswith(".SH"):
                    break
                text.append(next_line)
            items.append((re.findall(OPTION, lines[i + 1]), " ".join(text)))
    return items


def readme_example():
    """The README's first C++ block, the example a newcomer copies."""
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        match = re.search(r"^```cpp\n(.*?)^```", f.read(), re.S | re.M)
    if not match:
        raise AssertionError("README.md has no ```cpp block")
    return match.group(1)


def documentation_pages():
    """The README and the pages of docs/, relative to the source tree, in
    the order a reader meets them."""
    return ["README.md"] + sorted(
        os.path.relpath(path, SOURCE_DIR) for path in glob.glob(os.path.join(SOURCE_DIR, "docs", "*.md")))


def code_blocks(language):
    """The fenced blocks of one language in the documentation pages, as
    (page, text)."""
    blocks = []
    for page in documentation_pages():
        with open(os.path.join(SOURCE_DIR, page)) as f:
            for match in re.finditer(r"^```(\w*)\n(.*?)^```", f.read(), re.S | re.M):
                if match.group(1) == language:
                    blocks.append((page, match.group(2)))
    return blocks


def python_module():
    """The Python module's file name in the build tree (build/python), or
    None where it was not built."""
    found = glob.glob(os.path.join(BUILD_DIR, "python", "cone.*.so"))
    return os.path.basename(found[0]) if found else None


def files_under(folder):
    found = set()
    for root, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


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
        return files_under(self.prefix)

    def cmake_project(self, source, name, *options):
        build = self.work_folder(name)
        result = subprocess.run(
            [CMAKE, "-S", source, "-B", build, "-DCMAKE_PREFIX_PATH=" + self.prefix,
             "-DCMAKE_CXX_COMPILER=" + CXX, "-DCMAKE_CXX_FLAGS=" + shlex.join(CXX_FLAGS),
             "-DCMAKE_EXE_LINKER_FLAGS=" + shlex.join(LINKER_FLAGS),
             "-DCMAKE_SHARED_LINKER_FLAGS=" + shlex.join(LINKER_FLAGS), *options],
            capture_output=True, text=True, timeout=300)
        return build, result

    def pkg_config_environment(self):
        return pkg_config_environment(os.path.join(self.prefix, "lib/pkgconfig"))

    def pkg_config_flags(self):
        return shlex.split(run(["pkg-config", "--cflags", "--libs", "cone"],
                               env=self.pkg_config_environment()).stdout)

    def compile_with_pkg_config(self, sources, program, *extra):
        run([CXX, "-std=c++17", *CXX_FLAGS, *extra, *sources, "-o", program,
             *self.pkg_config_flags(), *LINKER_FLAGS])

    def test_the_prefix_holds_the_programs_their_files_and_the_plain_libraries_only(self):
        expected = {"bin/cone-demo", "bin/cone-mesh", "share/cone-demo/grid512.bmp",
                    "share/doc/cone-demo/LICENSE", "share/doc/cone-demo/OFL.txt",
                    "share/man/man1/cone-demo.1", "share/man/man1/cone-mesh.1",
                    "lib/pkgconfig/cone.pc", "lib/cmake/cone/cone-config.cmake",
                    "lib/cmake/cone/cone-config-version.cmake", "lib/cmake/cone/cone-targets.cmake"}
        module = python_module()
        if module:
            # The module and its type hints, beside it and as a stub package.
            python = local_python_folder()
            expected |= {"%s/%s" % (python, module), "%s/cone.pyi" % python,
                         "%s/cone-stubs/__init__.pyi" % python}
        for module in MODULES:
            expected.add("lib/libcone_%s.a" % module)
            expected.add("include/cone/%s/Export.h" % module)
            # A module's detail/ headers are internal: not installed.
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

    def test_the_installed_python_module_writes_the_installed_cone_meshs_file(self):
        if not python_module():
            self.skipTest("the Python module was not built")
        if "sanitize" in " ".join(CXX_FLAGS):
            self.skipTest("a sanitizer build's module needs the sanitizers loaded first in "
                          "Python (tests/python does that)")
        folder = os.path.join(self.prefix, local_python_folder())
        imported, module_file, cone_mesh_file = module_and_cone_mesh_files(
            folder, os.path.join(self.prefix, "bin/cone-mesh"), self.work_folder("python"))
        self.assertEqual(os.path.dirname(imported), folder)
        self.assertEqual(module_file, cone_mesh_file)

    def test_no_installed_package_file_names_the_build_tree_or_the_first_prefix(self):
        for name in self.installed():
            if name.startswith("lib/cmake/") or name.startswith("lib/pkgconfig/"):
                with open(os.path.join(self.prefix, name)) as f:
                    text = f.read()
                for place in (BUILD_DIR, SOURCE_DIR, self.folder.name):
                    self.assertNotIn(place, text, name)

    def check_consumer(self, program):
        output = self.work_folder(os.path.basename(os.path.dirname(program)) + "-output")
        result = run([program, output])
        self.assertEqual(result.stdout, "consumer: own types, shared library, matrix, cone, "
                         "mesh file and BMP file as expected\n")
        with open(os.path.join(output, "cone.obj")) as f:
            lines = f.read().splitlines()
        self.assertEqual(sum(line.startswith("v ") for line in lines), 740)
        self.assertEqual(sum(line.startswith("f ") for line in lines), 1332)
        self.assertEqual(sorted(os.listdir(output)), ["cone.obj", "tiny.bmp"])

    def test_find_package_with_components_builds_the_consumer_and_its_shared_library(self):
        build, result = self.cmake_project(CONSUMER_DIR, "find-package",
                                           "-DCONE_EXPECTED_VERSION=" + VERSION)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            self.assertIn("cone_DIR:PATH=%s/lib/cmake/cone\n" % self.prefix, f.read())
        run([CMAKE, "--build", build])
        self.check_consumer(os.path.join(build, "consumer"))

    def test_pkg_config_gives_the_flags_that_build_the_consumer(self):
        environment = self.pkg_config_environment()
        version = run(["pkg-config", "--modversion", "cone"], env=environment).stdout
        self.assertEqual(version, VERSION + "\n")
        includes = [os.path.normpath(flag[2:]) for flag in self.pkg_config_flags()
                    if flag.startswith("-I")]
        self.assertEqual(includes, [os.path.join(self.prefix, "include")])

        folder = self.work_folder("pkg-config")
        library = os.path.join(folder, "libshapes.so")
        own_headers = "-I" + os.path.join(CONSUMER_DIR, "include")
        # The consumer's own headers first, as in its CMake project.
        self.compile_with_pkg_config([os.path.join(CONSUMER_DIR, "shapes.cpp")], library,
                                     own_headers, "-shared", "-fPIC")
        program = os.path.join(folder, "consumer")
        self.compile_with_pkg_config([os.path.join(CONSUMER_DIR, "consumer.cpp"), library],
                                     program, own_headers, "-I" + CONSUMER_DIR,
                                     "-Wl,-rpath," + folder)
        self.check_consumer(program)

    def test_a_missing_component_fails_find_package_with_its_name(self):
        cases = [
            ("nosuch", "cone component 'nosuch' not found: the package has geometry, image, "
                       "io, math, meshfile"),
            ("geometry_gl", "cone component 'geometry_gl' not found: the cone's fixed-function "
                            "drawing (Cone::draw) needs OpenGL"),
        ]
        for component, message in cases:
            with self.subTest(component=component):
                source = self.work_folder("component-" + component)
                with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
                    f.write("cmake_minimum_required(VERSION 3.16)\nproject(Components NONE)\n"
                            "find_package(cone CONFIG REQUIRED COMPONENTS geometry %s)\n"
                            % component)
                _, result = self.cmake_project(source, "component-%s-build" % component)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, " ".join(result.stderr.split()))

                # Not required: found without it, and the component says so.
                with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
                    f.write("cmake_minimum_required(VERSION 3.16)\nproject(Components NONE)\n"
                            "find_package(cone CONFIG REQUIRED COMPONENTS geometry "
                            "OPTIONAL_COMPONENTS %s)\n"
                            "message(STATUS \"found ${cone_FOUND} ${cone_%s_FOUND}\")\n"
                            % (component, component))
                _, result = self.cmake_project(source, "component-%s-optional" % component)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("found 1 FALSE", result.stdout)

    def test_the_fixed_function_drawing_is_refused_at_compile_time_with_the_reason(self):
        folder = self.work_folder("draw")
        source = os.path.join(folder, "draw.cpp")
        with open(source, "w") as f:
            f.write("#include <cone/geometry/Cone.h>\n"
                    "int main() { cone::Cone cone; cone.draw(); }\n")
        result = subprocess.run([CXX, "-std=c++17", "-c", source, "-o",
                                 os.path.join(folder, "draw.o"), "-I",
                                 os.path.join(self.prefix, "include")],
                                capture_output=True, text=True, timeout=120)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Cone's fixed-function drawing needs OpenGL: it is in cone::geometry_gl",
                      result.stderr)
        self.assertNotIn("undefined reference", result.stderr)

    def run_examples(self, programs, output):
        # Every format by its extension, in any case, each file beginning as
        # its format does.
        beginnings = {"cone.stl": b"cone radius 1 height 2", "cone.OBJ": b"# cone radius 1",
                      "cone.ply": b"ply\nformat binary_little_endian 1.0\n",
                      "cone.glb": b"glTF\x02\x00\x00\x00", "cone.gltf": b'{"asset":',
                      "cone.3mf": b"PK\x03\x04"}
        for name, beginning in beginnings.items():
            mesh = os.path.join(output, name)
            result = run([programs["cone-to-file"], mesh])
            self.assertEqual(result.stdout, "%s: 740 vertices, 1332 triangles\n" % mesh)
            with open(mesh, "rb") as f:
                self.assertTrue(f.read().startswith(beginning), name)
        # Binary STL: 80-byte header, a count, 50 bytes per triangle; a
        # closed solid, without the 36 triangles that have no area.
        self.assertEqual(os.path.getsize(os.path.join(output, "cone.stl")), 84 + 50 * (1332 - 36))
        # A name that names no format: the library's words, nothing written.
        unknown = os.path.join(output, "cone.txt")
        result = subprocess.run([programs["cone-to-file"], unknown], capture_output=True,
                                text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout), (2, ""))
        self.assertEqual(result.stderr, "cone-to-file: cannot tell the format of '%s' from its "
                         "extension\n" % unknown)
        self.assertFalse(os.path.exists(unknown))

        texture = os.path.join(self.prefix, "share/cone-demo/grid512.bmp")
        result = run([programs["read-bmp"], texture])
        self.assertTrue(result.stdout.startswith("%s: 512 x 512, 24 bits per pixel\n" % texture),
                        result.stdout)
        # A failure names the file, in cone-mesh's form, and the reader's reason.
        for name, reason in (("missing.bmp", "Failed to open a BMP file to read."),
                             ("cone.stl", "Magic ID is invalid.")):
            path = os.path.join(output, name)
            result = subprocess.run([programs["read-bmp"], path], capture_output=True, text=True,
                                    timeout=60)
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (1, "", "read-bmp: cannot read '%s': %s\n" % (path, reason)))

        result = run([programs["cone-report"], "7", "4"])
        self.assertEqual(result.stdout.count("===== Cone ====="), 2, result.stdout)
        self.assertIn("smooth: 48 vertices, 63 triangles, 126 line indices\n", result.stdout)
        self.assertIn("flat: 120 vertices, 63 triangles, 126 line indices\n", result.stdout)

        folder = os.path.dirname(programs["readme"])
        result = run([programs["readme"]], cwd=folder)
        self.assertTrue(os.path.getsize(os.path.join(folder, "cone.ply")) > 0)
        self.assertIn("740", result.stdout)

    def test_the_examples_and_the_readme_example_build_and_run_both_ways(self):
        examples = os.path.join(SOURCE_DIR, "examples")
        names = ("cone-to-file", "read-bmp", "cone-report")

        # Through find_package: the examples' own project, with the README's
        # example added as one more program of the same project.
        # (examples/web is the npm package's, a folder of its own.)
        source = self.work_folder("examples-source")
        for name in os.listdir(examples):
            if os.path.isfile(os.path.join(examples, name)):
                shutil.copy(os.path.join(examples, name), source)
        with open(os.path.join(source, "readme.cpp"), "w") as f:
            f.write(readme_example())
        with open(os.path.join(source, "CMakeLists.txt"), "a") as f:
            f.write("\nadd_executable(readme readme.cpp)\n"
                    "target_link_libraries(readme PRIVATE cone::meshfile cone::geometry)\n")
        build, result = self.cmake_project(source, "examples-cmake")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        run([CMAKE, "--build", build])
        programs = {name: os.path.join(build, name) for name in names + ("readme",)}
        self.run_examples(programs, self.work_folder("examples-cmake-output"))

        folder = self.work_folder("examples-pkg-config")
        programs = {}
        for name in names:
            programs[name] = os.path.join(folder, name)
            self.compile_with_pkg_config([os.path.join(examples, name + ".cpp")], programs[name])
        readme = os.path.join(folder, "readme.cpp")
        with open(readme, "w") as f:
            f.write(readme_example())
        programs["readme"] = os.path.join(self.work_folder("readme-pkg-config"), "readme")
        self.compile_with_pkg_config([readme], programs["readme"])
        self.run_examples(programs, self.work_folder("examples-pkg-config-output"))

    def test_the_documentation_builds_its_cpp_cmake_and_pkg_config_blocks(self):
        # Every C++ block built and run as a reader would: through the
        # package's pkg-config module, in a folder of its own.
        cpp = code_blocks("cpp")
        self.assertTrue(cpp, "no ```cpp block in the README or docs/")
        for number, (page, text) in enumerate(cpp):
            with self.subTest(page=page, block=number):
                folder = self.work_folder("doc-cpp-%d" % number)
                source = os.path.join(folder, "app.cpp")
                with open(source, "w") as f:
                    f.write(text)
                self.compile_with_pkg_config([source], os.path.join(folder, "app"))
                run([os.path.join(folder, "app")], cwd=folder)

        # The CMake and pkg-config lines around the README's example, word
        # for word, with <prefix> the installed one.
        ways = [(page, "cmake", text) for page, text in code_blocks("cmake")]
        ways += [(page, "sh", text) for page, text in code_blocks("sh")
                 if "pkg-config" in text and "<prefix>" in text]
        self.assertEqual({way for _, way, _ in ways}, {"cmake", "sh"}, ways)
        for page, way, text in ways:
            with self.subTest(page=page, way=way):
                folder = self.work_folder("doc-" + way)
                with open(os.path.join(folder, "app.cpp"), "w") as f:
                    f.write(readme_example())
                if way == "cmake":
                    with open(os.path.join(folder, "CMakeLists.txt"), "w") as f:
                        f.write("cmake_minimum_required(VERSION 3.16)\nproject(App CXX)\n" + text)
                    build, result = self.cmake_project(folder, "doc-cmake-build")
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    run([CMAKE, "--build", build])
                    run([os.path.join(build, "app")], cwd=build)
                else:
                    # The reader's own compiler flags are this tree's, so a
                    # sanitizer tree links what its libraries need.
                    script = text.replace("<prefix>", shlex.quote(self.prefix)).replace(
                        "c++ -std=c++17", shlex.join([CXX, "-std=c++17", *CXX_FLAGS, *LINKER_FLAGS]))
                    environment = dict(os.environ)
                    environment.pop("PKG_CONFIG_PATH", None)
                    environment.pop("PKG_CONFIG_LIBDIR", None)
                    run(["bash", "-euo", "pipefail", "-c", script], cwd=folder, env=environment)
                    self.assertTrue(os.path.getsize(os.path.join(folder, "cone.ply")) > 0)

    def test_the_documentations_cone_mesh_lines_run_and_leave_the_tree_as_it_was(self):
        # Run from a stand-in for the repository root, with the programs in
        # build/bin and the texture in data/: whatever a line writes must
        # land in build/, which git ignores, and not beside the sources.
        lines = [(page, line) for page, text in code_blocks("sh") for line in text.splitlines()
                 if line.startswith("build/bin/cone-mesh ")]
        self.assertTrue(lines, "no build/bin/cone-mesh line in the README or docs/")
        root = self.work_folder("doc-root")
        os.makedirs(os.path.join(root, "build"))
        os.symlink(os.path.join(self.prefix, "bin"), os.path.join(root, "build", "bin"))
        os.makedirs(os.path.join(root, "data"))
        shutil.copy(os.path.join(SOURCE_DIR, "data", "grid512.bmp"), os.path.join(root, "data"))
        seen = {"data/grid512.bmp"}
        for page, line in lines:
            with self.subTest(page=page, line=line):
                run(["bash", "-euo", "pipefail", "-c", line], cwd=root)
                # Each stray file blamed on the line that wrote it alone.
                stray = {name for name in files_under(root) if not name.startswith("build/")}
                new, seen = stray - seen, seen | stray
                self.assertEqual(new, set(), "written outside build/")

    def test_the_manual_pages_render_and_name_every_option(self):
        # cone-mesh's --help is made from its table of options.
        help_text = run([os.path.join(self.prefix, "bin/cone-mesh"), "--help"]).stdout
        options = set(re.findall(OPTION, help_text))
        self.assertIn("--radius", options)
        defaults = help_defaults(help_text)
        self.assertEqual(defaults.get("--sectors"), "36")
        self.assertEqual(defaults.get("--smooth"), "smooth")
        for page, command in (("cone-mesh", "cone-mesh"), ("cone-demo", "cone-demo")):
            with self.subTest(page=page):
                path = os.path.join(self.prefix, "share/man/man1/%s.1" % page)
                # groff's own check: no warning of any kind.
                checked = run(["groff", "-man", "-ww", "-z", path])
                self.assertEqual(checked.stderr, "")
                rendered = run(["man", "-l", path],
                               env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0",
                                        MANPAGER="cat", PAGER="cat")).stdout
                rendered = re.sub(".\b", "", rendered)
                self.assertIn("%s %s" % (command, VERSION), rendered)
                self.assertIn("NAME", rendered)
                if page == "cone-mesh":
                    missing = [option for option in sorted(options) if option not in rendered]
                    self.assertEqual(missing, [], "options of --help not in the manual page")
                    with open(path) as f:
                        items = manual_items(f.read())
                    for option, value in sorted(defaults.items()):
                        texts = [text for names, text in items if option in names]
                        self.assertEqual(len(texts), 1, option)
                        self.assertIn("(default %s)" % value, texts[0], option)


def heading_anchors(text):
    """The anchors a Markdown renderer (GitHub's) gives a page's headings:
    lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return {re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
            for heading in re.findall(r"^#+ (.*)$", text, re.M)}


class DocumentationLinks(unittest.TestCase):
    def test_every_link_between_the_pages_leads_to_a_file_and_heading_that_exist(self):
        if not SOURCE_DIR:
            self.skipTest("CONE_SOURCE_DIR is not set")
        broken = []
        for page in documentation_pages():
            with open(os.path.join(SOURCE_DIR, page)) as f:
                text = f.read()
            prose = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
            for target in re.findall(r"\]\(([^)\s]+)\)", prose):
                if re.match(r"\w+://", target):
                    continue
                path, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path \
                    else page
                full = os.path.join(SOURCE_DIR, resolved)
                if not os.path.exists(full):
                    broken.append("%s: %s (no such file)" % (page, target))
                elif anchor:
                    with open(full) as f:
                        if anchor not in heading_anchors(f.read()):
                            broken.append("%s: %s (no such heading)" % (page, target))
        self.assertEqual(broken, [])


if __name__ == "__main__":
    unittest.main()
