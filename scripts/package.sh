#!/usr/bin/env bash
# Builds the Debian packages into build/packages: cone-demo (the demo, its
# data and manual page), cone-mesh (the exporter and its manual page),
# libcone-dev (the static libraries, headers, CMake package and pkg-config
# file) and python3-cone (the Python module), from their own tree, build/deb
# (cmake --preset deb), configured for /usr. What goes in which package,
# and their metadata, are in cmake/ConeInstall.cmake and
# cmake/ConeDebian.cmake; CPack makes the files.
#   scripts/package.sh
# Install them with: sudo apt-get install ./build/packages/*.deb
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if [ $# -gt 0 ]; then
    echo "usage: scripts/package.sh" >&2
    exit 2
fi

ensure_packages "${RUNTIME_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# python3-cone's module is for Debian's own python3, whose pybind11 and
# numpy the runtime packages are: the first python3 on PATH may be another
# (a pyenv's, a virtual environment's), whose module Debian's could not import.
configure_and_build deb -DPython3_EXECUTABLE=/usr/bin/python3
PACKAGE_DIR="$ROOT_DIR/build/packages"
# Only this version's packages: an older .deb left beside them would be
# installed with them.
rm -f "$PACKAGE_DIR"/*.deb
(cd "$ROOT_DIR" && cpack --preset deb)
echo "Packages:"
ls -1 "$PACKAGE_DIR"/*.deb
