// Disk faults: a log file that refuses every byte (a link to /dev/full), a
// disk that fills up in the middle of a record (a lowered file-size limit), a
// regular file where the log directory should be, and a packet file or the
// whole directory removed between records. The writers answer with their
// result codes, nothing crashes, the other files keep working, and no query
// answers with bytes that belong to another record.
#ifndef _WIN32  // /dev/full, symbolic links and file-size limits are POSIX's
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/event_log_capture.h"
#include "support/file_size_limit.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::RecordKind;

std::string TodaysName(const std::string& extension) {
    return std::string("2017-01-12-") + torin_test::kReliabilityApp + extension;
}

using torin_test::FileSizeLimit;

class ReliabilityDiskFaults : public torin_test::ServiceTest {
  protected:
    void SetUp() override {
        log_ = torin_test::StartReliabilityService();
        ASSERT_NE(log_, nullptr);
    }

    std::string PathOf(const std::string& extension) const {
        return scratch_.LogPath(TodaysName(extension));
    }
    void MakeLogDirectory() const { ASSERT_EQ(mkdir((scratch_.path() + "/log").c_str(), 0755), 0); }

    // The results of writing one record of every kind for `id`.
    std::vector<int> WriteAllKinds(const std::string& id) {
        std::vector<int> results;
        for (RecordKind kind : torin_test::kAllRecordKinds) results.push_back(torin_test::WriteRecord(log_, kind, id));
        return results;
    }

    // GetLogByIndex over all system error records: the row's error text and
    // packet, or nothing when there is no row.
    struct Fetched {
        bool row = false;
        std::string err_info;
        std::string packet;
    };
    Fetched FetchSysError(int index) {
        MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", index}};
        torin_test::Answer answer = torin_test::Manage(request);
        Fetched fetched;
        if (answer.response.Rows().empty()) return fetched;
        fetched.row = true;
        fetched.err_info = answer.response.Find(0, "BizErrinfo")->text;
        fetched.packet = answer.response.Find(0, "ReqPack")->text;
        return fetched;
    }
    int CountSysErrors() {
        MemoryManagementRequest request{{"function_id", 3}, {"fun", 7}};
        torin_test::Answer answer = torin_test::Manage(request);
        const auto* count = answer.response.Find(0, "count");
        return count != nullptr ? count->number : -1;
    }

    torin_log::CLog* log_ = nullptr;
};

// ---- a file that refuses every byte ----

struct FullFileCase {
    const char* extension;
    // Results of the five kinds: event, text event, system error, business
    // error, business exception.
    int results[torin_test::kRecordKindCount];
};

class FullFile : public ReliabilityDiskFaults,
                 public ::testing::WithParamInterface<FullFileCase> {};

TEST_P(FullFile, OnlyItsOwnRecordsFailAndTheOtherFilesKeepWorking) {
    const FullFileCase& full = GetParam();
    MakeLogDirectory();
    ASSERT_EQ(symlink("/dev/full", PathOf(full.extension).c_str()), 0);

    for (const char* id : {"0:0", "0:1", "0:2"}) {
        SCOPED_TRACE(id);
        std::vector<int> results = WriteAllKinds(id);
        EXPECT_EQ(results, std::vector<int>(full.results, full.results + 5));
    }

    // Every record that was reported written is whole in its file.
    for (const char* extension : {".log", ".biz", ".bizx"}) {
        if (std::string(extension) == full.extension) continue;
        SCOPED_TRACE(extension);
        torin_test::RecordCensus census;
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(PathOf(extension))),
                                &census);
        EXPECT_TRUE(census.broken.empty());
        EXPECT_EQ(census.records, extension == std::string(".bizx") ? 3u : 6u);
    }

    // The queries read what is there, and a packet that never reached the
    // packet file is not made up from other bytes.
    const bool error_log_full = std::string(full.extension) == ".biz";
    EXPECT_EQ(CountSysErrors(), error_log_full ? 0 : 3);
    if (!error_log_full) {
        Fetched fetched = FetchSysError(1);
        ASSERT_TRUE(fetched.row);
        EXPECT_EQ(fetched.err_info, "sys 0:1\n");
        const bool packets_lost = std::string(full.extension) == ".bin";
        EXPECT_EQ(fetched.packet, packets_lost ? "" : torin_test::PacketOf("0:1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Reliability, FullFile,
                         ::testing::Values(FullFileCase{".log", {3001, 3001, 1, 1, 1}},
                                           FullFileCase{".biz", {1, 1, 0, 0, 1}},
                                           FullFileCase{".bin", {1, 1, 1, 1, 1}},
                                           FullFileCase{".bizx", {1, 1, 1, 1, 0}}),
                         [](const ::testing::TestParamInfo<FullFileCase>& info) {
                             return std::string(info.param.extension + 1);
                         });

// ---- a disk that fills up in the middle of a record ----

// The packet file fills up in the middle of a packet; the next packet then
// lies right after the bytes that got out. The record of the cut packet
// must not point at its place, where a fetch would find the next packet.
TEST_F(ReliabilityDiskFaults, APacketCutShortIsNotFetchedFromTheNextPacketsBytes) {
    const std::string big(5000, 'P');
    ASSERT_EQ(log_->WriteSysErrorData(big.data(), 5000, 7, "Worker", 0, "sys 0:0", 0, "busy"), 1);
    {
        FileSizeLimit limit(5010);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:1"), 1);
    }
    EXPECT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:2"), 1);

    ASSERT_EQ(CountSysErrors(), 3);
    Fetched cut = FetchSysError(1);
    ASSERT_TRUE(cut.row);
    EXPECT_EQ(cut.err_info, "sys 0:1\n");
    EXPECT_EQ(cut.packet, "") << "the cut packet was answered with other bytes";
    Fetched next = FetchSysError(2);
    EXPECT_EQ(next.packet, torin_test::PacketOf("0:2"));
}

// The error log fills up in the middle of a record, which is then reported
// as not written. Once there is room again, the records written after it
// must still be found by the queries, not swallowed by the cut one.
TEST_F(ReliabilityDiskFaults, ARecordCutShortDoesNotHideTheRecordsAfterIt) {
    const std::string long_text = "sys 0:0" + std::string(15000, 'x');
    ASSERT_EQ(log_->WriteSysErrorData("p", 1, 7, "Worker", 0, long_text.c_str(), 0, "busy"), 1);
    struct stat info {};
    ASSERT_EQ(stat(PathOf(".biz").c_str(), &info), 0);
    {
        FileSizeLimit limit(static_cast<rlim_t>(info.st_size) + 100);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:1"), 0);
    }
    EXPECT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:2"), 1);
    EXPECT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:3"), 1);

    EXPECT_EQ(CountSysErrors(), 3);
    EXPECT_EQ(FetchSysError(1).err_info, "sys 0:2\n");
    EXPECT_EQ(FetchSysError(2).packet, torin_test::PacketOf("0:3"));
}

// ---- a regular file where the log directory should be ----

TEST_F(ReliabilityDiskFaults, ALogPathThatIsAFileFailsOnlyTheFilesNotYetOpen) {
    torin_test::EventLogCapture capture;
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kEvent, "0:0"), 1);
    const std::string directory = scratch_.path() + "/log";
    ASSERT_EQ(std::rename(directory.c_str(), (directory + ".old").c_str()), 0);
    torin_test::WriteFile(directory, "not a directory");

    // The open main log goes on; the files that must be opened fail (the
    // error records stop at the packet file), and each file object reports
    // its failure once.
    const std::vector<int> expected = {1, 1, 0, 0, 0};
    EXPECT_EQ(WriteAllKinds("0:1"), expected);
    EXPECT_EQ(WriteAllKinds("0:2"), expected);
    EXPECT_EQ(capture.entries().size(), 2u);  // the packet file and ".bizx"
    EXPECT_EQ(CountSysErrors(), 0);
    EXPECT_FALSE(FetchSysError(0).row);
    const std::string old_log = torin_test::ReadFile(directory + ".old/" + TodaysName(".log"));
    EXPECT_EQ(torin_test::FindRecords(old_log).size(), 5u);

    // A new day needs a new main log, which cannot be made either.
    torin_test::AdvanceClock(24 * 60 * 60);
    EXPECT_EQ(WriteAllKinds("0:3"), std::vector<int>(5, 0));

    // Once the file is gone, the next record of each kind opens its file
    // (the same day's name is tried again), the directory is made again and
    // every kind works.
    ASSERT_EQ(std::remove(directory.c_str()), 0);
    EXPECT_EQ(WriteAllKinds("0:4"), std::vector<int>(5, 1));
    EXPECT_EQ(CountSysErrors(), 1);
    EXPECT_EQ(FetchSysError(0).packet, torin_test::PacketOf("0:4"));
}

// ---- files removed between records ----

TEST_F(ReliabilityDiskFaults, APacketFileRemovedBetweenRecordsGivesNoOtherPacket) {
    EXPECT_EQ(WriteAllKinds("0:0"), std::vector<int>(5, 1));
    ASSERT_EQ(std::remove(PathOf(".bin").c_str()), 0);
    EXPECT_EQ(WriteAllKinds("0:1"), std::vector<int>(5, 1));

    // The writers go on into the open, removed packet file. A fetch reads
    // the file a record names, which is gone: the records are there, their
    // packets are not, and no record gets bytes of another.
    ASSERT_EQ(CountSysErrors(), 2);
    EXPECT_EQ(FetchSysError(0).packet, "");
    EXPECT_EQ(FetchSysError(1).packet, "");
    for (const char* extension : {".log", ".biz", ".bizx"}) {
        torin_test::RecordCensus census;
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(PathOf(extension))),
                                &census);
        EXPECT_TRUE(census.broken.empty()) << extension;
    }

    // The whole directory goes; the open files still take their records,
    // and the next day starts a new directory.
    std::filesystem::remove_all(scratch_.path() + "/log");
    EXPECT_EQ(WriteAllKinds("0:2"), std::vector<int>(5, 1));
    EXPECT_EQ(CountSysErrors(), 3);
    torin_test::AdvanceClock(24 * 60 * 60);
    EXPECT_EQ(WriteAllKinds("0:3"), std::vector<int>(5, 1));
    EXPECT_EQ(CountSysErrors(), 1);
    EXPECT_EQ(FetchSysError(0).packet, torin_test::PacketOf("0:3"));
    EXPECT_TRUE(torin_test::FileExists(scratch_.LogPath("2017-01-13-App-Svr-1-7.bizx")));
}

}  // namespace

#endif
