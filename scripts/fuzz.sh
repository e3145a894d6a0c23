#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++-14 (-fsanitize=fuzzer,address,
# undefined) and runs each for a bounded time, all at once, from its seed
# corpus in fuzz/corpus/<target>/. Fails when any target finds a crash, a
# leak, undefined behaviour, a failed check, a timeout or too much memory;
# the inputs it found are kept in <build>/findings/.
#
#   scripts/fuzz.sh                     # 60 s per target
#   TORIN_FUZZ_SECONDS=600 scripts/fuzz.sh
#   TORIN_FUZZ_BUILD_DIR=build/myfuzz scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${TORIN_FUZZ_SECONDS:-60}"
build="${TORIN_FUZZ_BUILD_DIR:-build/fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
targets=(error_log_reader configuration event_text retention_scan)

scripts/setup.sh build fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DTORIN_BUILD_FUZZERS=ON -DTORIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target torin_fuzzers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  dictionary=()
  if [ -f "fuzz/$target.dict" ]; then dictionary=("-dict=$root/fuzz/$target.dict"); fi
  # New inputs go to the work corpus; the committed seeds are only read.
  "$build/fuzz/fuzz_$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -close_fd_mask=1 \
    -artifact_prefix="$findings/$target-" "$work/$target/corpus" "$root/fuzz/corpus/$target" \
    >"$work/$target/log" 2>&1 &
  pids+=("$!")
done

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $target: FINDING (exit status $status) after ${runs:-?} executions" >&2
    tail -n 60 "$work/$target/log" >&2
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "inputs that show the findings: $findings" >&2
  exit 1
fi
