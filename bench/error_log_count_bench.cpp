// "GetLogCount" walks the whole error log while error writers wait for its
// lock. This measures its speed over a large error log in the page cache
// beside grep -c counting the "Function ID" lines of the same file, and
// prints the ratio of the two speeds.
//
//   error_log_count_bench [--error_log=PATH] [--size_mb=N] [benchmark flags]
//
// Without --error_log it first writes an error log of N MiB (default 100)
// through the error writers into ./log of the working directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench_service.h"
#include "manager/log_manager.h"
#include "platform/clock.h"
#include "plugin/log_service.h"
#include "support/log_service_peer.h"
#include "torin_packets/packets.h"

namespace {

using torin_log::CLog;

std::string error_log_path;
int64_t error_log_size = 0;
long expected_count = -1;

time_t BenchClock() {
    return 1484211907;
}  // 2017-01-12 09:05:07 UTC

CLog* Service() {
    return torin_log::GetLogServiceInstance();
}

// Writes system error records, with a business error record now and then,
// until the error log holds `size` bytes. Returns the error log's path.
std::string WriteErrorLog(int64_t size) {
    torin_log::platform::SetClockForTesting(BenchClock);
    torin_bench::StartService();
    CLog* log = Service();

    const std::string packet(64, 'P');
    const char* const infos[] = {"disk full", "connection reset by peer while sending the reply",
                                 "timeout after 3000 ms waiting for the account service",
                                 "record locked by another session"};
    BizErrorInfo business{"C001",           "Trade::Check", "E042", 42,
                          "limit exceeded", "daily",        "P1",   "platform refused"};
    torin_packets::MemoryRequestPacket request(packet, 300);
    for (int i = 0;; ++i) {
        torin_log::CBizLogFile* biz = torin_log::LogServiceTestPeer::files(log).biz_file.load();
        if (biz->IsOpen() && biz->size >= size) return biz->GetPath();
        if (i % 20 == 19) {
            log->WriteBizError(&request, &business);
            continue;
        }
        std::string location = "Module" + std::to_string(i % 7) + "::Handle";
        int written = log->WriteSysErrorData(packet.data(), static_cast<int>(packet.size()),
                                             100 + i % 5, location.c_str(), 1000 + i % 13,
                                             infos[i % 4], i % 3, "No space left on device");
        if (written != 1) {
            std::fprintf(stderr, "cannot write the error log\n");
            std::exit(1);
        }
    }
}

// The error log at `path`, opened as the started service's error log in
// place of its own.
void UseErrorLog(const std::string& path) {
    torin_bench::StartService();
    torin_log::CBizLogFile* biz = new torin_log::CBizLogFile;
    if (biz->Open(path.c_str()) == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    delete torin_log::LogServiceTestPeer::files(Service()).biz_file.exchange(biz);
}

// Reads the whole file once, so both contenders find it in the page cache.
int64_t WarmPageCache(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::vector<char> block(1 << 20);
    int64_t total = 0;
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) total += got;
    std::fclose(file);
    return total;
}

long GetLogCount() {
    torin_packets::MemoryManagementRequest request{{"function_id", 3}};
    torin_packets::RecordingManagementResponse response;
    torin_log::LogServiceTestPeer::manager(Service())->HandleRequest(&request, &response);
    return response.values().empty() ? -1 : response.values()[0].number;
}

long GrepCount() {
    return torin_bench::GrepFunctionIdLines(error_log_path);
}

// Counts the error log with `count` over and over; each must see all records.
void BM_Count(benchmark::State& state, long (*count)()) {
    for (auto _ : state) {
        long counted = count();
        benchmark::DoNotOptimize(counted);
        if (counted != expected_count) state.SkipWithError("a count differs");
    }
    state.SetBytesProcessed(state.iterations() * error_log_size);
}
BENCHMARK_CAPTURE(BM_Count, GetLogCount, GetLogCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Count, GrepCount, GrepCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Remembers the time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred) {
                seconds[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    const char* path = torin_bench::TakeFlag(&argc, argv, "--error_log");
    const char* size_mb = torin_bench::TakeFlag(&argc, argv, "--size_mb");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    if (path != nullptr) {
        error_log_path = path;
        UseErrorLog(error_log_path);
    } else {
        int64_t megabytes = size_mb != nullptr ? std::atoll(size_mb) : 100;
        error_log_path = WriteErrorLog(megabytes << 20);
    }
    error_log_size = WarmPageCache(error_log_path);
    expected_count = GetLogCount();
    long grep_count = GrepCount();
    std::printf("error log %s: %lld bytes, %ld system error records (grep: %ld)\n",
                error_log_path.c_str(), static_cast<long long>(error_log_size), expected_count,
                grep_count);
    if (grep_count != expected_count) {
        std::fprintf(stderr, "GetLogCount and grep -c disagree\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto count = reporter.seconds.find("BM_Count/GetLogCount/min_time:2.000/real_time");
    auto grep = reporter.seconds.find("BM_Count/GrepCount/min_time:2.000/real_time");
    if (count == reporter.seconds.end() || grep == reporter.seconds.end()) return 0;
    double ratio = grep->second / count->second;
    std::printf(
        "GetLogCount speed / grep -c speed = %.2f (%.1f ms against %.1f ms; at least 0.5 "
        "is required)\n",
        ratio, count->second * 1e3, grep->second * 1e3);
    return ratio >= 0.5 ? 0 : 2;
}
