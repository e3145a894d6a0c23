// Name changes: a host hands the "pub" section over and over, with the
// application name changing each time, while threads write records with
// it. The replaced names must be freed as the writers let go of them: the
// resident size stays flat.
#ifdef __linux__  // the resident size is read from /proc
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "plugin/log_ioc.h"
#include "support/configuration_helpers.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_test::RecordKind;

constexpr int kWriterThreads = 4;

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

class ReliabilityNameChanges : public torin_test::ServiceTest {};

TEST_F(ReliabilityNameChanges, ResidentSizeStaysFlatWhileWritersRun) {
    const int changes = torin_test::ScaledCount(2000000, 200000);
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    ConfigNode* sections[2] = {
        torin_test::ParseSection("<pub><AppInfo AppName=\"Gateway\" SvrName=\"Svr\" AppID=\"1\" "
                                 "SvrID=\"7\"/></pub>"),
        torin_test::ParseSection("<pub><AppInfo AppName=\"Settlement\" SvrName=\"Svr\" "
                                 "AppID=\"2\" SvrID=\"8\"/></pub>")};
    ASSERT_NE(sections[0], nullptr);
    ASSERT_NE(sections[1], nullptr);

    // The writers keep a steady pace, so the files stay small while every
    // change meets writers in the middle of their records.
    std::atomic<bool> stop{false};
    std::atomic<int> records{0};
    std::atomic<int> not_written{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriterThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                const std::string id = std::to_string(t) + ":" + std::to_string(i);
                if (torin_test::WriteRecord(
                        log, torin_test::kAllRecordKinds[i % torin_test::kRecordKindCount], id) !=
                    1) {
                    not_written.fetch_add(1);
                }
                records.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }

    // The allocator settles during the first changes; the size is taken
    // from there.
    const int warm_up = changes / 100;
    long start = 0, largest = 0;
    int refused = 0;
    for (int change = 0; change < changes; ++change) {
        if (torin_log::LogServiceTestPeer::ioc(log)->Configure("pub", sections[change % 2]) != 1)
            ++refused;
        if (change == warm_up) start = largest = ResidentBytes();
        if (change > warm_up && change % 50000 == 0) largest = std::max(largest, ResidentBytes());
    }
    const long end = ResidentBytes();
    largest = std::max(largest, end);
    stop.store(true);
    for (std::thread& writer : writers) writer.join();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(not_written.load(), 0);
    ASSERT_GT(start, 0);
    // The sanitizers hold freed memory back (ASan's quarantine) and keep
    // their own books beside it: there the run checks the readers only.
    if (!torin_test::SanitizedBuild()) {
        EXPECT_LT(largest - start, 1L << 20) << "from " << start << " to at most " << largest;
    }
    torin_test::ReportFigures(
        "name changes", std::to_string(changes) + " application-name changes beside " +
                            std::to_string(kWriterThreads) + " writers (" +
                            std::to_string(records.load()) + " records): resident size " +
                            std::to_string(start / 1024) + " KiB after " + std::to_string(warm_up) +
                            ", at most " + std::to_string(largest / 1024) + " KiB");
}

// After the application name changes, the files keep their name until the
// next day or rollover: the records in them, written before and after the
// change, still come with their packets.
TEST_F(ReliabilityNameChanges, PacketsStayFetchableAfterTheNameChanges) {
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, "1:1"), 1);
    ASSERT_EQ(
        torin_log::LogServiceTestPeer::ioc(log)->Configure(
            "pub", torin_test::ParseSection("<pub><AppInfo AppName=\"Gateway\" SvrName=\"Svr\" "
                                            "AppID=\"1\" SvrID=\"7\"/></pub>")),
        1);
    ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, "1:3"), 1);
    for (int index = 0; index < 2; ++index) {
        const torin_test::Answer answer =
            torin_test::Manage({{"function_id", 5}, {"fun", 7}, {"index", index}});
        const auto* packet = answer.response.Find(0, "ReqPack");
        ASSERT_NE(packet, nullptr) << index;
        EXPECT_EQ(packet->text, torin_test::PacketOf(index == 0 ? "1:1" : "1:3")) << index;
    }
}

}  // namespace
#endif
