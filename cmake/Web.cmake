# What the browser build (cmake --preset web, Emscripten) puts where the
# desktop build has its libraries: GLFW is Emscripten's own (-sUSE_GLFW=3,
# part of its compiler, nothing downloaded) and OpenGL is WebGL 2 through the
# GLES 3 headers, with no loader. The same tree builds the unit tests, run
# under Node.js, and cone-mesh for Node.js; cone_web_page() makes a program
# into a page under CONE_WEB_DIR.

# Every object is compiled with exception support: the modules catch
# std::bad_alloc to report a cone or an image too large for memory, as they
# do on the desktop, and GoogleTest needs it too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(glfw INTERFACE)
# GLFW's header includes no GL header of its own: gpu/GlDialect.h does.
target_compile_definitions(glfw INTERFACE GLFW_INCLUDE_NONE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3)

add_library(cone_gl INTERFACE)
add_library(cone::gl ALIAS cone_gl)
target_link_options(cone_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Programs that run under Node.js (the tests, cone-mesh) see the real file
# system (NODERAWFS), return their exit status, and may grow their memory up
# to the 4 GiB a 32-bit address space holds (the cones at the vertex bound
# need more than one).
function(cone_node_program target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                        -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)
endfunction()

set(CONE_WEB_DIR "${CMAKE_BINARY_DIR}/web" CACHE PATH
    "Where the pages go: static files only, ready for any web host")

# cone_web_page(<target> PAGE <page.html> [PAGE_NAME <name>] [PRELOAD <file>...])
# The program becomes <target>.js and <target>.wasm in CONE_WEB_DIR, beside
# the page (written as PAGE_NAME, index.html by default, without its
# comment lines: tools/web/page.mjs) and <target>.data, which holds the PRELOAD
# files in the root of the program's file system, its working directory.
# Each of these files gets a Brotli (.br) and a gzip (.gz) copy beside it,
# for hosts that serve such copies to the browsers that accept them.
function(cone_web_page target)
    cmake_parse_arguments(ARG "" "PAGE;PAGE_NAME" "PRELOAD" ${ARGN})
    if(NOT ARG_PAGE_NAME)
        set(ARG_PAGE_NAME index.html)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CONE_WEB_DIR})
    # The page sets up Module (canvas, console) before it loads the script;
    # the browser is the only place it runs.
    target_link_options(${target} PRIVATE -sENVIRONMENT=web)
    foreach(file ${ARG_PRELOAD})
        get_filename_component(name ${file} NAME)
        target_link_options(${target} PRIVATE "SHELL:--preload-file ${file}@/${name}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
    endforeach()
    set(outputs ${CONE_WEB_DIR}/${ARG_PAGE_NAME} ${CONE_WEB_DIR}/${target}.js
                ${CONE_WEB_DIR}/${target}.wasm)
    if(ARG_PRELOAD)
        list(APPEND outputs ${CONE_WEB_DIR}/${target}.data)
    endif()
    if(NOT CONE_NODE)
        message(FATAL_ERROR "cone_web_page: Node.js (CONE_NODE) compresses the page's files")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CONE_NODE} ${PROJECT_SOURCE_DIR}/tools/web/page.mjs ${ARG_PAGE} ${CONE_WEB_DIR}/${ARG_PAGE_NAME}
        COMMAND ${CONE_NODE} ${PROJECT_SOURCE_DIR}/tools/web/compress.mjs ${outputs}
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_PAGE}
                 ${PROJECT_SOURCE_DIR}/tools/web/page.mjs)
endfunction()

# CONE_PAKO_SCRIPT: the script of pako's deflate (the npm package of
# tools/web, pinned by its package-lock.json; scripts/web.sh installs it)
# wrapped so that it defines conePako in the program's own scope rather
# than a global, for the mesh files' deflate
# (src/cone/meshfile/detail/deflate.js), which the programs that link the
# exporter carry and the mesh page loads on its own. Its ES5 build: the
# optimizer of this Emscripten loses names bound by destructuring in the
# newer one.
set(pako ${PROJECT_SOURCE_DIR}/tools/web/node_modules/pako/dist/pako_deflate.es5.min.js)
if(NOT EXISTS ${pako})
    message(FATAL_ERROR "${pako} not found: run 'npm ci' in tools/web (scripts/web.sh does)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pako})
file(READ ${pako} code)
set(CONE_PAKO_SCRIPT ${CMAKE_BINARY_DIR}/pako-deflate.pre.js)
file(CONFIGURE OUTPUT ${CONE_PAKO_SCRIPT} CONTENT
     "var conePako = {};\n(function (exports, module, define) {\n@code@\n})(conePako, {}, undefined);\n"
     @ONLY)
unset(code)
unset(pako)
