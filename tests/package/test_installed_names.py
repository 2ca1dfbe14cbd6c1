"""Every installed library defines in namespace cone only what its installed
headers declare, and keeps everything else in cone::detail. The build tree
is installed into a temporary prefix and each lib/libcone_<module> there is
read with `nm -C -g --defined-only`; a name counts as declared when each of
its components is an identifier (outside comments, strings and include
lines) of the installed headers of the module or of the modules it links,
which a program linking it sees (so an internal writer may take io's
AtomicFile). Every name qualified by cone:: in a symbol is held to this, so
a public function whose parameter is an internal type, a vtable or typeinfo
of an internal class and a standard container's code instantiated for one
are all reported.
"""

import glob
import os
import re
import tempfile
import unittest

from commands import run

BUILD_DIR = os.environ.get("CONE_BUILD_DIR", "")
CMAKE = os.environ.get("CONE_CMAKE", "cmake")
NM = os.environ.get("CONE_NM") or "nm"

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|^\s*#\s*include[^\n]*', re.S | re.M)
NM_LINE = re.compile(r"^[0-9A-Fa-f]+ [A-Za-z] (.*)$")
# cone:: right after another qualifier (other::cone::) is some other
# namespace's cone.
CONE_QUALIFIER = re.compile(r"(?<![\w:])cone::")


def header_identifiers(include_dir, modules):
    """The identifiers of the installed headers of `modules`, leaving out
    comments, strings and the paths of includes."""
    identifiers = set()
    for module in modules:
        for path in glob.glob(os.path.join(include_dir, "cone", module, "*.h")):
            with open(path) as f:
                identifiers.update(IDENTIFIER.findall(NOT_CODE.sub(" ", f.read())))
    return identifiers


def linked_modules(prefix):
    """Each installed module with the modules it links, itself included, as
    the package's CMake files say."""
    with open(os.path.join(prefix, "lib", "cmake", "cone", "cone-targets.cmake")) as f:
        text = f.read()
    direct = {}
    for module, body in re.findall(r"set_target_properties\(cone::(\w+) PROPERTIES(.*?)\)", text,
                                   re.S):
        links = re.search(r'INTERFACE_LINK_LIBRARIES "([^"]*)"', body)
        direct[module] = set(re.findall(r"cone::(\w+)", links.group(1) if links else ""))
    closure = {}
    for module in direct:
        reached, pending = set(), [module]
        while pending:
            current = pending.pop()
            if current not in reached:
                reached.add(current)
                pending.extend(direct.get(current, ()))
        closure[module] = reached
    return closure


def skip_template_arguments(text, i):
    """The index just past the <...> that starts at text[i]."""
    depth = 0
    while i < len(text):
        if text[i] == "<":
            depth += 1
        elif text[i] == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def components_at(text, i):
    """The components of the qualified name that starts at text[i], just after
    `cone::`: cone::Bmp::~Bmp() gives Bmp, Bmp. Template arguments, ABI tags
    and operator symbols are not components; a name qualified by cone:: inside
    the arguments is read on its own."""
    components = []
    while True:
        if text.startswith("~", i):
            i += 1
        match = IDENTIFIER.match(text, i)
        if not match:
            break
        components.append(match.group())
        if match.group() == "operator":
            break
        i = match.end()
        if text.startswith("[abi:", i):
            i = text.index("]", i) + 1
        if text.startswith("<", i):
            i = skip_template_arguments(text, i)
        if not text.startswith("::", i):
            break
        i += 2
    return components


def undeclared_names(symbol, identifiers):
    """The names qualified by cone:: in a demangled symbol that are neither in
    cone::detail nor declared, each as the name up to its first undeclared
    component."""
    found = []
    for match in CONE_QUALIFIER.finditer(symbol):
        components = components_at(symbol, match.end())
        if not components or components[0] == "detail":
            continue
        for count, component in enumerate(components, 1):
            if component not in identifiers and component != "operator":
                found.append("cone::" + "::".join(components[:count]))
                break
    return found


def defined_symbols(library):
    symbols = set()
    for line in run([NM, "-C", "-g", "--defined-only", library]).stdout.splitlines():
        match = NM_LINE.match(line)
        if match:
            symbols.add(match.group(1))
    return sorted(symbols)


class Declarations(unittest.TestCase):
    """The rules of reading, on symbols as GCC's demangler writes them."""

    def test_names_are_read_as_their_components(self):
        identifiers = {"Bmp", "read", "Cone", "Vec3", "Mat4", "translate", "allocator"}
        cases = [
            ("cone::Bmp::read(char const*)", []),
            ("cone::Bmp::~Bmp()", []),
            ("cone::Mat4::operator*(cone::Mat4 const&) const", []),
            ("cone::Mat4::translate(cone::Vec3 const&)", []),
            ("cone::detail::copySwapped3(unsigned char*, unsigned char const*, unsigned long)",
             []),
            ("cone::bmpdetail::swapCopyVariants()", ["cone::bmpdetail"]),
            ("cone::encodePng[abi:cxx11](int)", ["cone::encodePng"]),
            ("cone::Cone::rebuildCircle(int, std::vector<double, "
             "cone::UninitializedAllocator<double> >&) const",
             ["cone::Cone::rebuildCircle", "cone::UninitializedAllocator"]),
            ("void std::vector<cone::Secret, std::allocator<cone::Secret> >"
             "::_M_realloc_insert<cone::Secret const&>(cone::Secret const&)",
             ["cone::Secret"] * 4),
            ("void cone::Cone::writeBase<1>(unsigned long)", ["cone::Cone::writeBase"]),
            ("vtable for cone::Cone", []),
            ("typeinfo name for cone::Hidden", ["cone::Hidden"]),
            ("cone::Cone::Scratch::Scratch()", ["cone::Cone::Scratch"]),
            ("std::vector<cone::detail::Row, std::allocator<cone::detail::Row> >::~vector()", []),
            ("other::cone::Thing()", []),
        ]
        for symbol, expected in cases:
            with self.subTest(symbol=symbol):
                self.assertEqual(undeclared_names(symbol, identifiers), expected)

    def test_comments_strings_and_include_paths_declare_nothing(self):
        with tempfile.TemporaryDirectory(prefix="cone-names-") as include_dir:
            os.makedirs(os.path.join(include_dir, "cone", "image"))
            with open(os.path.join(include_dir, "cone", "image", "Bmp.h"), "w") as f:
                f.write('#include <cone/image/detail/Cut.h>\n// helperInComment\n'
                        'const char* s = "helperInString";\nclass Bmp { /* hidden */ };\n')
            identifiers = header_identifiers(include_dir, ["image"])
        self.assertIn("Bmp", identifiers)
        for absent in ("helperInComment", "helperInString", "hidden", "Cut", "detail"):
            self.assertNotIn(absent, identifiers)


class InstalledLibraries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD_DIR:
            raise unittest.SkipTest("CONE_BUILD_DIR is not set")
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-names-")
        cls.prefix = cls.folder.name
        run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.prefix])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_name_in_cone_outside_detail_is_declared_by_the_headers(self):
        include_dir = os.path.join(self.prefix, "include")
        links = linked_modules(self.prefix)
        libraries = {}
        for path in glob.glob(os.path.join(self.prefix, "lib", "libcone_*")):
            module = re.match(r"libcone_(\w+?)\.(a|so)$", os.path.basename(path))
            if module:
                libraries[module.group(1)] = path
        self.assertTrue(libraries, "no libcone_* under %s/lib" % self.prefix)
        for module, library in sorted(libraries.items()):
            with self.subTest(module=module):
                self.assertIn(module, links, "the package's CMake files lack cone::" + module)
                identifiers = header_identifiers(include_dir, links[module])
                self.assertTrue(identifiers, "%s has no installed headers" % module)
                wrong = []
                for symbol in defined_symbols(library):
                    for name in undeclared_names(symbol, identifiers):
                        wrong.append("%s  (%s)" % (symbol, name))
                if wrong:
                    self.fail("%s defines in cone:: what its installed headers do not "
                              "declare; such names belong in cone::detail:\n  %s" % (
                                  os.path.basename(library), "\n  ".join(sorted(set(wrong)))))


if __name__ == "__main__":
    unittest.main()
