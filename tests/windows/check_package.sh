#!/usr/bin/env bash
# Checks the Windows zip as a user unpacks it: one folder holding the DLLs
# and torin-host.exe, the headers, import libraries and docs, and no test
# program; the example host runs from it under Wine, and the stripped DLL
# still carries its message table and version (dll_resources_test run beside
# the packaged DLL).
#
#   tests/windows/check_package.sh ZIP WINE64 DLL_RESOURCES_TEST_EXE
#
# WINEPREFIX (and a running wineserver) come from the caller.
set -euo pipefail
zip="$1"
wine64="$2"
resources_test="$3"

fail() {
  echo "check_package: $*" >&2
  exit 1
}

name="$(basename "$zip" .zip)"
listing="$(unzip -Z1 "$zip")"
for entry in bin/torin_log.dll bin/torin_os.dll bin/torin_config.dll bin/torin-host.exe \
  include/torin/plugin.h include/torin/log_service.h include/torin_os/os.h \
  include/torin_config/documents.h lib/libtorin_os.dll.a lib/cmake/torin_log/torin_log-config.cmake \
  README.md docs/windows.md; do
  grep -qx "$name/$entry" <<<"$listing" || fail "$entry missing from $zip"
done
if grep -v "^$name/" <<<"$listing" | grep -q .; then fail "entries outside $name/"; fi
if grep -Ei '(_test|_probe)\.exe$|gtest|gmock' <<<"$listing"; then fail "test files in $zip"; fi

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
bin="$unpacked/$name/bin"

mkdir "$unpacked/work"
(cd "$unpacked/work" && "$wine64" "$bin/torin-host.exe") >"$unpacked/host.txt" 2>&1 ||
  fail "torin-host.exe failed: $(cat "$unpacked/host.txt")"
grep -q '^plug-in: .*\\bin\\torin_log\.dll' "$unpacked/host.txt" ||
  fail "torin-host.exe did not load the packaged plug-in: $(head -5 "$unpacked/host.txt")"

cp "$resources_test" "$bin/"
"$wine64" "$bin/$(basename "$resources_test")" --gtest_brief=1 >"$unpacked/resources.txt" 2>&1 ||
  fail "the packaged DLL's resources: $(cat "$unpacked/resources.txt")"
echo "check_package: $zip unpacks, runs and carries its resources"
