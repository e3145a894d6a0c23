#!/bin/sh
# Writes a 100 MiB error log through the error writers, then times
# "GetLogCount" beside grep -c on the "Function ID" lines of the same file in
# one run and prints the ratio of their speeds (at least 0.5 is required).
#
#   bench/run_count_bench.sh [build-dir] [size in MiB]
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build/bench"}
size_mb=${2:-100}

if [ ! -x "$build_dir/bench/error_log_count_bench" ]; then
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DTORIN_BUILD_BENCHMARKS=ON -DTORIN_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --target error_log_count_bench -j8
bench=$(cd "$build_dir/bench" && pwd)/error_log_count_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
TZ=UTC "$bench" --size_mb="$size_mb"
