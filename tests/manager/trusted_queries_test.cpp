// The queries answer what the error log holds: each record with its own
// packet (another appender or an emptied packet file never mix them up), a
// count of exactly the records a fetch returns, the records of earlier runs
// of the day, packets of pieces that rolled over, and never a file that a
// record's "File Name" names outside this service's packet files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/log_file.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/error_log_fixtures.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/query_service.h"
#include "support/service_instance.h"
#include "support/test_environment.h"

namespace {

using torin_test::Manage;
using torin_test::RowList;
using torin_test::Service;

constexpr const char* kPrefix = torin_test::kQueryServicePrefix;

class TrustedQueries : public torin_test::ServiceTest {
  protected:
    // Starts the service as a host does, with `args` as the attributes of
    // the plug-in arguments.
    void Start(const std::string& args = "") {
        torin_test::StartQueryService(args);
        ASSERT_NE(torin_log::LogServiceTestPeer::files(Service()).biz_file.load(), nullptr);
    }
    std::string LogPath(const std::string& name) const { return scratch_.LogPath(name); }
    static std::string DateName(const char* extension) {
        return std::string("2017-01-12-") + kPrefix + extension;
    }

    static void Write(const std::string& packet, int function_id = 100) {
        ASSERT_EQ(Service()->WriteSysErrorData(packet.data(), static_cast<int>(packet.size()),
                                               function_id, "Here", 1, "failed", 2, "ENOENT"),
                  1);
    }
    // What another process does to a file: appends to it.
    static void Append(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    // A record as this service writes it, naming `packet_file`.
    torin_test::SysErrorFields Record(int32_t function_id, const std::string& packet_file,
                                      int32_t location, int32_t length) const {
        torin_test::SysErrorFields fields;
        fields.function_id = function_id;
        fields.app = kPrefix;
        fields.file_name = packet_file;
        fields.packet_location = location;
        fields.packet_length = length;
        return fields;
    }

    static int Count(int fun = 0) {
        auto rows = RowList(
            Manage({{"function_id", 3}, {"fun", fun}, {"business_error", 0}, {"system_error", 0}})
                .response);
        return rows.size() == 1 ? std::stoi(rows[0][0].substr(2)) : -1;
    }
    static std::string CountDate() {
        auto rows = RowList(Manage({{"function_id", 3}}).response);
        return rows.size() == 1 ? rows[0][1].substr(2) : "(no row)";
    }
    // The packet of match `index` of all records, or "(no row)".
    static std::string FetchPacket(int index, int fun = 0) {
        auto rows = RowList(Manage({{"function_id", 5},
                                    {"fun", fun},
                                    {"business_error", 0},
                                    {"system_error", 0},
                                    {"index", index}})
                                .response);
        return rows.size() == 1 ? rows[0][7].substr(2) : "(no row)";
    }

    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

// ---- the record's own packet ----

TEST_F(TrustedQueries, AnotherAppenderToThePacketFileNeverLendsItsPacket) {
    Start();
    Write("aaaaaaaa");
    Append(LogPath(DateName(".bin")), "bbbbbbbb");  // a second host in the same directory
    Write("cccccccc");
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(FetchPacket(0), "aaaaaaaa");
    EXPECT_EQ(FetchPacket(1), "cccccccc");
}

TEST_F(TrustedQueries, AnEmptiedPacketFileGivesTheRecordsOwnPacketOrNone) {
    Start();
    Write("aaaa");
    ASSERT_TRUE(torin_test::ResizeFile(LogPath(DateName(".bin")), 0));  // truncate -s 0
    Write("cccccc");
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(FetchPacket(0), "");  // its bytes are gone; never the next record's
    EXPECT_EQ(FetchPacket(1), "cccccc");
}

// ---- counts of what a fetch returns ----

TEST_F(TrustedQueries, ARecordCutShortIsNeitherCountedNorFetched) {
    Start();
    Write("one", 100);
    // A record cut short after its "Function ID" line, by a full disk.
    const std::string whole = torin_test::SysErrorRecord(Record(555, "", 0, 0));
    Append(LogPath(DateName(".biz")), whole.substr(0, whole.find("        File Name")));
    Write("two", 100);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count(555), 0);
    EXPECT_EQ(FetchPacket(0), "one");
    EXPECT_EQ(FetchPacket(1), "two");
    EXPECT_EQ(FetchPacket(2), "(no row)");
}

// ---- earlier runs ----

TEST_F(TrustedQueries, AfterARestartTodaysRecordsAreCountedAndFetched) {
    ASSERT_TRUE(torin_test::MakeDirectory("log"));
    const std::string packets = LogPath(DateName(".bin"));
    torin_test::WriteFile(packets, "MORNINGEVENING");
    torin_test::WriteFile(LogPath(DateName(".biz")),
                          torin_test::SysErrorRecord(Record(100, packets, 1, 7)) +
                              torin_test::SysErrorRecord(Record(200, packets, 8, 7)));
    Start();
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(CountDate(), "2017-01-12");
    EXPECT_EQ(FetchPacket(1), "EVENING");
    EXPECT_EQ(FetchPacket(0, 100), "MORNING");
    // This run's records follow them.
    Write("NIGHT", 300);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(FetchPacket(2), "NIGHT");
}

TEST_F(TrustedQueries, AfterARestartInPieceModeTheNewestPieceAnswers) {
    ASSERT_TRUE(torin_test::MakeDirectory("log"));
    const std::string prefix = std::string(kPrefix) + "_";
    torin_test::WriteFile(LogPath(prefix + "2.biz"),
                          torin_test::SysErrorRecord(Record(2, "", 0, 0)));
    const std::string packets = LogPath(prefix + "3.bin");
    torin_test::WriteFile(packets, "PIECE");
    torin_test::WriteFile(LogPath(prefix + "3.biz"),
                          torin_test::SysErrorRecord(Record(3, packets, 1, 5)) +
                              torin_test::SysErrorRecord(Record(3, packets, 1, 5)));
    Start("total_file_size=\"100\"");
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count(3), 2);
    EXPECT_EQ(FetchPacket(1), "PIECE");
}

TEST_F(TrustedQueries, APacketFileThatRolledOverStillGivesItsPackets) {
    // Pieces of 1 MB: the packets roll their file over, the records do not.
    Start("max_file_size=\"1\" total_file_size=\"100\"");
    std::vector<std::string> packets;
    for (char c : {'a', 'b', 'c', 'd'}) {
        packets.push_back(std::string(400 * 1024, c));
        Write(packets.back());
    }
    ASSERT_TRUE(torin_test::FileExists(LogPath(std::string(kPrefix) + "_1.bin")));
    ASSERT_EQ(Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FetchPacket(i), packets[static_cast<size_t>(i)]) << i;
}

// ---- names that are not ours ----

// check_crafted_file_names.sh runs this test under strace: none of the
// crafted files is ever opened for reading.
TEST_F(TrustedQueries, ACraftedFileNameIsNeverRead) {
    Start();
    Write("OWN");  // makes the log directory and the packet file
    const std::vector<std::string> crafted = {
        scratch_.path() + "/secret.bin",            // outside the log directory
        LogPath("Other-Svr-1-7_0.bin"),             // another service's name
        LogPath(DateName(".log")),                  // not a packet file
        LogPath("../secret.bin"),                   // out through the parent
        LogPath(std::string(kPrefix) + "_0.bin.x")  // not ".bin"
    };
    torin_test::WriteFile(crafted[0], "SECRET");
    torin_test::WriteFile(crafted[1], "SECRET");
    torin_test::WriteFile(crafted[2], "SECRET");
    for (const std::string& path : crafted) {
        Append(LogPath(DateName(".biz")), torin_test::SysErrorRecord(Record(9, path, 1, 6)));
    }
    ASSERT_EQ(Count(9), static_cast<int>(crafted.size()));
    for (size_t i = 0; i < crafted.size(); ++i) {
        EXPECT_EQ(FetchPacket(static_cast<int>(i), 9), "") << crafted[i];
    }
    EXPECT_EQ(FetchPacket(0, 100), "OWN");
}

// ---- writers never wait for a query ----

// A count that meets a writer inside its record waits for that record, not
// for the error log's lock: it answers while the writer still holds the
// lock. (Taking the lock instead, the query would open the file again there
// while every other writer queued behind it.)
TEST_F(TrustedQueries, ACountWaitsForTheRecordInProgressNotForTheLock) {
    Start();
    Write("aaaaaaaa");
    ASSERT_EQ(Count(), 1);  // the queries now keep a descriptor of the file
    torin_log::CBizLogFile* error_log =
        torin_log::LogServiceTestPeer::files(Service()).biz_file.load();

    // The writers' lock is held throughout: a query that took it would
    // answer only after the release.
    error_log->group_lock.Acquire();
    error_log->BeginRecord();  // as a writer does before its write calls
    std::atomic<bool> started{false};
    std::atomic<int> counted{-2};
    std::thread query([&] {
        started = true;
        counted = Count();
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    error_log->EndRecord();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (counted == -2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int answered_under_lock = counted;
    error_log->group_lock.Release();
    query.join();
    EXPECT_EQ(answered_under_lock, 1);
    EXPECT_EQ(counted, 1);
}

}  // namespace
