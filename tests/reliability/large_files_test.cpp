// Log files past 2 GiB and 4 GiB, made cheaply as sparse files: records are
// still appended whole, rollover still sees a full file, error records past
// 2 GiB of the error log are still counted and fetched, and a packet whose
// place the record cannot state (past 2 GiB of the packet file) is never
// answered with the bytes of another record's packet.
#ifndef _WIN32  // sparse files are made with POSIX calls
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::FoundRecord;
using torin_test::RecordKind;

constexpr int64_t kTwoGiB = int64_t{1} << 31;
constexpr int64_t kFourGiB = int64_t{1} << 32;

std::string TodaysPath(const torin_test::ScratchDirectory& scratch, const std::string& extension) {
    return scratch.LogPath(std::string("2017-01-12-") + torin_test::kReliabilityApp + extension);
}

// Makes `path` a file of `size` bytes without writing them (a hole), ending
// in a line feed when `line_feed_at_end` so that a record may follow it.
void GrowSparse(const std::string& path, int64_t size, bool line_feed_at_end) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, size), 0);
    if (line_feed_at_end) {
        ASSERT_EQ(pwrite(fd, "\n", 1, size - 1), 1);
    }
    close(fd);
}

int64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// The last `count` bytes of `path`.
std::string Tail(const std::string& path, int64_t count) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return "";
    std::string bytes(static_cast<size_t>(count), '\0');
    ssize_t got = pread(fd, bytes.data(), bytes.size(), SizeOf(path) - count);
    close(fd);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

class ReliabilityLargeFiles : public torin_test::ServiceTest {
  protected:
    void Start(const std::string& args = "") {
        log_ = torin_test::StartReliabilityService(args);
        ASSERT_NE(log_, nullptr);
    }
    // The file object of `kind` continues the file as it is now on disk, as
    // after a restart.
    void Reopen(int kind) {
        torin_log::CLogFile* file = torin_log::LogServiceTestPeer::files(log_).FileOfKind(kind);
        std::string path = file->GetPath();
        file->Close();
        ASSERT_NE(file->Open(path.c_str()), nullptr);
    }
    int CountSysErrors() {
        torin_test::Answer answer =
            torin_test::Manage(MemoryManagementRequest{{"function_id", 3}, {"fun", 7}});
        const auto* count = answer.response.Find(0, "count");
        return count != nullptr ? count->number : -1;
    }
    // The error text and packet of the match `index`, "-" when no row.
    std::pair<std::string, std::string> Fetch(int index) {
        torin_test::Answer answer = torin_test::Manage(
            MemoryManagementRequest{{"function_id", 5}, {"fun", 7}, {"index", index}});
        if (answer.response.Rows().empty()) return {"-", "-"};
        return {answer.response.Find(0, "BizErrinfo")->text,
                answer.response.Find(0, "ReqPack")->text};
    }

    torin_log::CLog* log_ = nullptr;
};

// The packet file's positions below 2 GiB are recorded and fetched, also
// for a packet that crosses the 2 GiB mark. Past it the record's signed
// 32-bit Packet Location cannot hold the place (past 4 GiB it would wrap to
// the place of an early packet): such a record shows Packet Location 0, no
// packet, and its fetch gives no bytes.
TEST_F(ReliabilityLargeFiles, PacketsPastTwoGiBAreNeverFetchedFromAnotherPlace) {
    Start();
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:0"), 1);
    const std::string bin = TodaysPath(scratch_, ".bin");
    const int64_t below = kTwoGiB - 1 - 10;
    GrowSparse(bin, below, false);
    Reopen(torin_log::kKindBin);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:1"), 1);
    const int64_t past_two = SizeOf(bin);
    ASSERT_GT(past_two, kTwoGiB);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:2"), 1);
    GrowSparse(bin, kFourGiB + 3, false);
    Reopen(torin_log::kKindBin);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:3"), 1);

    std::vector<FoundRecord> records =
        torin_test::FindRecords(torin_test::ReadFile(TodaysPath(scratch_, ".biz")));
    ASSERT_EQ(records.size(), 4u);
    const std::vector<long> locations = {1, static_cast<long>(below) + 1, 0, 0};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(records[i].whole) << records[i].text;
        EXPECT_EQ(records[i].packet_location, locations[i]) << records[i].id;
    }
    // Packets that no record can point at are not written.
    EXPECT_EQ(SizeOf(bin), kFourGiB + 3);

    ASSERT_EQ(CountSysErrors(), 4);
    EXPECT_EQ(Fetch(0).second, torin_test::PacketOf("0:0"));
    EXPECT_EQ(Fetch(1).second, torin_test::PacketOf("0:1"));
    EXPECT_EQ(Fetch(2), std::make_pair(std::string("sys 0:2\n"), std::string()));
    EXPECT_EQ(Fetch(3), std::make_pair(std::string("sys 0:3\n"), std::string()));
}

// The main log past 4 GiB: records land whole at its end, and a size limit
// still sees the file as full (the size is not taken modulo 4 GiB).
TEST_F(ReliabilityLargeFiles, MainLogPastFourGiBTakesWholeRecords) {
    const std::string log_path = TodaysPath(scratch_, ".log");
    ASSERT_EQ(mkdir((scratch_.path() + "/log").c_str(), 0755), 0);
    GrowSparse(log_path, kFourGiB - 10, true);
    Start();
    std::string expected;
    for (const char* id : {"0:0", "0:1", "0:2"}) {
        ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kEvent, id), 1);
        expected += torin_test::ExpectedRecord(RecordKind::kEvent, id);
    }
    EXPECT_EQ(SizeOf(log_path), kFourGiB - 10 + static_cast<int64_t>(expected.size()));
    EXPECT_EQ(Tail(log_path, static_cast<int64_t>(expected.size())), expected);
    torin_test::Answer info = torin_test::Manage(MemoryManagementRequest{{"function_id", 2}});
    EXPECT_EQ(info.response.Find(0, "count_before_start_crushed")->number, 3);
}

TEST_F(ReliabilityLargeFiles, APiecePastFourGiBIsFullAndRollsOver) {
    const std::string log_dir = scratch_.path() + "/log";
    ASSERT_EQ(mkdir(log_dir.c_str(), 0755), 0);
    const std::string piece0 = log_dir + "/App-Svr-1-7_0.log";
    GrowSparse(piece0, kFourGiB + 10, true);
    // Pieces of 4095 megabytes, two of them.
    Start("max_file_size=\"4095\" total_file_size=\"8190\"");
    ASSERT_EQ(torin_log::LogServiceTestPeer::settings(log_).piece_count.load(), 2u);
    // The resumed piece takes one record (a closed file is never full),
    // then the next record goes to a new piece.
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kEvent, "0:0"), 1);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kEvent, "0:1"), 1);
    const std::string first = torin_test::ExpectedRecord(RecordKind::kEvent, "0:0");
    EXPECT_EQ(Tail(piece0, static_cast<int64_t>(first.size())), first);
    EXPECT_EQ(torin_test::ReadFile(log_dir + "/App-Svr-1-7_1.log"),
              torin_test::ExpectedRecord(RecordKind::kEvent, "0:1"));
}

// The error log past 2 GiB: the walk reaches records there, and their
// offsets still fit the offset list, so they are fetched with their packets.
// Past 4 GiB the offsets no longer fit: the walk ends there and such records
// are not counted (never miscounted as another record).
TEST_F(ReliabilityLargeFiles, ErrorRecordsPastTwoGiBAreCountedAndFetched) {
    Start();
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:0"), 1);
    const std::string biz = TodaysPath(scratch_, ".biz");
    GrowSparse(biz, kTwoGiB + 100, true);
    Reopen(torin_log::kKindBiz);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:1"), 1);

    ASSERT_EQ(CountSysErrors(), 2);
    EXPECT_EQ(Fetch(1), std::make_pair(std::string("sys 0:1\n"), torin_test::PacketOf("0:1")));

    GrowSparse(biz, kFourGiB + 100, true);
    Reopen(torin_log::kKindBiz);
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:2"), 1);
    const std::string last = torin_test::ExpectedRecord(
        RecordKind::kSysError, "0:2", TodaysPath(scratch_, ".bin"),
        static_cast<long>(torin_test::ReadFile(TodaysPath(scratch_, ".bin")).size() -
                          torin_test::PacketOf("0:2").size() + 1));
    EXPECT_EQ(Tail(biz, static_cast<int64_t>(last.size())), last);
    EXPECT_EQ(CountSysErrors(), 2);
    EXPECT_EQ(Fetch(1).first, "sys 0:1\n");
    EXPECT_EQ(Fetch(2).first, "-");
}

}  // namespace

#endif
