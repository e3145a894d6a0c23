#!/usr/bin/env bash
# In the common case the file-ready check touches no file system: 10,000
# records of one kind into an open file make 10,000 write calls and no open,
# stat, access, mkdir, getcwd or lseek. The test program runs each case under
# strace twice, with 0 and with 10,000 records after the first; everything the
# program does besides those records is the same in both runs, so the
# difference of the counts is what the records cost.
#
#   check_common_case_syscalls.sh PROGRAM [TEST:WRITES[:BATCHED]]...
#
# Each TEST (a gtest name) is checked for WRITES: "each", one write call per
# record, or "fewer", fewer write calls than records (group commit), or
# "fewerN", fewer than N write calls a record (records that alone make N,
# in batches); by
# default CommonCase.DateMode and CommonCase.PieceMode, each. BATCHED names
# calls of the list below, comma-separated, that the records may make a few
# times a batch: a name alone, fewer of them than records rather than none;
# a name with a number N, fewer than N a record (records that alone make N:
# error records look at the error log's end and ask where their packets'
# write ended, "lseek2").
# Exit status 77: strace is missing or cannot trace here (the test is skipped).
set -euo pipefail

binary="$1"
shift
cases=("$@")
if [ "${#cases[@]}" -eq 0 ]; then cases=(CommonCase.DateMode:each CommonCase.PieceMode:each); fi
records=10000
command -v strace >/dev/null 2>&1 || { echo "strace is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! strace -f -c -o "$work/probe" true >/dev/null 2>&1; then
  echo "strace cannot trace processes here"
  exit 77
fi

# Sum of the calls of the system calls whose name matches the pattern.
calls() {
  awk -v pattern="$2" '$NF ~ pattern && $NF != "total" && $4 ~ /^[0-9]+$/ { sum += $4 }
    END { print sum + 0 }' "$1"
}

forbidden=(
  'open:^(open|openat|openat2|creat)$'
  'stat:^(stat|lstat|fstat|newfstatat|statx|stat64|lstat64|fstat64|fstatat64)$'
  'access:^(access|faccessat|faccessat2)$'
  'mkdir:^(mkdir|mkdirat)$'
  'getcwd:^getcwd$'
  'lseek:^(lseek|_llseek)$'
)

# LeakSanitizer cannot run under ptrace; leaks are the other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
for entry in "${cases[@]}"; do
  case=${entry%%:*}
  expected=${entry#*:}
  batched=""
  if [[ "$expected" == *:* ]]; then
    batched=",${expected#*:},"
    expected=${expected%%:*}
  fi
  for count in 0 "$records"; do
    if ! TORIN_RECORD_COUNT=$count strace -f -c -o "$work/$case.$count" \
        "$binary" --gtest_filter="$case" >"$work/$case.$count.out" 2>&1; then
      echo "$case with $count records failed:"
      cat "$work/$case.$count.out"
      exit 1
    fi
  done
  writes=$(( $(calls "$work/$case.$records" '^(write|writev|pwrite64)$') -
             $(calls "$work/$case.0" '^(write|writev|pwrite64)$') ))
  line="$case: $writes write calls for $records records"
  if [ "$expected" = each ] && [ "$writes" -ne "$records" ]; then
    status=1
    line="$line (expected $records)"
  elif [[ "$expected" =~ ^fewer([0-9]*)$ ]] &&
    [ "$writes" -ge $(( records * ${BASH_REMATCH[1]:-1} )) ]; then
    status=1
    line="$line (expected fewer)"
  fi
  for rule in "${forbidden[@]}"; do
    name=${rule%%:*}
    pattern=${rule#*:}
    extra=$(( $(calls "$work/$case.$records" "$pattern") - $(calls "$work/$case.0" "$pattern") ))
    line="$line, $extra more $name"
    # Fewer calls with the records than without are the run-time's own
    # calls varying from run to run, never the records' doing.
    per=""
    for item in ${batched//,/ }; do
      if [[ "$item" =~ ^${name}([0-9]*)$ ]]; then per=${BASH_REMATCH[1]:-1}; fi
    done
    if [ -n "$per" ]; then
      if [ "$extra" -ge $(( records * per )) ]; then
        status=1
        line="$line (expected fewer than $per a record)"
      fi
    elif [ "$extra" -gt 0 ]; then
      status=1
    fi
  done
  echo "$line"
done
if [ "$status" -ne 0 ]; then
  echo "the common case touched the file system"
  cat "$work/${cases[0]%%:*}.$records"
fi
exit "$status"
