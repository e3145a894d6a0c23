// Error writers are never stalled by a query: four writer threads, one
// record each 200 us, while another thread sends "GetLogCount" back to back
// over an error log that every count walks (the index is off). A count that
// held the error log's lock for its walk would make the writers wait for
// whole walks; the writers' p99 latency must stay well below one walk.
// The exact figures belong to the benchmark (bench/error_log_query_bench).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/management_helpers.h"
#include "support/query_service.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 4;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

int CountAll() {
    auto rows = torin_test::RowList(torin_test::Manage({{"function_id", 3}}).response);
    return rows.size() == 1 ? std::stoi(rows[0][0].substr(2)) : -1;
}

class ReliabilityQueryLatency : public torin_test::ServiceTest {
  protected:
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

TEST_F(ReliabilityQueryLatency, WritersAreNotStalledByCountsBackToBack) {
    // An error log large enough that a walk takes several milliseconds.
    const int records = torin_test::ScaledCount(120000, 30000);
    torin_test::StartQueryService("error_index_size=\"0\"");
    const std::string info(200, 'e');
    for (int i = 0; i < records; ++i) {
        ASSERT_EQ(torin_log::GetLogServiceInstance()->WriteSysErrorData(
                      "packet", 6, i % 7, "Earlier", 1, info.c_str(), 2, "sys"),
                  1);
    }

    const Clock::time_point walk_start = Clock::now();
    ASSERT_EQ(CountAll(), records);
    const Clock::duration walk = Clock::now() - walk_start;

    std::atomic<bool> stop{false};
    std::atomic<int> counts{0};
    std::thread queries([&] {
        while (!stop.load()) {
            if (CountAll() < records) ADD_FAILURE() << "a count lost records";
            ++counts;
        }
    });
    const int per_writer = torin_test::ScaledCount(2000, 500);
    std::vector<std::vector<Clock::duration>> latencies(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string packet(64, static_cast<char>('a' + w));
            // At least `per_writer` records, and on until a few counts are
            // done (sanitizer builds walk slowly).
            const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
            for (int i = 0; i < per_writer || (counts.load() < 3 && Clock::now() < give_up); ++i) {
                const Clock::time_point start = Clock::now();
                const int result = torin_log::GetLogServiceInstance()->WriteSysErrorData(
                    packet.data(), 64, 100 + w, "Writer", w, "busy", i, "sys");
                latencies[w].push_back(Clock::now() - start);
                if (result != 1) ADD_FAILURE() << "write " << i << " gave " << result;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    stop.store(true);
    queries.join();

    std::vector<Clock::duration> all;
    for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
    std::sort(all.begin(), all.end());
    const Clock::duration p99 = all[all.size() * 99 / 100];
    torin_test::ReportFigures(
        "query_latency", std::to_string(kWriters) + " writers, " + std::to_string(all.size()) +
                             " records during " + std::to_string(counts.load()) + " counts of " +
                             std::to_string(records) + " records (" +
                             std::to_string(Milliseconds(walk)) + " ms a walk): writer p99 " +
                             std::to_string(Milliseconds(p99)) + " ms, max " +
                             std::to_string(Milliseconds(all.back())) + " ms");
    EXPECT_GT(counts.load(), 2);
    // Generous: a lock held for a walk puts p99 near a whole walk.
    EXPECT_LT(p99, walk / 3);
    EXPECT_EQ(CountAll(), records + static_cast<int>(all.size()));
}

}  // namespace
