# The OpenGL loader is generated into the build tree by Debian's python3-glad
# from its bundled registry (--reproducible: no network). The compatibility
# API is generated only so that the cone's fixed-function drawing has its
# GL 1.1 entry points; the program itself still asks for a 3.3 core context.
find_program(GLAD_EXECUTABLE glad)
if(NOT GLAD_EXECUTABLE)
    message(FATAL_ERROR "glad not found: install the Debian package python3-glad")
endif()

set(GLAD_OUT_DIR ${CMAKE_BINARY_DIR}/glad)
set(GLAD_SOURCES
    ${GLAD_OUT_DIR}/src/gl.c
    ${GLAD_OUT_DIR}/include/glad/gl.h
    ${GLAD_OUT_DIR}/include/KHR/khrplatform.h)

add_custom_command(
    OUTPUT ${GLAD_SOURCES}
    COMMAND ${GLAD_EXECUTABLE} --api gl:compatibility=3.3 --extensions= --reproducible --quiet
            --out-path ${GLAD_OUT_DIR} c
    COMMENT "Generating the OpenGL loader with glad"
    VERBATIM)

add_library(glad STATIC ${GLAD_SOURCES})
target_include_directories(glad SYSTEM PUBLIC ${GLAD_OUT_DIR}/include)
target_link_libraries(glad PUBLIC ${CMAKE_DL_LIBS})
set_target_properties(glad PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(cone::glad ALIAS glad)

# The OpenGL of this build, as the demo's modules link it: the loader here,
# WebGL 2 in the browser build (cmake/Web.cmake).
add_library(cone_gl INTERFACE)
target_link_libraries(cone_gl INTERFACE glad)
add_library(cone::gl ALIAS cone_gl)
