#!/usr/bin/env bash
# Sets up what the cross-build needs, cross-builds the windows preset and
# runs its tests under Wine, in a Wine prefix of its own that is removed
# afterwards; then makes the Windows zip from the same build and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh windows
cmake --preset windows -DTORIN_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset windows -j "$jobs"

# Debian keeps the 64-bit loader and the server out of PATH.
wine64="$(dpkg -L wine64 | grep -m1 '/wine64$')"
wineserver="$(dirname "$wine64")/wineserver"
[ -x "$wineserver" ] || wineserver="$(dirname "$wine64")/wineserver64"

WINEPREFIX="$(mktemp -d)"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# A persistent server: each test process then starts in a few hundredths of
# a second instead of starting a server of its own.
"$wineserver" -p
"$wine64" wineboot -i >/dev/null 2>&1
ctest --preset windows -j "$jobs"

# The zip a user unpacks, made from this build.
package="$(scripts/package.sh windows build/windows)"
tests/windows/check_package.sh "$package" "$wine64" build/windows/bin/dll_resources_test.exe
