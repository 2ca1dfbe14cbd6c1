# What `cmake --install <build> --prefix P` puts under P:
#   bin/cone-demo, bin/cone-mesh
#   share/cone-demo/grid512.bmp        the demo reads it from its working folder
#   share/doc/cone-demo/               LICENSE, and OFL.txt for the font that
#                                      cone-demo carries inside
#   share/man/man1/                    cone-demo.1, cone-mesh.1
#   lib/libcone_<module>.a             the modules without OpenGL (.so with
#                                      BUILD_SHARED_LIBS=ON, soname .so.<major>)
#   include/cone/<module>/*.h          included as <cone/geometry/Cone.h> with
#                                      include/ as the include folder, the form
#                                      the project's own sources use; a
#                                      module's detail/ headers stay internal
#   lib/cmake/cone/                    find_package(cone CONFIG): cone::<module>
#   lib/pkgconfig/cone.pc              pkg-config --cflags --libs cone
# Every path in the package files is relative to the file itself, so the tree
# works wherever it is installed or moved. Tests, benchmarks, tools and the
# modules that call OpenGL stay in the build tree.
#
# Each rule belongs to one component, the contents of one Debian package
# (cmake/ConeDebian.cmake, scripts/package.sh): demo (cone-demo, its data
# and manual page), mesh (cone-mesh and its manual page), dev (the
# libraries, headers and package files) and python (the Python module and
# its type hints, src/python/CMakeLists.txt's rules). With CONE_DEBIAN_LAYOUT the files
# are laid out as Debian wants them instead: the manual pages gzipped, and
# in share/doc/<package>/ each package's copyright and changelog.gz in place
# of LICENSE and OFL.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(CONE_DEBIAN_LAYOUT "Install in the layout of the Debian packages (scripts/package.sh)" OFF)
# The component each program and its manual page belong to, and the Debian
# package made of each component.
set(CONE_COMPONENT_cone-demo demo)
set(CONE_COMPONENT_cone-mesh mesh)
set(CONE_DEBIAN_PACKAGE_demo cone-demo)
set(CONE_DEBIAN_PACKAGE_mesh cone-mesh)
set(CONE_DEBIAN_PACKAGE_dev libcone-dev)
set(CONE_DEBIAN_PACKAGE_python python3-cone)
if(CONE_DEBIAN_LAYOUT)
    include(${CMAKE_CURRENT_LIST_DIR}/ConeDebian.cmake)
endif()

# Dependents before their dependencies: the order a static link needs.
# io is not asked for by name but image and meshfile write through it.
set(CONE_INSTALLED_MODULES meshfile image geometry io math)
set(CONE_PACKAGE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/cone)

foreach(module ${CONE_INSTALLED_MODULES})
    # A module's own headers, not its detail/ folder: those are internal.
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/cone/${module}/*.h)
    install(FILES ${headers} ${CONE_GENERATED_INCLUDE_DIR}/cone/${module}/Export.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cone/${module} COMPONENT dev)
    target_include_directories(cone_${module} INTERFACE
                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    set_target_properties(cone_${module} PROPERTIES
        EXPORT_NAME ${module}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    # A shared module finds the modules it links beside itself: a RUNPATH
    # serves only its own object's direct dependencies, not the program's.
    if(BUILD_SHARED_LIBS AND NOT WIN32)
        if(APPLE)
            set_target_properties(cone_${module} PROPERTIES INSTALL_RPATH "@loader_path")
        else()
            set_target_properties(cone_${module} PROPERTIES INSTALL_RPATH "$ORIGIN")
        endif()
    endif()
    install(TARGETS cone_${module} EXPORT coneTargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
endforeach()

# The programs; a build for a platform without them installs the libraries alone.
# Linked to shared modules, they find them beside themselves in ../lib
# wherever the tree is moved.
foreach(program cone-demo cone-mesh)
    if(TARGET ${program})
        get_target_property(type ${program} TYPE)
        if(type STREQUAL "EXECUTABLE")
            if(BUILD_SHARED_LIBS AND NOT WIN32)
                file(RELATIVE_PATH libFromBin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
                if(APPLE)
                    set(origin "@loader_path")
                else()
                    set(origin "$ORIGIN")
                endif()
                set_target_properties(${program} PROPERTIES INSTALL_RPATH "${origin}/${libFromBin}")
            endif()
            install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
                    COMPONENT ${CONE_COMPONENT_${program}})
        endif()
    endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/grid512.bmp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cone-demo COMPONENT demo)
# The manual pages carry the project's version. Debian keeps them gzipped,
# without a timestamp (-n), so that the same page makes the same bytes.
foreach(page cone-demo cone-mesh)
    set(manPage ${CMAKE_BINARY_DIR}/man/${page}.1)
    configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${manPage} @ONLY)
    if(CONE_DEBIAN_LAYOUT)
        cone_gzip(${manPage} ${manPage}.gz)
        set(manPage ${manPage}.gz)
    endif()
    install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${CONE_COMPONENT_${page}})
endforeach()
if(CONE_DEBIAN_LAYOUT)
    foreach(component demo mesh dev python)
        set(package ${CONE_DEBIAN_PACKAGE_${component}})
        cone_debian_docs(${component} ${package} docs)
        install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
                COMPONENT ${component})
    endforeach()
else()
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/src/cone/font/OFL.txt
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cone-demo COMPONENT demo)
endif()

install(EXPORT coneTargets NAMESPACE cone:: FILE cone-targets.cmake
        DESTINATION ${CONE_PACKAGE_DESTINATION} COMPONENT dev)
# The modules by the names users ask for, in the config file's own list.
set(CONE_INSTALLED_MODULES_LIST ${CONE_INSTALLED_MODULES})
list(SORT CONE_INSTALLED_MODULES_LIST)
# zlib, which meshfile links privately: a shared meshfile carries it, a
# static one leaves it to the program (the CMake package finds it, and
# pkg-config's Libs name it through zlib's own module).
if(BUILD_SHARED_LIBS)
    set(CONE_STATIC_ZLIB FALSE)
    set(CONE_PC_REQUIRES "Requires.private: zlib")
else()
    set(CONE_STATIC_ZLIB TRUE)
    set(CONE_PC_REQUIRES "Requires: zlib")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cone-config.cmake.in
                              ${CMAKE_BINARY_DIR}/package/cone-config.cmake
                              INSTALL_DESTINATION ${CONE_PACKAGE_DESTINATION})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/cone-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/cone-config.cmake
              ${CMAKE_BINARY_DIR}/package/cone-config-version.cmake
        DESTINATION ${CONE_PACKAGE_DESTINATION} COMPONENT dev)

# pkg-config finds the prefix from the .pc file's own folder (${pcfiledir}).
# A shared build's Libs carry the library folder as the program's run path:
# a program linked through find_package gets that from CMake, and one linked
# through pkg-config should start just as well, wherever the prefix is, with
# no LD_LIBRARY_PATH. The path is the folder's when the program is linked.
set(CONE_PC_LIBS "")
if(BUILD_SHARED_LIBS AND NOT WIN32)
    set(CONE_PC_LIBS " -Wl,-rpath,\${libdir}")
endif()
foreach(module ${CONE_INSTALLED_MODULES})
    string(APPEND CONE_PC_LIBS " -lcone_${module}")
endforeach()
set(pcDir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH CONE_PC_PREFIX /${pcDir} /)
string(REGEX REPLACE "/$" "" CONE_PC_PREFIX "${CONE_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/cone.pc.in ${CMAKE_BINARY_DIR}/package/cone.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/cone.pc DESTINATION ${pcDir} COMPONENT dev)
