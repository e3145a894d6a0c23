#!/usr/bin/env bash
# Sets everything up, builds the plug-in and runs the example host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target torin_log torin-host
exec build/default/host/program/torin-host "$@"
