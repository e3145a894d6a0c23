#!/usr/bin/env bash
# A crafted "File Name" never makes the service open a file: the test
# TrustedQueries.ACraftedFileNameIsNeverRead runs under strace, and no
# read-only open of the crafted names may appear, while the record's own
# packet file is opened (the trace works).
# Exit status 77: strace is missing or cannot trace here (the test is skipped).
set -euo pipefail

binary="$1"
command -v strace >/dev/null 2>&1 || { echo "strace is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! strace -f -o "$work/probe" true >/dev/null 2>&1; then
  echo "strace cannot trace processes here"
  exit 77
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if ! strace -f -e trace=open,openat,openat2 -o "$work/trace" \
    "$binary" --gtest_filter=TrustedQueries.ACraftedFileNameIsNeverRead >"$work/out" 2>&1; then
  echo "the test failed:"
  cat "$work/out"
  exit 1
fi
reads=$(grep -E 'O_RDONLY' "$work/trace" || true)
if ! grep -q 'App-Svr-1-7\.bin"' <<<"$reads"; then
  echo "no read of the record's own packet file was traced"
  exit 1
fi
if grep -E 'secret\.bin|Other-Svr-1-7_0\.bin|App-Svr-1-7_0\.bin\.x|App-Svr-1-7\.log"' <<<"$reads"; then
  echo "a crafted file name was opened"
  exit 1
fi
echo "no crafted file name was opened"
