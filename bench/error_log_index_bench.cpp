// "GetLogByIndex" for the last system error record of a large error log:
// once after a count with other keys (the walk over the whole file, then the
// record and its packet) and once with the keys of the last count (the
// stored offset, then the record and its packet), beside grep -c over the
// same file.
//
//   error_log_index_bench --error_log=PATH [benchmark flags]
//
// PATH is an error log written by error_log_count_bench (its ".bin" packet
// file lies beside it); it runs in the same working directory, whose log
// directory holds the packet file the records name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench_service.h"
#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "support/log_service_peer.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_packets::RecordingManagementResponse;

constexpr int kGetLogCount = 3;
constexpr int kGetLogByIndex = 5;

std::string error_log_path;

torin_log::CLog* Service() {
    return torin_log::GetLogServiceInstance();
}

template <class File>
File* OpenAs(const std::string& path) {
    File* file = new File;
    if (file->Open(path.c_str()) == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return file;
}

RecordingManagementResponse Request(int function_id, int fun, int index) {
    MemoryManagementRequest request{{"function_id", function_id}, {"fun", fun}, {"index", index}};
    RecordingManagementResponse response;
    torin_log::LogServiceTestPeer::manager(Service())->HandleRequest(&request, &response);
    return response;
}

int Count(int fun) {
    RecordingManagementResponse response = Request(kGetLogCount, fun, 0);
    return response.values().empty() ? -1 : response.values()[0].number;
}

// The last match of `fun`, whose packet must come back whole.
bool FetchLast(int fun, int count) {
    RecordingManagementResponse response = Request(kGetLogByIndex, fun, count - 1);
    return response.values().size() == 8 && response.values()[6].number == fun &&
           !response.values()[7].text.empty();
}

// Two function ids of the log, looked up in turn so that every request
// finds the keys of the previous one changed and walks the file again.
constexpr int kFunctionIds[2] = {100, 101};
int counts[2];

void BM_LastAfterOtherKeys(benchmark::State& state) {
    int turn = 0;
    for (auto _ : state) {
        if (!FetchLast(kFunctionIds[turn], counts[turn])) state.SkipWithError("wrong record");
        turn ^= 1;
    }
}
BENCHMARK(BM_LastAfterOtherKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LastWithTheSameKeys(benchmark::State& state) {
    Count(kFunctionIds[0]);
    for (auto _ : state) {
        if (!FetchLast(kFunctionIds[0], counts[0])) state.SkipWithError("wrong record");
    }
}
BENCHMARK(BM_LastWithTheSameKeys)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void BM_GrepCount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(torin_bench::GrepFunctionIdLines(error_log_path));
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class SecondsReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0 && !run.error_occurred) {
                seconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    const char* path = torin_bench::TakeFlag(&argc, argv, "--error_log");
    benchmark::Initialize(&argc, argv);
    if (path == nullptr || benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "usage: error_log_index_bench --error_log=PATH\n");
        return 1;
    }
    error_log_path = path;
    std::string packet_path = error_log_path;
    packet_path.replace(packet_path.size() - 4, 4, ".bin");
    // The started service reads the given files in place of its own; its
    // packets come from this service's own packet files: its prefix.
    torin_bench::StartService();
    torin_log::LogServiceTestPeer::files(Service()).file_prefix.Set(torin_bench::kAppName);
    delete torin_log::LogServiceTestPeer::files(Service()).biz_file.exchange(
        OpenAs<torin_log::CBizLogFile>(error_log_path));
    delete torin_log::LogServiceTestPeer::files(Service()).bin_file.exchange(
        OpenAs<torin_log::CLogFile>(packet_path));
    for (int i = 0; i < 2; ++i) {
        counts[i] = Count(kFunctionIds[i]);
        if (counts[i] <= 0 || !FetchLast(kFunctionIds[i], counts[i])) {
            std::fprintf(stderr, "no last record of function %d in %s\n", kFunctionIds[i], path);
            return 1;
        }
    }

    SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double cold = reporter.seconds["BM_LastAfterOtherKeys"];
    const double warm = reporter.seconds["BM_LastWithTheSameKeys"];
    const double grep = reporter.seconds["BM_GrepCount"];
    if (cold <= 0 || grep <= 0) return 1;
    std::printf(
        "GetLogByIndex of the last match: %.1f ms after other keys (its speed / grep -c speed "
        "= %.2f), %.1f us with the same keys\n",
        cold * 1e3, grep / cold, warm * 1e6);
    return 0;
}
