// The index of the error log's records answers exactly what a walk of the
// file answers: random sequences of records written by the service,
// business records, new days, a truncated file, a file replaced in place
// or renamed away, another process appending whole and cut records, more
// function ids than the writers' lists hold, an index too small for the
// file, and counts taken while a writer writes.
#include "files/error_log_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "query/error_log_reader.h"
#include "query/error_log_snapshot.h"
#include "support/configuration_helpers.h"
#include "support/error_log_fixtures.h"
#include "support/error_log_reading.h"
#include "support/log_manager_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/query_service.h"
#include "support/service_instance.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_test::Service;

struct Keys {
    int32_t function_id, err_no, sys_err_no;
};
// Function id 1500 is one of a burst of many (ManyFunctionIds).
constexpr Keys kKeySets[] = {{0, 0, 0}, {1, 0, 0},  {2, 0, 0},    {0, -1, 0},  {0, 0, 3},
                             {3, 1, 2}, {2, -1, 0}, {1500, 0, 0}, {1500, 1, 0}};

class ErrorLogIndex : public torin_test::ServiceTest {
  protected:
    void SetUp() override { torin_test::StartQueryService(); }

    std::string ErrorLogPath() const {
        return scratch_.LogPath(
            torin_log::LogServiceTestPeer::files(Service()).FileName(torin_log::kKindBiz));
    }
    static void Append(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "ab");
        if (file == nullptr) return;  // before the first record names the file
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string OtherRecord() {
        torin_test::SysErrorFields fields;
        fields.function_id = static_cast<int32_t>(1 + random_() % 3);
        fields.err_no = static_cast<int32_t>(random_() % 3) - 1;
        fields.sys_err_no = static_cast<int32_t>(random_() % 4);
        fields.err_info = std::string(random_() % 200, 'o');
        return torin_test::SysErrorRecord(fields);
    }

    // One random step of what happens to an error log.
    void Step() {
        const unsigned kind = random_() % 40;
        const bool named = torin_log::LogServiceTestPeer::files(Service()).FileName(
                               torin_log::kKindBiz)[0] != '\0';
        if (kind < 24 || !named) {
            const std::string packet(random_() % 64, 'p');
            const int function_id = static_cast<int>(1 + random_() % 3);
            Service()->WriteSysErrorData(packet.data(), static_cast<int>(packet.size()),
                                         function_id, "Here", static_cast<int>(random_() % 3) - 1,
                                         std::string(random_() % 300, 'e').c_str(),
                                         static_cast<int>(random_() % 4), "sys");
        } else if (kind < 27) {
            BizErrorInfo business{"C1", "biz", "E1", 7, "rule", "more", "P", "platform"};
            torin_packets::MemoryRequestPacket packet("BIZ", 2);
            Service()->WriteBizError(&packet, &business);
        } else if (kind < 30) {
            Append(ErrorLogPath(), OtherRecord());  // another process
        } else if (kind < 32) {
            const std::string record = OtherRecord();
            Append(ErrorLogPath(), record.substr(0, random_() % record.size()));  // cut short
        } else if (kind < 33) {
            torin_test::AdvanceClock(24 * 60 * 60);  // a new day, a new error log
        } else if (kind < 35) {
            const size_t size = torin_test::ReadFile(ErrorLogPath()).size();
            torin_test::ResizeFile(ErrorLogPath(), random_() % (size + 1));
        } else if (kind < 36) {
            // Replaced in place with other records.
            torin_test::WriteFile(ErrorLogPath(), OtherRecord() + OtherRecord());
        } else if (kind < 37) {
            // Renamed away and a new file under the name: the writers go on
            // in the renamed file, and so do the queries.
            std::rename(ErrorLogPath().c_str(), (ErrorLogPath() + ".old").c_str());
            torin_test::WriteFile(ErrorLogPath(), OtherRecord());
        } else if (kind < 39 && many_function_ids_) {
            // More distinct function ids than the writers' lists hold: the
            // reader lists the written records itself from there on.
            for (int function_id = 1000; function_id < 2100; ++function_id) {
                Service()->WriteSysErrorData("p", 1, function_id, "Here",
                                             static_cast<int>(random_() % 3) - 1, "e", 0, "sys");
            }
        }
        // Otherwise nothing happens between two queries.
    }

    // The service's answers (from its index) against a walk of the same
    // error log by a reader of its own that knows nothing written.
    void Compare(int step) {
        for (const Keys& keys : kKeySets) {
            SCOPED_TRACE("step " + std::to_string(step) + " keys " +
                         std::to_string(keys.function_id) + "," + std::to_string(keys.err_no) +
                         "," + std::to_string(keys.sys_err_no));
            torin_test::Answer counted = torin_test::Manage({{"function_id", 3},
                                                             {"fun", keys.function_id},
                                                             {"business_error", keys.err_no},
                                                             {"system_error", keys.sys_err_no}});
            const std::vector<uint32_t> offsets =
                torin_test::MatchOffsets(torin_log::LogManagerTestPeer::error_log_reader(
                    torin_log::LogServiceTestPeer::manager(Service())));

            torin_log::ErrorLogSnapshot snapshot;
            torin_log::SnapshotSource source;
            torin_log::TakeErrorLogSnapshot(torin_log::LogServiceTestPeer::files(Service()),
                                            &source, &snapshot);
            snapshot.written.reset();
            torin_log::CErrorLogReader walker;
            const int32_t count =
                walker.CountMatches(snapshot, {keys.function_id, keys.err_no, keys.sys_err_no});
            ASSERT_EQ(torin_test::RowList(counted.response).at(0).at(0),
                      "I:" + std::to_string(count));
            ASSERT_EQ(offsets, torin_test::MatchOffsets(walker));
            if (count == 0) continue;
            const int32_t index = static_cast<int32_t>(random_() % static_cast<unsigned>(count));
            torin_log::DetailRecord* walked =
                walker.GetMatch(snapshot, {keys.function_id, keys.err_no, keys.sys_err_no}, index);
            ASSERT_NE(walked, nullptr);
            auto rows = torin_test::RowList(torin_test::Manage({{"function_id", 5},
                                                                {"fun", keys.function_id},
                                                                {"business_error", keys.err_no},
                                                                {"system_error", keys.sys_err_no},
                                                                {"index", index}})
                                                .response);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][6], "I:" + std::to_string(walked->function_id));
            EXPECT_EQ(rows[0][2], "S:" + std::string(walked->err_info));
        }
    }

    void Run(unsigned seed, int steps) {
        random_.seed(seed);
        for (int step = 0; step < steps; ++step) {
            Step();
            if (random_() % 3 == 0) {
                Compare(step);
                if (HasFatalFailure()) return;
            }
        }
        Compare(steps);
    }

    std::mt19937 random_;
    bool many_function_ids_ = false;
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

TEST_F(ErrorLogIndex, AnswersWhatAWalkAnswers) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Run(seed, 400);
        if (HasFatalFailure()) return;
    }
}

TEST_F(ErrorLogIndex, ManyFunctionIdsAnswerAlike) {
    many_function_ids_ = true;
    for (unsigned seed = 11; seed <= 13; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Run(seed, 300);
        if (HasFatalFailure()) return;
    }
}

// While writers append, counts by function id from the index (the
// writers' lists, read without their lock, with positions past the
// snapshot's count at their end) equal a walk of the same snapshot.
TEST_F(ErrorLogIndex, CountsWhileAWriterWritesAnswerWhatAWalkAnswers) {
    Service()->WriteSysErrorData("p", 1, 1, "Here", 0, "e", 0, "sys");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int record = 0; record < 5000; ++record) {
            Service()->WriteSysErrorData("p", 1, 1 + record % 3, "Here", record % 2, "e", 0, "sys");
        }
        done.store(true);
    });
    torin_log::SnapshotSource source;
    torin_log::CErrorLogReader indexed;
    int32_t last_count = 0;
    for (int query = 0; (!done.load() || query < 20) && !HasFailure(); ++query) {
        const Keys& keys = query % 2 == 0 ? Keys{2, 0, 0} : Keys{3, 1, 0};
        torin_log::ErrorLogSnapshot snapshot;
        torin_log::TakeErrorLogSnapshot(torin_log::LogServiceTestPeer::files(Service()), &source,
                                        &snapshot);
        // Records of both keys after the snapshot, every time: the count
        // must not see them.
        Service()->WriteSysErrorData("p", 1, keys.function_id, "Here", 1, "e", 0, "sys");
        const int32_t count =
            indexed.CountMatches(snapshot, {keys.function_id, keys.err_no, keys.sys_err_no});
        const std::vector<uint32_t> offsets = torin_test::MatchOffsets(indexed);
        snapshot.written.reset();
        torin_log::CErrorLogReader walker;
        EXPECT_EQ(count,
                  walker.CountMatches(snapshot, {keys.function_id, keys.err_no, keys.sys_err_no}));
        EXPECT_EQ(offsets, torin_test::MatchOffsets(walker));
        if (query % 2 == 0) {
            EXPECT_GE(count, last_count);
            last_count = count;
        }
    }
    writer.join();
    EXPECT_GT(last_count, 0);
}

TEST_F(ErrorLogIndex, TooSmallForTheFileQueriesWalkAndAnswerAlike) {
    torin_log::LogServiceTestPeer::settings(Service()).error_index_bytes.store(40 *
                                                                               20);  // 40 records
    Run(7, 400);
}

}  // namespace
