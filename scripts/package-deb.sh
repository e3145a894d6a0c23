#!/usr/bin/env bash
# Builds the Debian packages torin-log and torin-log-dev from this tree with
# Debian's compiler and linker flags (dpkg-buildflags: hardening), installed
# under /usr, without the tests. Prints the paths of the .deb files.
#
#   scripts/package-deb.sh [BUILD_DIR]     # default build/package (or scripts/package.sh deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/package}"

scripts/setup.sh build package >&2
# Every hardening feature, bindnow included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
CPPFLAGS=""
# CMAKE_BUILD_TYPE=None: the flags are dpkg-buildflags' alone (-g -O2 ...).
# The stand-ins are the package's private libraries, beside the plug-in.
libdir="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR="$libdir" -DTORIN_STAND_INS_INSTALL_DIR="$libdir/torin_log" \
  -DBUILD_TESTING=OFF -DTORIN_BUILD_TESTS=OFF -DTORIN_DEBIAN_PACKAGE=ON >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >&2)
find "$build/packages" -maxdepth 1 -name '*.deb' | sort
