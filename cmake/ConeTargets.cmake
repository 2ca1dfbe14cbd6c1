# Shared compile settings and the small helpers that every module, test and
# benchmark folder uses, so that each CMakeLists.txt lists only its files.

add_library(cone_warnings INTERFACE)
if(MSVC)
    target_compile_options(cone_warnings INTERFACE /W4 $<$<BOOL:${CONE_WARNINGS_AS_ERRORS}>:/WX>)
else()
    target_compile_options(cone_warnings INTERFACE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${CONE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# cone_module(<name> [PUBLIC_API] SOURCES ... [DEPS ...]) -> library cone_<name>,
# alias cone::<name>. Headers are included from the one include root, src/,
# as <cone/geometry/Cone.h>: the same form the installed package offers.
# Both paths are the build tree's alone, so that an installed module carries
# neither the source folder nor the warning flags (cmake/ConeInstall.cmake).
#
# PUBLIC_API marks the modules that other people's programs link (the ones
# the package installs): they follow BUILD_SHARED_LIBS and export only what
# their headers mark with CONE_<NAME>_EXPORT, from the generated
# <cone/<name>/Export.h>. The demo's own modules are always static. Every
# module is position-independent, so that a static one links into somebody's
# shared library.
function(cone_module name)
    cmake_parse_arguments(ARG "PUBLIC_API" "" "SOURCES;DEPS" ${ARGN})
    if(ARG_PUBLIC_API)
        add_library(cone_${name} ${ARG_SOURCES})
        cone_export_header(${name})
    else()
        add_library(cone_${name} STATIC ${ARG_SOURCES})
    endif()
    add_library(cone::${name} ALIAS cone_${name})
    target_include_directories(cone_${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
                               $<BUILD_INTERFACE:${CONE_GENERATED_INCLUDE_DIR}>)
    target_link_libraries(cone_${name} PUBLIC ${ARG_DEPS} PRIVATE $<BUILD_INTERFACE:cone_warnings>)
    # The headers need C++17 wherever they are included, not only here.
    target_compile_features(cone_${name} PUBLIC cxx_std_17)
    set_target_properties(cone_${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Headers generated at configure time (the modules' Export.h) live under
# their own include root in the build tree, beside src/.
set(CONE_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)

# <cone/<name>/Export.h>: CONE_<NAME>_EXPORT for what the module's shared
# library exports, empty in a static build. CMake defines cone_<name>_EXPORTS
# while it compiles the shared library itself.
function(cone_export_header name)
    string(TOUPPER ${name} CONE_MODULE_UPPER)
    set(CONE_MODULE ${name})
    get_target_property(type cone_${name} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set(CONE_MODULE_SHARED 1)
    else()
        set(CONE_MODULE_SHARED 0)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/Export.h.in
                   ${CONE_GENERATED_INCLUDE_DIR}/cone/${name}/Export.h @ONLY)
endfunction()

# A test that cannot run here (a GL test without an X display) exits with
# this status, which CTest reports as skipped.
set(CONE_TEST_SKIP_RETURN_CODE 77)

# cone_test(<name> LABEL <unit|gl|e2e> [slow] SOURCES ... [DEPS ...])
# One CTest entry per binary: GL binaries share one context for all their cases.
# Binaries labelled slow too are left out of the quick loop, ctest -LE slow.
function(cone_test name)
    cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} cone_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        CONE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        CONE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}")
    if(EMSCRIPTEN)
        cone_node_program(${name})
    endif()
    if("gl" IN_LIST ARG_LABEL OR "e2e" IN_LIST ARG_LABEL)
        set_tests_properties(${name} PROPERTIES TIMEOUT 300
                             SKIP_RETURN_CODE ${CONE_TEST_SKIP_RETURN_CODE})
    endif()
endfunction()

# cone_fuzzer(<name> SOURCES ... MODULES <module>... [DICT <file>] [OPTIONS ...])
# -> libFuzzer binary (clang only). The named modules' sources are compiled
# into it rather than linked, so that they carry the fuzzer's coverage and
# sanitizer instrumentation. The dictionary and the options are written
# beside the binary as <name>.options, one libFuzzer option a line, which
# tests/run_fuzzer.sh passes on.
function(cone_fuzzer name)
    cmake_parse_arguments(ARG "" "DICT" "SOURCES;MODULES;OPTIONS" ${ARGN})
    set(fuzzFlags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    set(sources ${ARG_SOURCES})
    set(definitions "")
    foreach(module ${ARG_MODULES})
        get_target_property(moduleSources cone_${module} SOURCES)
        get_target_property(moduleDir cone_${module} SOURCE_DIR)
        list(TRANSFORM moduleSources PREPEND "${moduleDir}/")
        list(APPEND sources ${moduleSources})
        # Compiled as the module compiles them ({fmt} header-only for math's
        # float text).
        get_target_property(moduleDefinitions cone_${module} COMPILE_DEFINITIONS)
        if(moduleDefinitions)
            list(APPEND definitions ${moduleDefinitions})
        endif()
    endforeach()
    add_executable(${name} ${sources})
    target_compile_definitions(${name} PRIVATE ${definitions})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${CONE_GENERATED_INCLUDE_DIR}
                               ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE CONE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    target_compile_options(${name} PRIVATE ${fuzzFlags} -g)
    target_link_options(${name} PRIVATE ${fuzzFlags})
    target_link_libraries(${name} PRIVATE cone_warnings)

    set(options ${ARG_OPTIONS})
    if(ARG_DICT)
        get_filename_component(dict ${ARG_DICT} ABSOLUTE)
        list(APPEND options "-dict=${dict}")
    endif()
    list(JOIN options "\n" lines)
    file(WRITE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}.options "${lines}\n")
endfunction()
