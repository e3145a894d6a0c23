#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds and runs a host
# project that finds it with find_package(torin_log).
set -euo pipefail
build_dir="$1"
source_dir="$2"
cxx_flags="${3:-}"
linker_flags="${4:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
cmake -S "$source_dir" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" >/dev/null
cmake --build "$work/build" >/dev/null
output="$(cd "$work" && LD_LIBRARY_PATH="$work/prefix/lib" "$work/build/consumer")"
echo "$output"
[ "$output" = "com.corvane.torin.log 20090303" ]
