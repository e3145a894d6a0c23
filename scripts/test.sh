#!/usr/bin/env bash
# Sets up what the build and the tests need, builds and runs every test of
# one preset (default, asan or tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
jobs="$(nproc)"

scripts/setup.sh build test
cmake --preset "$preset" -DTORIN_BUILD_TESTS=ON -DTORIN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
