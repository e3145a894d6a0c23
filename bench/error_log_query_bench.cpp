// The error-log queries against their targets, side by side in one run:
//   - "GetLogCount" and "GetLogByIndex" over an error log written by the
//     running service (answered from the index the writers extend);
//   - the first query over an error log written by another run (one walk
//     of the file that builds the index) beside grep -c of its
//     "Function ID" lines and beside reading the file alone (the system's
//     copy out of the page cache, a floor for any walk through read calls);
//   - the p99 latency of 4 error writers at one record each 200 us, alone,
//     beside a thread that only keeps a core busy, and while queries run
//     back to back (with the index, and with every query walking the whole
//     file).
//
//   error_log_query_bench [--size_mb=N] [--seconds=S]
//   error_log_query_bench --walk=PATH   (only the first queries over PATH)
//
// Writes an error log of N MiB (default 1024) through the error writers
// into ./log of the working directory. The latency runs alternate, five of
// each kind, each S seconds long (default 1); the figures are the medians
// of their p99s.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_service.h"
#include "files/error_log_index.h"
#include "manager/log_manager.h"
#include "platform/read_file.h"
#include "plugin/log_service.h"
#include "query/error_log_reader.h"
#include "query/error_log_snapshot.h"
#include "query/record_bounds.h"
#include "support/error_log_reading.h"
#include "support/log_service_peer.h"
#include "torin_packets/packets.h"

namespace {

using Clock = std::chrono::steady_clock;
using torin_log::CLog;

CLog* Service() {
    return torin_log::GetLogServiceInstance();
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

template <class Action>
double Time(Action&& action) {
    const Clock::time_point start = Clock::now();
    action();
    return Seconds(Clock::now() - start);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

torin_packets::RecordingManagementResponse Request(int command, int fun, int index) {
    torin_packets::MemoryManagementRequest request{
        {"function_id", command}, {"fun", fun}, {"index", index}};
    torin_packets::RecordingManagementResponse response;
    torin_log::LogServiceTestPeer::manager(Service())->HandleRequest(&request, &response);
    return response;
}

int Count(int fun) {
    auto response = Request(3, fun, 0);
    return response.values().empty() ? -1 : response.values()[0].number;
}

bool Fetch(int fun, int index) {
    auto response = Request(5, fun, index);
    return response.values().size() == 8 && !response.values()[7].text.empty();
}

void Fail(const char* what) {
    std::fprintf(stderr, "error_log_query_bench: %s\n", what);
    std::exit(1);
}

// System error records of five function ids, a business error record now
// and then, until the error log holds `size` bytes.
void WriteErrorLog(int64_t size) {
    CLog* log = Service();
    const std::vector<char>& packet = torin_bench::Packet();
    BizErrorInfo business{"C001",           "Trade::Check", "E042", 42,
                          "limit exceeded", "daily",        "P1",   "platform refused"};
    torin_packets::MemoryRequestPacket request(std::string(packet.begin(), packet.end()), 300);
    for (int i = 0;; ++i) {
        torin_log::CBizLogFile* biz = torin_log::LogServiceTestPeer::files(log).biz_file.load();
        if (biz->IsOpen() && biz->size >= size) return;
        if (i % 20 == 19) {
            log->WriteBizError(&request, &business);
            continue;
        }
        if (log->WriteSysErrorData(
                packet.data(), torin_bench::kPacketLength, 100 + i % 5, torin_bench::kSysLocation,
                1000 + i % 13, torin_bench::kSysErrInfo, i % 3, torin_bench::kSysSysErrInfo) != 1) {
            Fail("cannot write the error log");
        }
    }
}

// The p99 write latency of 4 writers at one record each 200 us for
// `seconds`, while `queries` runs back to back on another thread (unless
// null). Returns p99 in microseconds; `*ran` counts the queries.
double WriterP99(double seconds, void (*queries)(), int* ran) {
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    std::thread querying;
    if (queries != nullptr) {
        querying = std::thread([&] {
            while (!stop.load()) {
                queries();
                ++count;
            }
        });
    }
    std::vector<std::vector<double>> latencies(4);
    std::vector<std::thread> writers;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            const std::vector<char>& packet = torin_bench::Packet();
            Clock::time_point next = Clock::now();
            while (Clock::now() < end) {
                const Clock::time_point start = Clock::now();
                Service()->WriteSysErrorData(packet.data(), torin_bench::kPacketLength, 200 + w,
                                             "Latency::Writer", w, "busy", 1, "sys");
                latencies[w].push_back(Seconds(Clock::now() - start) * 1e6);
                next += std::chrono::microseconds(200);
                std::this_thread::sleep_until(next);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    stop.store(true);
    if (querying.joinable()) querying.join();
    if (ran != nullptr) *ran = count.load();
    std::vector<double> all;
    for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
    std::sort(all.begin(), all.end());
    return all.empty() ? 0 : all[all.size() * 99 / 100];
}

// Counts with changing keys: each scans the whole index (or, with the index
// off, walks the whole file).
void CountsWithChangingKeys() {
    static int turn = 0;
    Count(100 + (turn++ % 2));
}

// Reads the whole file through the reader's kind of descriptor in the
// walk's blocks and looks at nothing: the system's part of a walk, which
// no scan can go below while the bytes are copied out of the page cache.
uint64_t ReadOnly(const std::string& path) {
    torin_log::platform::ReadOnlyFile file;
    if (!file.Open(path.c_str())) Fail("cannot open the error log");
    std::vector<char> block(torin_log::kWalkReadSize);
    uint64_t offset = 0;
    while (size_t got = file.ReadAt(offset, block.data(), block.size())) offset += got;
    return offset;
}

// The first query over `path` by a reader that knows nothing of it, five
// times, beside grep -c of its "Function ID" lines and beside reading it
// alone. Fails unless each counts `expected` (when not negative).
struct FirstQueries {
    double query = 0, grep = 0, read_only = 0;
    int32_t count = 0;
};

FirstQueries TimeFirstQueries(const std::string& path, int32_t expected) {
    std::vector<double> first_query, grep, read_only;
    long grep_count = 0;
    int32_t counted = 0;
    for (int i = 0; i < 5; ++i) {
        torin_log::ErrorLogSnapshot snapshot;
        if (!torin_test::SnapshotOfPath(path.c_str(), &snapshot)) Fail("cannot open the error log");
        torin_log::CErrorLogReader reader;
        first_query.push_back(Time([&] { counted = reader.CountMatches(snapshot, {0, 0, 0}); }));
        if (expected >= 0 && counted != expected) Fail("the first query counts otherwise");
        grep.push_back(Time([&] { grep_count = torin_bench::GrepFunctionIdLines(path); }));
        read_only.push_back(Time([&] { ReadOnly(path); }));
    }
    if (grep_count != counted) Fail("grep -c counts otherwise");
    return {Median(first_query), Median(grep), Median(read_only), counted};
}

// A thread that only keeps a core busy: what the writers' p99 suffers from
// the machine alone when one more thread runs without pause.
void BusyOnly() {
    static std::atomic<unsigned> turns{0};
    turns.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

int main(int argc, char** argv) {
    const char* size_flag = torin_bench::TakeFlag(&argc, argv, "--size_mb");
    const char* seconds_flag = torin_bench::TakeFlag(&argc, argv, "--seconds");
    const int64_t size_mb = size_flag != nullptr ? std::atoll(size_flag) : 1024;
    const double seconds = seconds_flag != nullptr ? std::atof(seconds_flag) : 1.0;
    // --walk=PATH: only the first queries over an error log that exists.
    if (const char* walk = torin_bench::TakeFlag(&argc, argv, "--walk")) {
        const FirstQueries first = TimeFirstQueries(walk, -1);
        std::printf(
            "%d records; first query %.1f ms, grep -c %.1f ms, reading alone %.1f ms: "
            "%.2f x grep -c\n",
            first.count, first.query * 1e3, first.grep * 1e3, first.read_only * 1e3,
            first.grep / first.query);
        return 0;
    }

    torin_bench::StartService();
    const double write_time = Time([&] { WriteErrorLog(size_mb << 20); });
    const std::string path =
        torin_log::LogServiceTestPeer::files(Service()).biz_file.load()->GetPath();
    const int64_t size = torin_log::LogServiceTestPeer::files(Service()).biz_file.load()->size;

    // ---- written by the running service ----
    int all = 0;
    const double first_count = Time([&] { all = Count(0); });
    const double first_by_function = Time([] { Count(100); });
    std::vector<double> same, changing, fetch_same, fetch_other;
    for (int i = 0; i < 30; ++i) same.push_back(Time([] { Count(0); }));
    for (int i = 0; i < 30; ++i) changing.push_back(Time([] { CountsWithChangingKeys(); }));
    const int matches = Count(100);
    std::srand(7);
    for (int i = 0; i < 300; ++i) {
        const int index = std::rand() % matches;
        bool ok = true;
        fetch_same.push_back(Time([&] { ok = Fetch(100, index); }));
        if (!ok) Fail("a fetch gave no packet");
    }
    for (int i = 0; i < 30; ++i) {
        const int fun = 100 + i % 2;
        fetch_other.push_back(Time([&] { Fetch(fun, std::rand() % 1000); }));
    }

    // ---- written by another run: a reader that knows nothing of it ----
    const FirstQueries first = TimeFirstQueries(path, all);

    // ---- writers while queries run ----
    // Short runs of the three kinds in turn, so that the machine's drift
    // falls on all three alike; medians of their p99s.
    int with_index = 0, walking = 0;
    std::vector<double> alone_runs, queried_runs, walked_runs, busy_runs;
    for (int round = 0; round < 5; ++round) {
        int ran = 0;
        alone_runs.push_back(WriterP99(seconds, nullptr, nullptr));
        busy_runs.push_back(WriterP99(seconds, BusyOnly, nullptr));
        queried_runs.push_back(WriterP99(seconds, CountsWithChangingKeys, &ran));
        with_index += ran;
        torin_log::LogServiceTestPeer::settings(torin_log::GetLogServiceInstance())
            .error_index_bytes.store(0);
        walked_runs.push_back(WriterP99(seconds, CountsWithChangingKeys, &ran));
        walking += ran;
        torin_log::LogServiceTestPeer::settings(torin_log::GetLogServiceInstance())
            .error_index_bytes.store(torin_log::kDefaultErrorLogIndexBytes);
    }
    const double alone = Median(alone_runs);
    const double queried = Median(queried_runs);
    const double walked = Median(walked_runs);
    const double busy = Median(busy_runs);

    const double mib = static_cast<double>(size) / (1 << 20);
    std::printf(
        "error log: %.0f MiB, %d system error records (written in %.1f s); index %.1f MiB (20 "
        "bytes a record)\n",
        mib, all, write_time, static_cast<double>(all) * 20 / (1 << 20));
    std::printf("%-62s %12s %10s\n", "measure", "value", "target");
    std::printf("%-62s %9.3f ms %10s\n", "GetLogCount, first after the writes", first_count * 1e3,
                "<= 1 ms");
    std::printf("%-62s %9.3f ms %10s\n", "GetLogCount by a function id, the first",
                first_by_function * 1e3, "<= 1 ms");
    std::printf("%-62s %9.3f ms %10s\n", "GetLogCount, same keys again (median)",
                Median(same) * 1e3, "<= 1 ms");
    std::printf("%-62s %9.3f ms %10s\n", "GetLogCount, other keys each time (median)",
                Median(changing) * 1e3, "<= 1 ms");
    std::printf("%-62s %9.1f us %10s\n",
                "GetLogByIndex, any index, keys of the last count (median)",
                Median(fetch_same) * 1e6, "<= 100 us");
    std::vector<double> fetches = fetch_same;
    std::sort(fetches.begin(), fetches.end());
    std::printf("%-62s %9.1f us %10s\n", "GetLogByIndex, any index, keys of the last count (p99)",
                fetches[fetches.size() * 99 / 100] * 1e6, "");
    std::printf("%-62s %9.1f us %10s\n", "GetLogByIndex, any index, keys of the last count (max)",
                *std::max_element(fetch_same.begin(), fetch_same.end()) * 1e6, "<= 100 us");
    std::printf("%-62s %9.3f ms %10s\n", "GetLogByIndex, other keys than the last count (median)",
                Median(fetch_other) * 1e3, "");
    std::printf("%-62s %9.1f ms %10s\n", "first query, written by another run (median of 5)",
                first.query * 1e3, "");
    std::printf("%-62s %9.1f ms %10s\n", "grep -c of the Function ID lines (median of 5)",
                first.grep * 1e3, "");
    std::printf("%-62s %9.1f ms %10s\n", "reading the file alone, no scan (median of 5)",
                first.read_only * 1e3, "");
    std::printf("%-62s %9.2f x  %10s\n", "first query speed / grep -c speed",
                first.grep / first.query, ">= 1.5 x");
    std::printf("%-62s %9.1f us %10s\n", "writer p99, no queries (median of 5 runs)", alone, "");
    std::printf("%-62s %9.1f us %10s\n", "writer p99, a busy thread without queries (median)", busy,
                "");
    std::printf("%-62s %9.2f x  %10s\n", "  ratio to no queries, busy thread", busy / alone, "");
    std::printf(
        "%-62s %9.1f us %10s\n",
        ("writer p99, " + std::to_string(with_index) + " counts back to back (median)").c_str(),
        queried, "");
    std::printf("%-62s %9.2f x  %10s\n", "  ratio to no queries", queried / alone, "<= 1.5 x");
    std::printf(
        "%-62s %9.1f us %10s\n",
        ("writer p99, " + std::to_string(walking) + " counts walking the file, index off").c_str(),
        walked, "");
    std::printf("%-62s %9.2f x  %10s\n", "  ratio to no queries", walked / alone, "");
    return 0;
}
