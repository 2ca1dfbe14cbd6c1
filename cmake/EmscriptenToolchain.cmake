# The browser build's toolchain (cmake --preset web): Emscripten's own CMake
# platform file, wherever Emscripten is installed, and the two things its
# Debian package leaves to its user. Found from the EMSCRIPTEN variable
# (emsdk sets it) or from emcc on PATH: Debian's /usr/bin/emcc links into
# /usr/share/emscripten.
if(DEFINED ENV{EMSCRIPTEN} AND EXISTS "$ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake")
    set(CONE_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN}")
else()
    find_program(CONE_EMCC emcc)
    if(NOT CONE_EMCC)
        message(FATAL_ERROR "emcc not found: install the Debian package emscripten, or set EMSCRIPTEN")
    endif()
    file(REAL_PATH "${CONE_EMCC}" emccPath)
    get_filename_component(CONE_EMSCRIPTEN_ROOT "${emccPath}" DIRECTORY)
endif()

# The tests run under Node.js. Emscripten 3.1's output fetches its .wasm
# with fetch() wherever fetch exists, and Node 18 and later have one that
# takes no file names: without it the file system is used.
find_program(CONE_NODE NAMES node nodejs)
if(CONE_NODE AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CONE_NODE};--no-experimental-fetch"
        CACHE STRING "How the tests' .js programs are run")
endif()

include("${CONE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's Emscripten finds the JavaScript packages its link step runs
# (acorn, for the optimiser) in Debian's own folder only through NODE_PATH,
# which every link gets, whatever the environment of the build.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
    set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
