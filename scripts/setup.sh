#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for the groups named on the
# command line; only missing packages are installed.
#
#   scripts/setup.sh build test      # build the plug-in and the example host; run the tests
#   scripts/setup.sh                 # build test bench fuzz
#
# Groups:
#   build    compilers, CMake, pugixml (the torin_config stand-in), CLI11 and
#            nlohmann-json (the torin-log tool)
#   test     GoogleTest, strace and nm for the shell checks
#   bench    Google Benchmark, spdlog (the peer measured against), valgrind,
#            strace (write calls per record)
#   fuzz     clang 14 and its libFuzzer run-time
#   package  what scripts/package.sh and scripts/test-package.sh use besides
#            build: dpkg-shlibdeps (dpkg-dev), file, lintian
#   windows  the MinGW-w64 cross-compiler (posix threads) and its binutils
#            (windmc and windres for the DLL's resources), the GoogleTest
#            sources to build for the target, Wine to run the tests, zip and
#            unzip for the package
#   fleet    ClickHouse's server and client, openssl and python3 for
#            scripts/test-fleet.sh (which unpacks syslog-ng itself)
#
# Packages are installed with a policy-rc.d that forbids starting services:
# the tests start the servers they need themselves (clickhouse-server's
# package would start the machine's own).
set -euo pipefail

packages_of() {
  case "$1" in
    build) echo g++ cmake make pkg-config libpugixml-dev libcli11-dev nlohmann-json3-dev ;;
    test) echo libgtest-dev libgmock-dev strace binutils ;;
    bench) echo libbenchmark-dev libspdlog-dev valgrind strace ;;
    fuzz) echo clang-14 libclang-rt-14-dev ;;
    package) echo dpkg-dev file lintian ;;
    windows) echo cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64 zip unzip ;;
    fleet) echo clickhouse-server clickhouse-client openssl python3 ;;
    *)
      echo "scripts/setup.sh: unknown group \"$1\" (build, test, bench, fuzz, package, windows, fleet)" >&2
      return 1
      ;;
  esac
}

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then groups=(build test bench fuzz); fi

packages=()
for group in "${groups[@]}"; do
  list="$(packages_of "$group")" || exit 2
  read -r -a group_packages <<<"$list"
  packages+=("${group_packages[@]}")
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  policy=/usr/sbin/policy-rc.d
  made_policy=no
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    made_policy=yes
  fi
  status=0
  "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    status=$?
  if [ "$made_policy" = yes ]; then "${sudo_cmd[@]}" rm -f "$policy"; fi
  exit "$status"
fi
