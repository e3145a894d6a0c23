// The cost of one record, side by side in one run: the service's four
// record writers on 1, 8 and 32 threads against a bare write(2) of the same
// bytes (the floor) and against spdlog writing the same text. Prints every
// run, then a table of the ratios.
//
//   write_path_bench [--records=N] [benchmark flags]
//
// Writes into ./log, ./floor and ./spdlog of the working directory. Every
// run writes N records (default 50000) in all, shared by its threads, then
// checks that its files hold exactly that many records and empties them.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "bench_service.h"
#include "contenders.h"

namespace torin_bench {

namespace {

// Both the registration in main and the rows of PrintTable go through this list, so a count added
// here shows up in both.
constexpr int kThreadCounts[] = {1, 8, 32};

using RunKey = std::tuple<std::string, std::string, int>;  // kind, contender, threads

// `median` tells whether the time came from a median aggregate, which a single run must not
// overwrite.
struct Outcome {
    double seconds_per_record = 0;
    bool median = false;
};
// Filled by thread 0 of each run and read by PrintTable after all runs. Runs follow one another,
// so it needs no lock.
std::map<RunKey, int64_t> lost_records;

// A missing file and an empty path both count as 0 bytes, so a packet file that the first write
// creates needs no special case.
int64_t FileSize(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

// Runs once on each thread of a benchmark. Thread 0 also measures the packet file before the loop
// and checks the files after it; the others only write.
void WriteRecords(benchmark::State& state, Contender* contender, RecordKind kind) {
    const std::string packets = contender->PacketFile(kind);
    // The packet file is not emptied between runs, so its growth is checked, not its size. The
    // threads start the loop together, so this size is taken before any of them writes.
    const int64_t packet_bytes_before = state.thread_index() == 0 ? FileSize(packets) : 0;
    bool failed = false;
    for (auto _ : state) {
        if (!contender->Write(kind)) failed = true;
    }
    if (failed) state.SkipWithError("a write failed");
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() != 0) return;
    // All threads have left the loop here.
    const int64_t expected = state.iterations() * state.threads();
    const std::vector<std::string> files = contender->RecordFiles(kind);
    int64_t lost = expected - CountRecords(files);
    if (!packets.empty()) {
        const int64_t packet_bytes = FileSize(packets) - packet_bytes_before;
        // A wrong packet size adds a single lost record however many bytes differ; it marks the
        // run and is no exact count.
        if (packet_bytes != expected * kPacketLength) lost += 1;
    }
    // Adds up over repetitions, so the table shows the losses of all of them beside their median
    // time.
    lost_records[RunKey(NameOf(kind), contender->name(), state.threads())] += lost;
    // The library sums counters over threads by default; only thread 0 sets this one, so the sum
    // is its value.
    state.counters["lost"] = static_cast<double>(lost);
    // The next run with these files counts from zero, so this must come after CountRecords.
    TruncateFiles(files);
}

// Keeps the median of each benchmark's repetitions (or its one run).
class TableReporter : public benchmark::ConsoleReporter {
  public:
    // Collects the times for PrintTable, then hands the runs on so that the console output stays
    // complete.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Drops the mean, the deviation and the other aggregates.
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            // main registers names as kind/contender, so a kind's name must not contain a slash.
            const size_t slash = name.find('/');
            Outcome& outcome = outcomes[RunKey(name.substr(0, slash), name.substr(slash + 1),
                                               static_cast<int>(run.threads))];
            // Single runs overwrite each other until a median arrives, and from then on only
            // another median may replace it.
            if (outcome.median && !median) continue;
            outcome.median = median;
            outcome.seconds_per_record =
                run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<RunKey, Outcome> outcomes;
};

// Gives 0 when the benchmark did not run, for example when a filter flag left it out.
double Nanoseconds(const TableReporter& reporter, const std::string& kind,
                   const std::string& contender, int threads) {
    auto found = reporter.outcomes.find(RunKey(kind, contender, threads));
    return found != reporter.outcomes.end() ? found->second.seconds_per_record * 1e9 : 0;
}

void PrintTable(const TableReporter& reporter, const Contender& torin, const Contender& floor,
                const Contender& spdlog) {
    std::printf("\n%-18s %7s %10s %10s %10s %11s %11s %5s\n", "record", "threads", "torin ns",
                "write(2) ns", "spdlog ns", "x floor", "x spdlog", "lost");
    std::printf("%-18s %7s %10s %10s %10s %11s %11s %5s\n", "", "", "per rec", "per rec", "per rec",
                "(time)", "(speed)", "");
    for (RecordKind kind : kRecordKinds) {
        for (int threads : kThreadCounts) {
            const char* name = NameOf(kind);
            const double ours = Nanoseconds(reporter, name, torin.name(), threads);
            const double bare = Nanoseconds(reporter, name, floor.name(), threads);
            const double other = Nanoseconds(reporter, name, spdlog.name(), threads);
            int64_t lost = 0;
            for (const Contender* contender : {&torin, &floor, &spdlog}) {
                lost += lost_records[RunKey(name, contender->name(), threads)];
            }
            // The two ratios point opposite ways. With 300 ns for the service, 200 for write(2)
            // and 600 for spdlog, x floor is 1.50 (lower is better) and x spdlog 2.00 (higher is
            // better). A time of 0 as divisor prints 0.
            std::printf("%-18s %7d %10.0f %10.0f %10.0f %11.2f %11.2f %5lld\n", name, threads, ours,
                        bare, other, bare > 0 ? ours / bare : 0, ours > 0 ? other / ours : 0,
                        static_cast<long long>(lost));
        }
    }
    std::printf(
        "x floor: the service's time per record over write(2)'s; x spdlog: the service's "
        "records per second over spdlog's. lost: records missing from any contender's files.\n");
}

// The service's first record of each kind, and spdlog's, must be the same
// text but for the time stamp.
bool SameTextAsService(Contender& spdlog, const std::vector<std::string>& records) {
    bool same = true;
    for (RecordKind kind : kRecordKinds) {
        const std::string theirs = FirstRecordOf(spdlog, kind);
        // main fills `records` in the order of kRecordKinds, so that order must match the enum
        // values.
        const std::string& ours = records[static_cast<int>(kind)];
        // Skips the first line, which holds the time stamp. Without a newline npos + 1 wraps to 0
        // and the whole text is compared.
        const size_t stamp = ours.find('\n') + 1;
        if (theirs.size() != ours.size() ||
            theirs.compare(stamp, std::string::npos, ours, stamp, std::string::npos) != 0) {
            std::fprintf(stderr, "spdlog's %s record differs:\n%s\nthe service's:\n%s\n",
                         NameOf(kind), theirs.c_str(), ours.c_str());
            // Goes on to the other kinds, so one run reports every difference.
            same = false;
        }
    }
    return same;
}

}  // namespace

}  // namespace torin_bench

int main(int argc, char** argv) {
    using namespace torin_bench;
    // Taken out before the benchmark library sees the arguments, since it would report the flag as
    // unrecognized.
    const char* records_flag = TakeFlag(&argc, argv, "--records");
    const int64_t records = records_flag != nullptr ? std::atoll(records_flag) : 50000;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Contender* torin = TorinContender();
    std::vector<std::string> first_records;
    // The service has to write first: its records are handed to the floor contender and are what
    // spdlog's text is checked against.
    for (RecordKind kind : kRecordKinds) first_records.push_back(FirstRecordOf(*torin, kind));
    Contender* floor = FloorContender(first_records);
    Contender* spdlog = SpdlogContender(*torin);
    // Times are only comparable when both write the same text, so nothing is measured otherwise.
    if (!SameTextAsService(*spdlog, first_records)) return 1;

    for (RecordKind kind : kRecordKinds) {
        for (Contender* contender : {torin, floor, spdlog}) {
            const std::string name = std::string(NameOf(kind)) + "/" + contender->name();
            for (int threads : kThreadCounts) {
                // Iterations is a count per thread, hence the division. Fixing it also avoids
                // trial runs of varying length. Real time includes the waits for locks and the
                // disk, which CPU time would leave out.
                benchmark::RegisterBenchmark(name.c_str(), WriteRecords, contender, kind)
                    ->Threads(threads)
                    ->Iterations(records / threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kNanosecond);
            }
        }
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Must follow the runs, which fill both the reporter's outcomes and lost_records.
    PrintTable(reporter, *torin, *floor, *spdlog);
    return 0;
}
