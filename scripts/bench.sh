#!/bin/sh
# Sets up what the benchmarks need, builds them and measures, in one run and
# side by side:
#   - the four record writers on 1, 8 and 32 threads against a bare write(2)
#     of the same bytes and against spdlog's basic_file_sink_mt flushed after
#     every record (write_path_bench); an error record's floor is its two
#     calls, the packet and the record, on two descriptors opened O_APPEND
#     and shared by every thread;
#   - the latency of one WriteEvent call on 8 threads, p50, p99 and p99.9,
#     against the floor and spdlog (call_latency);
#   - write calls per record on 1 and 8 threads, counted by strace -c
#     (call_latency);
#   - user-space instructions per record under callgrind, the service against
#     spdlog, at a fixed record count (record_cost);
#   - the resident size over 1,000,000 records (record_cost);
#   - "GetLogCount" over a 100 MiB error log against grep -c
#     (error_log_count_bench) and "GetLogByIndex" for its last record
#     (error_log_index_bench);
#   - the query targets over a 1 GiB error log (error_log_query_bench):
#     counts and fetches from the index, the first query over a file of
#     another run against grep -c, the error writers' p99 while queries run;
# and prints a table of the ratios against the targets.
#
#   scripts/bench.sh [build-dir]     (default build/bench)
#
# Environment: RECORDS records per write run (50000), REPETITIONS runs of
# each write benchmark, interleaved at random (15), COUNT_MB size of the
# error log (100), QUERY_MB size of the query benchmark's error log (1024),
# CALLGRIND_RECORDS (10000), RESIDENT_RECORDS (1000000), LATENCY_RECORDS
# (200000), STRACE_RECORDS (20000).
# Everything is written into a temporary directory that is removed at the
# end (set TMPDIR to choose its file system).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/scripts/setup.sh" build bench
build_dir=${1:-"$source_dir/build/bench"}
records=${RECORDS:-50000}
repetitions=${REPETITIONS:-15}
count_mb=${COUNT_MB:-100}
query_mb=${QUERY_MB:-1024}
callgrind_records=${CALLGRIND_RECORDS:-10000}
resident_records=${RESIDENT_RECORDS:-1000000}
latency_records=${LATENCY_RECORDS:-200000}
strace_records=${STRACE_RECORDS:-20000}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DTORIN_BUILD_BENCHMARKS=ON -DTORIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target write_path_bench record_cost \
    error_log_count_bench error_log_index_bench error_log_query_bench call_latency >/dev/null
bench=$(cd "$build_dir/bench" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir "$work/write" "$work/callgrind" "$work/resident" "$work/count" "$work/query" \
    "$work/latency" "$work/strace"

section() { printf '\n== %s\n' "$1"; }
# Google Benchmark colours the output of its reporters; the tables are read
# without the colour codes.
escape=$(printf '\033')
plain() { sed "s/${escape}\[[0-9;]*m//g" "$1"; }

section "Machine"
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "CPU: ${model:-unknown}, $(nproc) cores"
echo "file system of $work: $(df -T "$work" | awk 'NR == 2 { print $2 }')"

section "Record writers against write(2) and spdlog ($records records a run, $repetitions runs each)"
(cd "$work/write" && "$bench/write_path_bench" --records="$records" \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true >../write.out 2>../write.err) || {
    cat "$work/write.err" "$work/write.out"
    exit 1
}
plain "$work/write.out" >"$work/write.table"
sed -n '/^record /,$p' "$work/write.table"

section "One WriteEvent call's latency on 8 threads ($latency_records records)"
(cd "$work/latency" && "$bench/call_latency" latency 8 "$latency_records") >"$work/latency.out"
cat "$work/latency.out"
latency() {  # contender column
    awk -v c="$1" -v k="$2" '$1 == c { print $k }' "$work/latency.out"
}

section "write calls per WriteEvent record (strace -c, $strace_records records)"
write_calls() {  # threads records
    rm -rf "$work/strace/log"
    (cd "$work/strace" && strace -f -c -o "$work/strace/calls" "$bench/call_latency" records \
        "$1" "$2" >/dev/null)
    awk '$NF ~ /^(write|writev)$/ && $4 ~ /^[0-9]+$/ { sum += $4 } END { print sum + 0 }' \
        "$work/strace/calls"
}
if command -v strace >/dev/null 2>&1; then
    for threads in 1 8; do
        # The difference from a run of one record a thread is what the
        # records cost.
        calls=$(($(write_calls "$threads" "$strace_records") - $(write_calls "$threads" "$threads")))
        per_record=$(awk -v c="$calls" -v n="$((strace_records - threads))" \
            'BEGIN { printf "%.3f", c / n }')
        echo "$threads threads: $calls write calls for $((strace_records - threads)) records, $per_record a record"
        [ "$threads" = 8 ] && writes_per_record=$per_record
    done
else
    echo "strace is not installed"
fi

section "User-space instructions per record (callgrind, $callgrind_records records)"
instructions() {  # contender kind
    out="$work/callgrind/$1.$2.out"
    (cd "$work/callgrind" && valgrind --tool=callgrind \
        --toggle-collect=torin_bench_measured_records --callgrind-out-file="$out" \
        "$bench/record_cost" instructions "$1" "$2" "$callgrind_records" >/dev/null 2>&1)
    awk -v n="$callgrind_records" '/^summary:/ { printf "%.0f", $2 / n }' "$out"
}
if command -v valgrind >/dev/null 2>&1; then
    printf '%-18s %10s %10s %9s\n' record torin_log spdlog "x fewer"
    for kind in WriteEvent WriteEventText WriteSysErrorData WriteBizException; do
        ours=$(instructions torin_log "$kind")
        theirs=$(instructions spdlog "$kind")
        awk -v k="$kind" -v a="$ours" -v b="$theirs" \
            'BEGIN { printf "%-18s %10d %10d %9.2f\n", k, a, b, b / a }'
        [ "$kind" = WriteEvent ] && event_instructions=$ours
    done
else
    echo "valgrind is not installed"
fi

section "Resident size while writing $resident_records WriteEvent records"
(cd "$work/resident" && "$bench/record_cost" resident "$resident_records") >"$work/resident.out"
awk 'NR == 1 { next } NR == 2 { first = $2 } { last = $2; print } END {
    printf "growth after the first tenth: %d KiB\n", last - first }' "$work/resident.out"
resident_growth=$(awk 'NR == 2 { first = $2 } { last = $2 } END { print last - first }' \
    "$work/resident.out")

section "GetLogCount over a $count_mb MiB error log against grep -c"
(cd "$work/count" && TZ=UTC "$bench/error_log_count_bench" --size_mb="$count_mb" \
    >../count.out 2>&1) || true
plain "$work/count.out" >"$work/count.table"
grep -E '^error log|^GetLogCount' "$work/count.table" || cat "$work/count.table"
error_log=$(sed -n 's/^error log \(.*\): [0-9]* bytes.*/\1/p' "$work/count.table")
count_ratio=$(sed -n 's/^GetLogCount speed \/ grep -c speed = \([0-9.]*\).*/\1/p' \
    "$work/count.table")
if [ -n "$error_log" ]; then
    (cd "$work/count" && "$bench/error_log_index_bench" --error_log="$error_log" \
        >../index.out 2>&1) || true
    plain "$work/index.out" | grep '^GetLogByIndex' || plain "$work/index.out"
fi

section "Queries over a $query_mb MiB error log"
(cd "$work/query" && TZ=UTC "$bench/error_log_query_bench" --size_mb="$query_mb" \
    >../query.out 2>&1) || true
cat "$work/query.out"
rm -rf "$work/query/log"
query() {  # the value of the line that begins with $1
    sed -n "s|^$1  *\([0-9.]*\) .*|\1|p" "$work/query.out" | head -n 1
}

section "Targets"
row() {  # kind threads column
    awk -v k="$1" -v t="$2" -v c="$3" '$1 == k && $2 == t { print $c }' "$work/write.table"
}
verdict() {  # value op limit
    awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
        ok = (op == "<=") ? (v <= l) : (op == "<") ? (v < l) : (v >= l)
        print (v == "" ? "not measured" : ok ? "met" : "NOT met") }'
}
report() {  # what value op limit
    printf '%-52s %8s  (%s %s)  %s\n' "$1" "$2" "$3" "$4" "$(verdict "$2" "$3" "$4")"
}
report "WriteEvent, 1 thread: time / write(2) floor" "$(row WriteEvent 1 6)" "<=" 1.10
report "WriteEvent, 1 thread: speed / spdlog's" "$(row WriteEvent 1 7)" ">=" 1.35
report "WriteEvent: user-space instructions per record" "${event_instructions:-}" "<=" 800
for threads in 8 32; do
    report "WriteEvent, $threads threads: time / the floor's" "$(row WriteEvent "$threads" 6)" \
        "<=" 0.50
done
# The floor of an error record is its two calls: the packet and the record,
# each a write(2) on a descriptor that every thread shares, opened O_APPEND.
report "WriteSysErrorData, 1 thread: time / packet + record floor" \
    "$(row WriteSysErrorData 1 6)" "<=" 1.20
for threads in 8 32; do
    report "WriteSysErrorData, $threads threads: time / the floor's" \
        "$(row WriteSysErrorData "$threads" 6)" "<=" 0.50
done
report "WriteSysErrorData, 32 threads: speed / spdlog's" "$(row WriteSysErrorData 32 7)" ">=" 1
for kind in WriteEvent WriteEventText WriteSysErrorData WriteBizException; do
    report "$kind, 8 threads: speed / spdlog's" "$(row "$kind" 8 7)" ">=" 1
done
report "WriteEvent, 8 threads: p99 / spdlog's p99" \
    "$(awk -v a="$(latency torin_log 4)" -v b="$(latency spdlog 4)" 'BEGIN { printf "%.2f", a / b }')" \
    "<=" 1
report "WriteEvent, 8 threads: p99.9 / spdlog's p99.9" \
    "$(awk -v a="$(latency torin_log 5)" -v b="$(latency spdlog 5)" 'BEGIN { printf "%.2f", a / b }')" \
    "<=" 1
report "WriteEvent, 8 threads: write calls per record" "${writes_per_record:-}" "<" 1
lost=$(awk '$1 ~ /^Write[A-Za-z]*$/ { sum += $8 } END { print sum + 0 }' "$work/write.table")
report "records lost in all runs" "$lost" "<=" 0
report "GetLogCount: speed / grep -c's" "${count_ratio:-}" ">=" 1
report "resident growth over $resident_records records (KiB)" "$resident_growth" "<=" 128
report "GetLogCount, $query_mb MiB written by the service (ms)" \
    "$(query 'GetLogCount, other keys each time (median)')" "<=" 1
report "GetLogCount by a function id, the first (ms)" \
    "$(query 'GetLogCount by a function id, the first')" "<=" 1
report "GetLogByIndex, any index (us, max)" \
    "$(query 'GetLogByIndex, any index, keys of the last count (max)')" "<=" 100
report "first query of another run's file: speed / grep -c's" \
    "$(query 'first query speed / grep -c speed')" ">=" 1.5
report "writer p99 under queries / without" "$(query '  ratio to no queries')" "<=" 1.5
