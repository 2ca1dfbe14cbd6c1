# The Debian packages that scripts/package.sh makes with CPack, one from each
# install component of cmake/ConeInstall.cmake:
#   cone-demo    the demo, grid512.bmp and its manual page
#   cone-mesh    the exporter and its manual page
#   libcone-dev  the static libraries, their headers, the CMake package and
#                the pkg-config file
#   python3-cone the Python module cone and its type hints, in Debian's
#                /usr/lib/python3/dist-packages
# Each carries /usr/share/doc/<package>/copyright (Debian's machine-readable
# format, made from LICENSE and, for the demo, which carries the font inside,
# OFL.txt) and changelog.gz (this version's CHANGELOG.md section as a Debian
# changelog entry). The tree is configured for /usr (the deb preset), so that
# GNUInstallDirs puts the libraries in the multiarch folder that Debian's
# compilers, CMake and pkg-config search.

if(BUILD_SHARED_LIBS)
    # Shared modules would need a runtime package of their own, with the
    # programs depending on it; the packages link the modules statically.
    message(FATAL_ERROR "The Debian packages (CONE_DEBIAN_LAYOUT) are made with static modules: "
                        "configure with -DBUILD_SHARED_LIBS=OFF")
endif()

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    # Debian's packages own /usr; /usr/local belongs to the machine's admin.
    message(FATAL_ERROR "The Debian packages (CONE_DEBIAN_LAYOUT) install into /usr: "
                        "configure with -DCMAKE_INSTALL_PREFIX=/usr (cmake --preset deb)")
endif()

if(NOT TARGET cone_python)
    # One package missing from the set would go unnoticed until installed.
    message(FATAL_ERROR "The Debian packages (CONE_DEBIAN_LAYOUT) include python3-cone, and the "
                        "cone Python module is not built: see the configure line that says what it "
                        "misses (scripts/package.sh installs python3-dev, pybind11-dev and "
                        "python3-numpy)")
endif()

set(CONE_DEBIAN_MAINTAINER "cone-demo authors <cone-demo@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages: Name <address>")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/src/cone/font/OFL.txt)

# cone_gzip(<in> <out>): gzip -9n, the form Debian wants for manual pages and
# changelogs (maximum compression, no name or timestamp inside).
function(cone_gzip in out)
    execute_process(COMMAND gzip -9n -c ${in} OUTPUT_FILE ${out} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${in}")
    endif()
endfunction()

# A license text as the body of a copyright file's License paragraph: every
# line indented by one space, an empty line written as " .".
function(cone_debian_license_body text out)
    string(STRIP "${text}" text)
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    # Twice: each replacement consumes the line ending that the next needs.
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The copyright file of a package: the project's MIT licence for all of it,
# and, where the font is inside (the demo), the font's own licence.
function(cone_debian_copyright component out)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
    if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n(.*)$")
        message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...'")
    endif()
    set(holders "${CMAKE_MATCH_1}")
    cone_debian_license_body("${CMAKE_MATCH_2}" expat)
    set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
             "Upstream-Name: cone-demo\n\n"
             "Files: *\nCopyright: ${holders}\nLicense: Expat\n")
    set(licenses "\nLicense: Expat\n${expat}\n")
    if(component STREQUAL "demo")
        file(READ ${PROJECT_SOURCE_DIR}/src/cone/font/OFL.txt ofl)
        string(REGEX MATCH "^Copyright \\(c\\) ([^\n]*),\n([^\n]*)\\." fontHolders "${ofl}")
        cone_debian_license_body("${ofl}" oflBody)
        string(APPEND text "\nFiles: src/cone/font/FontCourier20.cpp\n"
                           "Copyright: ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}\nLicense: OFL-1.1\n")
        string(APPEND licenses "\nLicense: OFL-1.1\n${oflBody}\n")
    endif()
    file(WRITE ${out} ${text} ${licenses})
endfunction()

# This version's section of CHANGELOG.md as a Debian changelog entry, the
# form dpkg-parsechangelog and lintian read: a list item becomes a "*" item,
# its continued lines and the other text indented under it.
function(cone_debian_changelog package out)
    file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
    string(FIND "${changelog}" "\n## ${PROJECT_VERSION} " start)
    if(start EQUAL -1)
        message(FATAL_ERROR "CHANGELOG.md has no section '## ${PROJECT_VERSION} (...)'")
    endif()
    string(SUBSTRING "${changelog}" ${start} -1 section)
    string(REGEX REPLACE "^\n## [^\n]*\n" "" section "${section}")
    string(FIND "${section}" "\n## " end)
    string(SUBSTRING "${section}" 0 ${end} section)
    string(STRIP "${section}" section)
    string(REGEX REPLACE "\n  " "\n    " section "\n${section}")
    string(REGEX REPLACE "\n- " "\n  * " section "${section}")
    string(REGEX REPLACE "\n([^ \n])" "\n  \\1" section "${section}")
    string(REGEX REPLACE "\n\n+" "\n\n" section "${section}")
    # Debian's date form; SOURCE_DATE_EPOCH, when set, makes it reproducible.
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${out} "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n${section}\n\n"
                      " -- ${CONE_DEBIAN_MAINTAINER}  ${date}\n")
endfunction()

# cone_debian_docs(<component> <package> <out>): the package's copyright
# and changelog.gz, made in the build tree; their paths in <out>.
function(cone_debian_docs component package out)
    set(dir ${CMAKE_BINARY_DIR}/debian/${package})
    file(MAKE_DIRECTORY ${dir})
    cone_debian_copyright(${component} ${dir}/copyright)
    cone_debian_changelog(${package} ${dir}/changelog)
    cone_gzip(${dir}/changelog ${dir}/changelog.gz)
    set(${out} ${dir}/copyright ${dir}/changelog.gz PARENT_SCOPE)
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cone-demo)
set(CPACK_PACKAGE_VENDOR "the cone-demo authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL demo mesh dev python)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CONE_DEBIAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Programs stripped; control files and directories with Debian's modes, not
# whatever the umask of the build gave.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME ${CONE_DEBIAN_PACKAGE_demo})
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_DEMO_PACKAGE_SHLIBDEPS ON)
# GLFW opens the GL library at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_DEMO_DESCRIPTION
    "OpenGL 3.3 demo of cone meshes generated on the CPU
cone-demo draws three lit cones side by side, flat-shaded, smooth-shaded
and smooth-shaded with a grid texture, whose meshes are generated on the
CPU. The keyboard changes the number of stacks and the rendering mode, the
mouse turns and zooms the view; an overlay shows the cone's parameters and
the frame rate. The grid texture, grid512.bmp, is in
/usr/share/cone-demo: the program reads it from its working folder.")

set(CPACK_DEBIAN_MESH_PACKAGE_NAME ${CONE_DEBIAN_PACKAGE_mesh})
set(CPACK_DEBIAN_MESH_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_MESH_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MESH_DESCRIPTION
    "exporter of cone meshes as OBJ, PLY, STL, glTF and 3MF files
cone-mesh writes the mesh of a cone of the given size, sectors and stacks,
flat or smooth, in any direction, also a frustum, a wedge, an open shape or
a hollow shell, as a file that mesh editors, slicers and web viewers read:
OBJ, PLY and STL, binary or ASCII, glTF with an optional texture from a
BMP file, and 3MF for slicers, with its unit.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${CONE_DEBIAN_PACKAGE_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The static meshfile library deflates 3MF files with zlib, which the
# programs that link it link too.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "zlib1g-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "cone mesh, BMP and mesh file libraries (development files)
The libraries of cone-demo without OpenGL, in namespace cone: the cone
mesh generator, the BMP reader and writer, the OBJ, PLY, STL, glTF and
3MF writer, vectors and matrices, and whole-file replacement. This package
has the static libraries, their headers, the CMake package (find_package
cone) and the pkg-config module cone.")

# The module is built for one Python 3, whose ABI its name carries
# (cone.cpython-311-<multiarch>.so): it imports in that minor version alone,
# so the package depends on it as dh_python3 would write it; numpy makes its
# arrays.
get_target_property(suffix cone_python SUFFIX)
if(NOT suffix MATCHES "^\\.cpython-3([0-9]+)-")
    message(FATAL_ERROR "The cone Python module's name ends in '${suffix}', "
                        "not a CPython 3 ABI tag (.cpython-3NN-...)")
endif()
set(minor ${CMAKE_MATCH_1})
math(EXPR nextMinor "${minor} + 1")
# The programs' hardening, the deb preset's linker flags (relocations
# read-only and bound at start), for the module too: CMake links a module
# with the module flags, not the programs'.
separate_arguments(hardening UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
target_link_options(cone_python PRIVATE ${hardening})
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${CONE_DEBIAN_PACKAGE_python})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.${minor}), python3 (<< 3.${nextMinor}), python3-numpy")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "Python 3 module of cone meshes as numpy arrays
The cone module makes the cone meshes of cone-demo and cone-mesh in Python:
cone.Cone() takes cone-mesh's values (size, sectors and stacks, shading,
direction, frustum, wedge, open parts, hollow wall, tangents) and refuses
what cone-mesh refuses, in its words. Its positions, normals, texture
coordinates, tangents and indices are read-only numpy arrays over the
cone's own memory, for Open3D, PyVista or any numpy code, and export()
writes the OBJ, PLY, STL and glTF files that cone-mesh writes, byte for
byte. Type hints are in cone.pyi.")

include(CPack)
