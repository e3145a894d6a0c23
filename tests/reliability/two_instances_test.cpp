// Two instances in one log directory: the old process still running while
// the new one starts, or two servers configured with one name. Two
// processes, each with its own service, write every record kind into the
// same files at once, and query their error log while they write. Every
// record must be whole in its file; a fetched packet must be the record's
// own or none, never another record's.
#ifndef _WIN32  // the instances are forked processes
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::RecordKind;

constexpr int kInstances = 2;
constexpr int kWritersPerInstance = 3;

// Writer t of instance n writes ids "<100 n + t>:<index>".
int IdBase(int instance, int writer) {
    return 100 * instance + writer;
}

// What one instance reports to the test through its pipe.
struct InstanceTally {
    int written = 0;
    int not_written = 0;
    int fetched = 0;
    int own_packet = 0;
    int no_packet = 0;
    int foreign_packet = 0;
};

// GetLogByIndex of system error record `index`: its packet is the one of
// the id its "BizErrinfo" names, or none, or another record's.
void FetchAndCheck(int index, InstanceTally* tally) {
    MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", index}};
    const torin_test::Answer answer = torin_test::Manage(request);
    if (answer.response.Rows().empty()) return;
    ++tally->fetched;
    const auto* info = answer.response.Find(0, "BizErrinfo");
    const auto* packet = answer.response.Find(0, "ReqPack");
    if (info == nullptr || packet == nullptr || info->text.compare(0, 4, "sys ") != 0) {
        ++tally->foreign_packet;
        return;
    }
    const std::string id = info->text.substr(4, info->text.find_first_not_of("0123456789:", 4) - 4);
    if (packet->text.empty()) {
        ++tally->no_packet;
    } else if (packet->text == torin_test::PacketOf(id)) {
        ++tally->own_packet;
    } else {
        ++tally->foreign_packet;
    }
}

// One instance: starts its own service on the shared directory, tells the
// test through `started_fd`, writes
// `per_kind` records of each kind from each writer while a query thread
// counts and fetches, then fetches every counted record once more.
[[noreturn]] void RunInstance(int instance, bool piece_mode, int per_kind, int started_fd,
                              int report_fd) {
    torin_log::CLog* log =
        torin_test::StartReliabilityService(piece_mode ? "total_file_size=\"50\"" : "");
    if (log == nullptr) _exit(3);
    const char started = 1;
    if (write(started_fd, &started, 1) != 1) _exit(5);
    if (piece_mode) {  // small pieces, so both instances roll over meanwhile
        torin_log::LogServiceTestPeer::settings(log).piece_count.store(6);
        torin_log::LogServiceTestPeer::settings(log).max_file_size.store(64 * 1024);
    }
    InstanceTally tally;
    std::atomic<int> written{0}, not_written{0}, writers_left{kWritersPerInstance};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWritersPerInstance; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < per_kind; ++i) {
                for (int k = 0; k < torin_test::kRecordKindCount; ++k) {
                    const RecordKind kind =
                        torin_test::kAllRecordKinds[(k + t + i) % torin_test::kRecordKindCount];
                    const std::string id =
                        std::to_string(IdBase(instance, t)) + ":" + std::to_string(i);
                    (torin_test::WriteRecord(log, kind, id) == 1 ? written : not_written)
                        .fetch_add(1);
                }
            }
            writers_left.fetch_sub(1);
        });
    }
    auto count = [] {
        const torin_test::Answer counted =
            torin_test::Manage(MemoryManagementRequest{{"function_id", 3}, {"fun", 7}});
        const auto* value = counted.response.Find(0, "count");
        return value != nullptr ? value->number : 0;
    };
    for (int round = 0; writers_left.load() > 0; ++round) {
        const int counted = count();
        if (counted > 0) FetchAndCheck((round * 7919) % counted, &tally);
    }
    for (std::thread& writer : writers) writer.join();
    const int counted = count();
    for (int index = 0; index < counted; ++index) FetchAndCheck(index, &tally);
    tally.written = written.load();
    tally.not_written = not_written.load();
    _exit(write(report_fd, &tally, sizeof(tally)) == sizeof(tally) ? 0 : 4);
}

class ReliabilityTwoInstances : public torin_test::ServiceTest,
                                public ::testing::WithParamInterface<bool> {
  protected:
    // Runs both instances at once; their tallies, or a failure. The second
    // starts once the first has loaded the catalogue file that both write.
    void RunBoth(int per_kind) {
        pid_t children[kInstances] = {};
        int pipes[kInstances][2];
        for (int n = 0; n < kInstances; ++n) {
            int started[2];
            ASSERT_EQ(pipe(started), 0);
            ASSERT_EQ(pipe(pipes[n]), 0);
            children[n] = fork();
            ASSERT_GE(children[n], 0);
            if (children[n] == 0) {
                close(pipes[n][0]);
                close(started[0]);
                RunInstance(n, GetParam(), per_kind, started[1], pipes[n][1]);
            }
            close(pipes[n][1]);
            close(started[1]);
            char signal = 0;
            EXPECT_EQ(read(started[0], &signal, 1), 1) << "instance " << n << " did not start";
            close(started[0]);
        }
        for (int n = 0; n < kInstances; ++n) {
            int status = 0;
            ASSERT_EQ(waitpid(children[n], &status, 0), children[n]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "instance " << n;
            EXPECT_EQ(read(pipes[n][0], &tallies_[n], sizeof(InstanceTally)),
                      static_cast<ssize_t>(sizeof(InstanceTally)));
            close(pipes[n][0]);
        }
    }

    // Every part of every file that remains, in a census. An instance that
    // opens a file while the other's record is still arriving may find it
    // ending inside a line and begin its next record with a line feed of its
    // own: that line feed after a whole record is taken off (a cut record
    // would not end in one) and counted in `separators`.
    torin_test::RecordCensus CensusOfTheFiles(int* separators) const {
        torin_test::RecordCensus census;
        const std::string doubled = "\n\n[2017-01-12 09:05:07]\n";
        for (const char* extension : {".log", ".biz", ".bizx"}) {
            for (const std::string& path :
                 torin_test::FilesWithExtension(scratch_.path() + "/log", extension)) {
                std::string content = torin_test::ReadFile(path);
                for (size_t at = 0; (at = content.find(doubled, at)) != std::string::npos;) {
                    content.erase(at, 1);
                    ++*separators;
                }
                torin_test::AddToCensus(torin_test::FindRecords(content), &census);
            }
        }
        return census;
    }

    InstanceTally tallies_[kInstances];
};

TEST_P(ReliabilityTwoInstances, EveryRecordWholeAndEveryFetchedPacketItsOwnOrNone) {
    const bool piece_mode = GetParam();
    const int per_kind = torin_test::ScaledCount(300, 60);
    RunBoth(per_kind);
    int written = 0;
    for (const InstanceTally& tally : tallies_) {
        EXPECT_EQ(tally.not_written, 0);
        written += tally.written;
    }
    int separators = 0;
    const torin_test::RecordCensus census = CensusOfTheFiles(&separators);
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    if (!piece_mode) {
        // Both instances append to the same files of the day: all records
        // are there, each once.
        EXPECT_EQ(census.records, static_cast<size_t>(written));
        for (const auto& kind : census.whole) {
            for (const auto& [id, count] : kind) EXPECT_EQ(count, 1) << id;
        }
    }
    int fetched = 0, own = 0, none = 0, foreign = 0;
    for (const InstanceTally& tally : tallies_) {
        fetched += tally.fetched;
        own += tally.own_packet;
        none += tally.no_packet;
        foreign += tally.foreign_packet;
    }
    torin_test::ReportFigures(
        piece_mode ? "two instances, piece mode" : "two instances",
        std::to_string(kInstances) + " processes x " + std::to_string(kWritersPerInstance) +
            " writers, " + std::to_string(written) + " records written, " +
            std::to_string(census.records) + " in the files all whole (" +
            std::to_string(separators) + " after a line feed of their own); " +
            std::to_string(fetched) + " fetched: " + std::to_string(own) +
            " with their own packet, " + std::to_string(none) + " without, " +
            std::to_string(foreign) + " with another's");
    // Each record names where its packet really landed, whatever the other
    // instance appended meanwhile.
    for (int n = 0; n < kInstances; ++n) {
        EXPECT_GT(tallies_[n].fetched, 0) << "instance " << n;
        EXPECT_EQ(tallies_[n].foreign_packet, 0) << "instance " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReliabilityTwoInstances, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "PieceMode" : "DateMode";
                         });

}  // namespace
#endif
