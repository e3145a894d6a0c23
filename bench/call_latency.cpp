// The distribution of one call's latency while several threads write at
// once, the service against spdlog and the write(2) floor, and fixed-count
// runs for counting system calls:
//
//   call_latency latency THREADS N
//       each contender in turn: THREADS threads write N WriteEvent records
//       in all, each call timed on its own; prints p50, p99 and p99.9 of
//       the calls and the records per second of the run.
//   call_latency records THREADS N
//       only the service: THREADS threads write N WriteEvent records in all;
//       run it under strace -f -c to count the write calls of N records.
//
// Writes into ./log, ./floor and ./spdlog of the working directory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_service.h"
#include "contenders.h"

namespace {

using torin_bench::Contender;
using torin_bench::RecordKind;
using Clock = std::chrono::steady_clock;

struct Run {
    std::vector<int64_t> nanoseconds;  // of every call
    double seconds = 0;
    bool failed = false;
};

// THREADS threads, released together, write N records in all.
Run WriteFromThreads(Contender& contender, int threads, long records, bool timed) {
    Run run;
    if (timed) run.nanoseconds.resize(static_cast<size_t>(records));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> failed{false};
    const long share = records / threads;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            int64_t* times = timed ? run.nanoseconds.data() + t * share : nullptr;
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            for (long i = 0; i < share; ++i) {
                const Clock::time_point start = timed ? Clock::now() : Clock::time_point();
                if (!contender.Write(RecordKind::kEvent)) failed.store(true);
                if (timed) times[i] = (Clock::now() - start).count();
            }
        });
    }
    while (ready.load() != threads) std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread& writer : writers) writer.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.nanoseconds.resize(static_cast<size_t>(share * threads));
    run.failed = failed.load();
    return run;
}

double Percentile(const std::vector<int64_t>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[index]);
}

int Latency(int threads, long records) {
    Contender* torin = torin_bench::TorinContender();
    std::vector<std::string> first_records;
    for (RecordKind kind : torin_bench::kRecordKinds) {
        first_records.push_back(torin_bench::FirstRecordOf(*torin, kind));
    }
    Contender* floor = torin_bench::FloorContender(first_records);
    Contender* spdlog = torin_bench::SpdlogContender(*torin);
    std::printf("%-10s %7s %10s %10s %10s %12s\n", "contender", "threads", "p50 ns", "p99 ns",
                "p99.9 ns", "records/s");
    for (Contender* contender : {torin, floor, spdlog}) {
        Run run = WriteFromThreads(*contender, threads, records, true);
        if (run.failed) {
            std::fprintf(stderr, "%s: a write failed\n", contender->name());
            return 1;
        }
        std::sort(run.nanoseconds.begin(), run.nanoseconds.end());
        std::printf("%-10s %7d %10.0f %10.0f %10.0f %12.0f\n", contender->name(), threads,
                    Percentile(run.nanoseconds, 0.50), Percentile(run.nanoseconds, 0.99),
                    Percentile(run.nanoseconds, 0.999),
                    static_cast<double>(run.nanoseconds.size()) / run.seconds);
        torin_bench::TruncateFiles(contender->RecordFiles(RecordKind::kEvent));
    }
    return 0;
}

int Records(int threads, long records) {
    Contender* torin = torin_bench::TorinContender();
    const Run run = WriteFromThreads(*torin, threads, records, false);
    const std::vector<std::string> files = torin->RecordFiles(RecordKind::kEvent);
    const int64_t found = torin_bench::CountRecords(files);
    std::printf("%lld records\n", static_cast<long long>(found));
    return run.failed || found != records / threads * threads ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) {
        const int threads = std::atoi(argv[2]);
        const long records = std::atol(argv[3]);
        if (threads > 0 && records >= threads) {
            if (std::strcmp(argv[1], "latency") == 0) return Latency(threads, records);
            if (std::strcmp(argv[1], "records") == 0) return Records(threads, records);
        }
    }
    std::fprintf(stderr,
                 "usage: call_latency latency THREADS N\n"
                 "       call_latency records THREADS N\n");
    return 2;
}
