#!/usr/bin/env bash
# Makes build/package/torin_log-VERSION-windows-x64.zip: torin_log.dll with
# the stand-ins torin_os.dll and torin_config.dll and the example host
# torin-host.exe (bin/), the headers and import libraries a host builds
# against (include/, lib/), and the documentation (README.md, docs/), all
# under one folder of the package's name.
#
# Cross-builds the windows preset without tests in build/windows-package, or
# in the windows build folder given (scripts/test-windows.sh passes its own),
# and installs it, stripped, into a staging folder that is removed afterwards.
#
#   scripts/package-windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh windows >&2
if [ $# -ge 1 ]; then
  build="$1"
  [ -f "$build/CMakeCache.txt" ] || { echo "scripts/package-windows.sh: $build is no build folder" >&2; exit 2; }
else
  build=build/windows-package
  cmake --preset windows -B "$build" -DTORIN_BUILD_TESTS=OFF -DTORIN_WARNINGS_AS_ERRORS=ON >/dev/null
fi
# The build talks on standard error: standard output is the package path.
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="torin_log-${version}-windows-x64"
out="$PWD/build/package"
mkdir -p "$out"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
root="$stage/$name"
cmake --install "$build" --prefix "$root" --strip >/dev/null
# The README's links point into docs/ beside it.
cp README.md "$root/"
mkdir -p "$root/docs"
cp docs/*.md "$root/docs/"

rm -f "$out/$name.zip"
(cd "$stage" && zip -q -r -X "$out/$name.zip" "$name")
echo "$out/$name.zip"
