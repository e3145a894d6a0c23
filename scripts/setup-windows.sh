#!/usr/bin/env bash
# Installs, on top of what scripts/setup.sh installs, what the Windows
# cross-build needs: MinGW-w64 (posix threads), the GoogleTest sources to
# build for the target, and Wine to run the tests. Only missing packages are
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
TORIN_EXTRA_PACKAGES="${TORIN_EXTRA_PACKAGES:-} g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64" \
  scripts/setup.sh
