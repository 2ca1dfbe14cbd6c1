# What a build for another platform made on Linux needs besides the
# compilers (the Windows build's cmake/MingwToolchain.cmake, the browser
# build's cmake/EmscriptenToolchain.cmake): the host's header-only
# libraries, GoogleTest built for the target, and Wine to run the Windows
# tests (Node.js runs the browser build's, see the toolchain).

# No Python module: the host's Python and pybind11 are not the target's (and
# the browser has no Python).
set(CONE_BUILD_PYTHON OFF)

# GLFW's headers for Windows (the demo compiles but is not linked: no Windows
# GLFW library is packaged), {fmt} and fast_float for the float text of the mesh
# files (header-only), stb (the exporter's PNG encoder; stb_image for the
# tests) and GLM for the tests. Each folder is linked
# alone into the build tree, so that the host's C library headers, which sit
# beside them in /usr/include, never mix with the target's.
set(CONE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${CONE_HOST_HEADERS})
set(hostFolders fmt fast_float glm stb)
if(NOT EMSCRIPTEN)
    # Emscripten brings a GLFW header of its own, for its own GLFW.
    list(APPEND hostFolders GLFW)
endif()
foreach(folder ${hostFolders})
    if(NOT IS_DIRECTORY /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} not found: install libglfw3-dev, libfmt-dev, libfast-float-dev, libglm-dev and libstb-dev")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${CONE_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${CONE_HOST_HEADERS})

# GoogleTest from Debian's sources, compiled with this toolchain.
if(BUILD_TESTING)
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
    if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${GOOGLETEST_SOURCE_DIR}: install googletest")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # Its CMake names the targets GTest::gtest and GTest::gtest_main itself.
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# ctest runs every test program through Wine, in a prefix of this build tree
# (made on first use, about 4 s; scripts/test-windows.sh makes it up front).
# Debian's wine64 package puts the program outside PATH.
if(WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(CONE_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
    if(CONE_WINE)
        # Without the .NET and HTML engines, which a new prefix would offer
        # to download.
        set(CONE_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
            WINEDLLOVERRIDES=mscoree,mshtml=)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${CONE_WINE_ENVIRONMENT} ${CONE_WINE})
    else()
        message(STATUS "Wine not found (Debian package wine64): the tests build but ctest cannot run them")
    endif()
endif()
