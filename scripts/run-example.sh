#!/usr/bin/env bash
# Sets everything up, builds the plug-in and the example host, and runs the
# host's built-in example. Arguments go to torin-host (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
# torin-host depends on the plug-in and copies it beside itself.
cmake --build --preset default -j "$(nproc)" --target torin-host
exec build/default/tools/torin-host/torin-host "$@"
