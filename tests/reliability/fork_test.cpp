// Fork: a host forks while its threads write. The child copies the service
// as the other threads left it; it must be able to write before it execs,
// and the parent's files must still hold whole records only.
#ifndef _WIN32  // fork is POSIX's
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_test::RecordKind;

constexpr int kWriterThreads = 8;
constexpr const char* kExtensions[] = {".log", ".biz", ".bizx"};

// Writer ids are "<thread>:<index>", children's "<1000 + fork>:0".
constexpr int kChildIdBase = 1000;

enum class ChildEnd { kWrote, kFailed, kHung };

// Waits up to a second for `child`; a child still running then is killed.
ChildEnd AwaitChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::kWrote
                                                                 : ChildEnd::kFailed;
        }
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return ChildEnd::kHung;
}

struct ForkEnds {
    int succeeded = 0, failed = 0, hung = 0;
};

// Forks `forks` times, `pause_us` and a little more apart; child `n` runs
// `child(n)` and exits 0 when it returns true. How the children ended.
template <class Child>
ForkEnds ForkChildren(int forks, int pause_us, Child child) {
    ForkEnds ends;
    for (int n = 0; n < forks; ++n) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us + 97 * (n % 13)));
        const pid_t pid = fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            break;
        }
        if (pid == 0) _exit(child(n) ? 0 : 1);
        switch (AwaitChild(pid)) {
            case ChildEnd::kWrote:
                ++ends.succeeded;
                break;
            case ChildEnd::kFailed:
                ++ends.failed;
                break;
            case ChildEnd::kHung:
                ++ends.hung;
                break;
        }
    }
    return ends;
}

class ReliabilityFork : public torin_test::ServiceTest {};

TEST_F(ReliabilityFork, ChildrenForkedUnderWritersWriteAndExit) {
    const int forks = torin_test::ScaledCount(100, 100);
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> not_written{0};
    std::vector<int> written(kWriterThreads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriterThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                const RecordKind kind =
                    torin_test::kAllRecordKinds[(t + i) % torin_test::kRecordKindCount];
                const std::string id = std::to_string(t) + ":" + std::to_string(i);
                if (torin_test::WriteRecord(log, kind, id) != 1) not_written.fetch_add(1);
                written[t] = i + 1;
            }
        });
    }

    const ForkEnds ends = ForkChildren(forks, 500, [&](int n) {
        const RecordKind kind = torin_test::kAllRecordKinds[n % torin_test::kRecordKindCount];
        const std::string id = std::to_string(kChildIdBase + n) + ":0";
        return torin_test::WriteRecord(log, kind, id) == 1;
    });
    stop.store(true);
    for (std::thread& writer : writers) writer.join();

    EXPECT_EQ(ends.hung, 0) << "children that did not end within a second";
    EXPECT_EQ(ends.failed, 0) << "children whose record was not written";
    EXPECT_EQ(not_written.load(), 0);

    // Parent and children append to the same files: every part of them is a
    // whole record, and each child's record is there once.
    torin_test::RecordCensus census;
    for (const char* extension : kExtensions) {
        for (const std::string& path :
             torin_test::FilesWithExtension(scratch_.path() + "/log", extension)) {
            torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(path)), &census);
        }
    }
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    int children_found = 0;
    for (int n = 0; n < forks; ++n) {
        const std::string id = std::to_string(kChildIdBase + n) + ":0";
        const auto& whole = census.whole[n % torin_test::kRecordKindCount];
        const auto found = whole.find(id);
        EXPECT_TRUE(found != whole.end() && found->second == 1) << "child record " << id;
        if (found != whole.end()) ++children_found;
    }
    int parent_records = 0;
    for (int count : written) parent_records += count;
    EXPECT_EQ(census.records, static_cast<size_t>(parent_records + children_found));

    torin_test::ReportFigures(
        "fork", std::to_string(forks) + " forks under " + std::to_string(kWriterThreads) +
                    " writer threads, " + std::to_string(ends.succeeded) +
                    " children wrote and exited, " + std::to_string(ends.hung) + " hung; " +
                    std::to_string(census.records) + " records all whole");
}

// A host that forks while another of its threads asks for counts: the child
// answers a count of its own and exits. The prepare handler waits for the
// query in progress; before it did, a child forked inside one found the
// queries' lock taken for ever.
TEST_F(ReliabilityFork, ChildrenForkedUnderQueriesAnswerAndExit) {
    const int forks = torin_test::ScaledCount(100, 100);
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, std::to_string(i)), 1);
    }
    const torin_packets::MemoryManagementRequest count{{"function_id", 3}};
    std::atomic<bool> stop{false};
    std::thread querying([&] {
        while (!stop.load(std::memory_order_relaxed)) torin_test::Manage(count);
    });

    const ForkEnds ends = ForkChildren(forks, 300, [&](int) {
        const torin_test::Answer answer = torin_test::Manage(count);
        const auto* counted = answer.response.Find(0, "count");
        return answer.result == 0 && counted != nullptr && counted->number >= 200;
    });
    stop.store(true);
    querying.join();
    EXPECT_EQ(ends.hung, 0) << "children whose count did not answer within a second";
    EXPECT_EQ(ends.failed, 0) << "children whose count was wrong";
    torin_test::ReportFigures("fork under queries",
                              std::to_string(forks) + " forks beside counts back to back, " +
                                  std::to_string(ends.succeeded) + " children answered a count");
}

// A host that forks while another of its threads changes the application
// name over and over, beside writers that hold the name while they wait for
// their file's lock: the fork goes through every time. The prepare handler
// takes the name's lock before the file locks; the other way round, a
// replacement that waits for the writers' readings (they wait for the lock
// the forking thread holds) and the forking thread that waits for the
// replacement's lock waited for each other for ever.
TEST_F(ReliabilityFork, ForksBesideNameChangesGoThrough) {
    const int forks = torin_test::ScaledCount(100, 50);
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> forked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriterThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                torin_test::WriteRecord(log, RecordKind::kSysError,
                                        std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            torin_log::LogServiceTestPeer::settings(log).app_name.Set(i % 2 == 0 ? "App-Svr-1-7"
                                                                                 : "App-Other-1-7");
        }
    });
    // A fork that never returns cannot be waited for by the test itself.
    std::thread watchdog([&] {
        int seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (forked.load() != seen) {
                seen = forked.load();
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(20)) {
                std::fprintf(stderr, "FAILED: a fork waited for ever (after %d forks)\n", seen);
                std::_Exit(1);
            }
        }
    });
    ForkEnds ends;
    for (int n = 0; n < forks; ++n) {
        const ForkEnds one = ForkChildren(1, 100, [&](int) {
            return torin_test::WriteRecord(log, RecordKind::kEvent,
                                           std::to_string(kChildIdBase + n) + ":0") == 1;
        });
        ends.succeeded += one.succeeded;
        ends.failed += one.failed;
        ends.hung += one.hung;
        forked.fetch_add(1);
    }
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    watchdog.join();
    EXPECT_EQ(ends.hung, 0);
    EXPECT_EQ(ends.failed, 0);
    EXPECT_EQ(ends.succeeded, forks);
}

}  // namespace
#endif
