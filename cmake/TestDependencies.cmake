# What the tests and benchmarks need beyond the program, checked at configure
# time so that a missing one stops here with the Debian package that brings
# it, rather than at compile or link time with a missing header.
#   BUILD_TESTING          GoogleTest, GLM (a second matrix implementation to
#                          compare against); stb_image, the second BMP
#                          decoder, comes with libstb-dev, which the exporter
#                          needs anyway (src/cone/meshfile)
#   CONE_BUILD_BENCHMARKS  Google Benchmark
# The Windows cross-build brings its own GoogleTest and the host's header-only
# libraries (cmake/CrossBuild.cmake).

set(CONE_TEST_PACKAGE_HINT "libgtest-dev libglm-dev (and libbenchmark-dev for the benchmarks)")

set(missing "")
if(BUILD_TESTING)
    if(NOT CMAKE_CROSSCOMPILING)
        find_package(GTest QUIET)
        if(NOT GTest_FOUND)
            list(APPEND missing "GoogleTest (Debian package libgtest-dev)")
        endif()
        find_path(CONE_GLM_INCLUDE_DIR glm/glm.hpp)
        if(NOT CONE_GLM_INCLUDE_DIR)
            list(APPEND missing "GLM (Debian package libglm-dev)")
        endif()
    endif()
else()
    message(STATUS "Tests are off (BUILD_TESTING=OFF): -DBUILD_TESTING=ON builds them, "
                   "with the Debian packages ${CONE_TEST_PACKAGE_HINT}")
endif()
if(CONE_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        list(APPEND missing "Google Benchmark (Debian package libbenchmark-dev; "
                            "or -DCONE_BUILD_BENCHMARKS=OFF)")
    endif()
endif()
if(missing)
    list(JOIN missing "\n  " missingLines)
    message(FATAL_ERROR "Not found, but needed by the tests or benchmarks:\n  ${missingLines}\n"
                        "Install them, or configure with -DBUILD_TESTING=OFF "
                        "-DCONE_BUILD_BENCHMARKS=OFF to build the programs alone.")
endif()
unset(missing)
