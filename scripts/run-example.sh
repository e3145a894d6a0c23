#!/usr/bin/env bash
# Sets everything up, builds the plug-in and the example host, and runs the
# host's built-in example. Arguments go to torin-host (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# A first configuration leaves the tests out, so the example needs no
# GoogleTest; an existing build directory keeps its own choice.
if [ -f build/default/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DTORIN_BUILD_TESTS=OFF >/dev/null
fi
# torin-host depends on the plug-in and copies it beside itself.
cmake --build --preset default -j "$(nproc)" --target torin-host
exec build/default/tools/torin-host/torin-host "$@"
