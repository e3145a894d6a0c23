#!/usr/bin/env bash
# Sets everything up, builds and runs every test of one preset
# (default, asan or tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
jobs="$(nproc)"

scripts/setup.sh
cmake --preset "$preset" -DTORIN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
