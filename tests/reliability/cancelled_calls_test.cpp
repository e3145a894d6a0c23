// Calls that end badly on one host thread never stop the others: beside 8
// writer threads, 30 times over, a writer thread is cancelled with
// pthread_cancel (inside its call, as the lock's holder or as a waiter), a
// query thread is cancelled in the middle of its walk, or a packet object
// throws. Each time the 8 writers go on within a second, no exception comes
// out of a call, and afterwards every record a call reported is in its file
// whole, once, with its own fields.
#ifndef _WIN32  // pthread_cancel
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/error_log_fixtures.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using Clock = std::chrono::steady_clock;
using torin_test::RecordKind;

constexpr int kWriters = 8;
constexpr int kRounds = 30;
// The writers' kinds in turn: both file groups, every kind.
constexpr RecordKind kWriterKinds[] = {RecordKind::kSysError, RecordKind::kEvent,
                                       RecordKind::kBizError, RecordKind::kTextEvent,
                                       RecordKind::kBizException};

int KindIndex(RecordKind kind) {
    return static_cast<int>(kind);
}

// What every thread's calls reported, by kind.
struct Reported {
    std::mutex mutex;
    std::set<std::string> ids[torin_test::kRecordKindCount];

    void Add(RecordKind kind, const std::string& id) {
        std::lock_guard<std::mutex> lock(mutex);
        ids[KindIndex(kind)].insert(id);
    }
};

// A packet whose host object throws: from GetBytes (std::bad_alloc, as when
// the host runs out of memory copying it) or from GetPart (anything).
class ThrowingPacket final : public RequestPacket {
  public:
    explicit ThrowingPacket(bool from_bytes) : from_bytes_(from_bytes) {}
    PacketPart* GetPart(int) override {
        if (!from_bytes_) throw 42;
        return nullptr;
    }
    const void* GetBytes(int* length) override {
        if (from_bytes_) throw std::bad_alloc();
        *length = 0;
        return nullptr;
    }

  private:
    bool from_bytes_;
};

// A thread of the test's own that runs `body` until it is cancelled.
struct Victim {
    std::function<void()> body;
    static void* Run(void* self) {
        for (;;) {
            static_cast<Victim*>(self)->body();
            pthread_testcancel();
        }
        return nullptr;
    }
};

class ReliabilityCancelledCalls : public torin_test::ServiceTest {
  protected:
    void Start(const std::string& extra_args = "") {
        log_ = torin_test::StartReliabilityService(extra_args);
        ASSERT_NE(log_, nullptr);
        for (int w = 0; w < kWriters; ++w) {
            writers_.emplace_back([this, w] {
                for (int i = 0; !stop_.load(); ++i) {
                    const RecordKind kind = kWriterKinds[i % 5];
                    const std::string id = std::to_string(w) + ":" + std::to_string(i);
                    Write(kind, id);
                    ++written_;
                    // A steady load, not a flood: the files stay small
                    // enough for the counts and the checks afterwards.
                    std::this_thread::sleep_for(writer_pause_);
                }
            });
        }
    }

    // One call, with whatever came out of it noted.
    void Write(RecordKind kind, const std::string& id) {
        try {
            const int result = torin_test::WriteRecord(log_, kind, id);
            if (result == 1) {
                reported_.Add(kind, id);
            } else {
                ++other_results_;
            }
        } catch (abi::__forced_unwind&) {
            throw;  // the thread is being cancelled inside the call
        } catch (...) {
            ++escaped_;
        }
    }

    // Cancels a thread running `body` after `delay`, and waits for it to
    // end.
    void CancelAfter(std::function<void()> body, std::chrono::microseconds delay) {
        Victim victim{std::move(body)};
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, nullptr, Victim::Run, &victim), 0);
        std::this_thread::sleep_for(delay);
        pthread_cancel(thread);
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 20;
        if (pthread_timedjoin_np(thread, nullptr, &deadline) != 0) Stuck("the cancelled thread");
    }

    // The writers wrote 8 more records; the time that took.
    Clock::duration WritersGoOn() {
        const int before = written_.load();
        const Clock::time_point start = Clock::now();
        while (written_.load() < before + kWriters) {
            if (Clock::now() - start > std::chrono::seconds(20)) Stuck("the writers");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Clock::now() - start;
    }

    // Threads that wait for ever cannot be joined: the test ends the process.
    [[noreturn]] static void Stuck(const char* who) {
        std::fprintf(stderr, "FAILED: %s stopped and never went on\n", who);
        std::fflush(stderr);
        std::_Exit(1);
    }

    // Stops the writers and checks the files: `error_log_from` bytes of the
    // error log came before the service.
    void StopAndCheck(size_t error_log_from = 0) {
        stop_.store(true);
        for (std::thread& writer : writers_) writer.join();
        writers_.clear();
        EXPECT_EQ(escaped_.load(), 0) << "exceptions came out of calls";
        EXPECT_EQ(other_results_.load(), 0);
        const std::string prefix =
            scratch_.LogPath(std::string("2017-01-12-") + torin_test::kReliabilityApp);
        torin_test::RecordCensus census;
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(prefix + ".log")),
                                &census);
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(prefix + ".bizx")),
                                &census);
        torin_test::AddToCensus(
            torin_test::FindRecords(torin_test::ReadFile(prefix + ".biz").substr(error_log_from)),
            &census);
        for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
        EXPECT_EQ(torin_test::ExpectReportedWholeOnce(reported_.ids, census), 0);
        // And no record that a call did not report.
        for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
            EXPECT_EQ(census.whole[kind].size(), reported_.ids[kind].size()) << kind;
        }
    }

    std::string Figures(const char* what, Clock::duration slowest) const {
        return std::to_string(kRounds) + " " + what + " beside " + std::to_string(kWriters) +
               " writers, " + std::to_string(written_.load()) +
               " records; writers went on within " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()) +
               " ms at most";
    }

    torin_log::CLog* log_ = nullptr;
    std::chrono::microseconds writer_pause_{100};
    std::vector<std::thread> writers_;
    std::atomic<bool> stop_{false};
    std::atomic<int> written_{0};
    std::atomic<int> other_results_{0};
    std::atomic<int> escaped_{0};
    Reported reported_;
    std::mt19937 random_{12};
};

TEST_F(ReliabilityCancelledCalls, ACancelledWriterNeverStopsTheOthers) {
    Start();
    Clock::duration slowest{};
    for (int round = 0; round < kRounds; ++round) {
        // Each file group in turn, by the kind of the cancelled writer.
        const RecordKind kind = kWriterKinds[round % 5];
        const int writer = 100 + round;
        int index = 0;
        CancelAfter(
            [&] { Write(kind, std::to_string(writer) + ":" + std::to_string(index++)); },
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random_)));
        const Clock::duration went_on = WritersGoOn();
        EXPECT_LT(went_on, std::chrono::seconds(1)) << "round " << round;
        slowest = std::max(slowest, went_on);
    }
    StopAndCheck();
    torin_test::ReportFigures("cancelled_writers", Figures("cancelled writers", slowest));
}

TEST_F(ReliabilityCancelledCalls, AThrowingPacketFailsItsOwnCallOnly) {
    Start();
    Clock::duration slowest{};
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both calls that take a packet, with each of its calls throwing.
        std::atomic<bool> returned{false};
        std::thread thrower([&] {
            ThrowingPacket packet(round % 2 == 0);
            BizErrorInfo info{};
            info.company_errid = "C";
            info.biz_errinfo = "thrown";
            try {
                const int result = round % 4 < 2
                                       ? log_->WriteBizError(&packet, &info)
                                       : log_->WriteSysError(&packet, "Worker", 1, "x", 2, "y");
                EXPECT_EQ(result, 0) << "round " << round;
                ++failed;
            } catch (...) {
                ++escaped_;
            }
            returned.store(true);
        });
        const Clock::time_point start = Clock::now();
        while (!returned.load()) {
            if (Clock::now() - start > std::chrono::seconds(20)) Stuck("the throwing call");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        thrower.join();
        const Clock::duration went_on = WritersGoOn();
        EXPECT_LT(went_on, std::chrono::seconds(1)) << "round " << round;
        slowest = std::max(slowest, went_on);
    }
    EXPECT_EQ(failed, kRounds);
    StopAndCheck();
    torin_test::ReportFigures("throwing_packets", Figures("throwing packets", slowest));
}

TEST_F(ReliabilityCancelledCalls, ACancelledQueryNeverStopsTheWritersNorTheHost) {
    // An error log long enough that a count walks it in parts where the
    // machine has the processors for them (64 MiB or more), and every count
    // walks it (no index). A cancelled count still ends its walk first: the
    // sanitizer builds, whose walks are slow, make do with 2 MiB and one
    // part, and the writers, whose records every count walks too, write at
    // a slower pace.
    torin_test::SysErrorFields fields;
    fields.app = torin_test::kReliabilityApp;
    fields.err_info = std::string(400, 'e');
    const std::string record = torin_test::SysErrorRecord(fields);
    const size_t mebibytes = torin_test::SanitizedBuild() ? 2 : 72;
    writer_pause_ = std::chrono::microseconds(1000);
    const size_t records = (mebibytes << 20) / record.size() + 1;
    std::string earlier;
    earlier.reserve(records * record.size());
    for (size_t i = 0; i < records; ++i) earlier += record;
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    torin_test::WriteFile(
        scratch_.LogPath(std::string("2017-01-12-") + torin_test::kReliabilityApp + ".biz"),
        earlier);
    Start("error_index_size=\"0\"");

    Clock::duration slowest{};
    std::atomic<int> counts{0};
    for (int round = 0; round < kRounds; ++round) {
        CancelAfter(
            [&] {
                const torin_test::Answer answer = torin_test::Manage({{"function_id", 3}});
                if (answer.result >= 0) ++counts;
            },
            std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 8000)(random_)));
        const Clock::duration went_on = WritersGoOn();
        EXPECT_LT(went_on, std::chrono::seconds(1)) << "round " << round;
        slowest = std::max(slowest, went_on);
    }
    // The queries still answer, and count every record.
    const auto rows = torin_test::RowList(torin_test::Manage({{"function_id", 3}}).response);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(std::stoul(rows[0][0].substr(2)), records);
    StopAndCheck(earlier.size());
    torin_test::ReportFigures("cancelled_queries",
                              Figures("cancelled queries", slowest) + ", " +
                                  std::to_string(earlier.size() >> 20) + " MiB error log, " +
                                  std::to_string(counts.load()) + " counts done");
}

}  // namespace
#endif
