// The start-up scan in piece mode: old dated files go, numbered pieces
// resume at the newest one.
#include "files/retention.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/piece_number_collector.h"
#include "manager/log_manager.h"
#include "support/child_process.h"
#include "support/log_file_set_peer.h"
#include "support/log_files_fixture.h"
#include "support/log_service_peer.h"
#include "torin_os/os.h"

namespace {

using torin_log::CollectPieceFile;
using torin_log::ParsePieceNumber;
using torin_log::PieceNumberCollector;
using torin_log::ResumedPieceNumber;
using torin_test::LogFilesTest;

// Checks how a restart in piece mode clears old dated files and finds the piece to go on with.
// ParsePieceNumber reads a number, CollectPieceFile files it under its kind in a
// PieceNumberCollector, and ResumedPieceNumber picks the newest; these are tested alone first.
// ScanTest then runs ScanOldLogFiles on a real directory and reads the resulting sequence numbers.
// Numbers run from 0 to 2097151 and then start again at 0, so kNone, which is 2097152, cannot be a
// real piece.
constexpr uint32_t kNone = 0x200000;

struct ParseCase {
    const char* text;
    bool ok;
    uint32_t number;
};

// Digits must come first and be followed by the end or a dot, so "12a.log" and "1_2.log" are
// refused. Size is not checked: 4294967297 is 2^32 + 1 and comes out as 1.
TEST(ParsePieceNumber, DigitsUpToTheEndOrADot) {
    const ParseCase cases[] = {
        {"12", true, 12},     {"12.log", true, 12},       {"0", true, 0},
        {"007.x.y", true, 7}, {"2097151", true, 2097151}, {"4294967297", true, 1},  // unsigned wrap
        {"", false, 0},       {".log", false, 0},         {"12a.log", false, 0},
        {"a1", false, 0},     {"1_2.log", false, 0},      {"-1.log", false, 0},
        {" 1", false, 0},
    };
    for (const ParseCase& c : cases) {
        uint32_t number = 0;
        EXPECT_EQ(ParsePieceNumber(c.text, &number), c.ok) << c.text;
        // After a refusal the output is not compared, so callers must not rely on it.
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

// Groups are 0 for .log, 1 for .biz, 2 for .bin and 3 for .bizx.
struct CollectCase {
    const char* prefix;
    const char* name;
    int group;  // -1: ignored
    uint32_t number;
};

// The extension must match exactly, letter case included, and nothing may follow it. The prefix is
// compared loosely: "App" also accepts "Apple_3.log".
TEST(CollectPieceFile, RecognisesThisApplicationsPiecesOfFourKinds) {
    const CollectCase cases[] = {
        {"App-Svr-1-7", "App-Svr-1-7_12.log", 0, 12},
        {"App-Svr-1-7", "App-Svr-1-7_3.biz", 1, 3},
        {"App-Svr-1-7", "App-Svr-1-7_4.bin", 2, 4},
        {"App-Svr-1-7", "App-Svr-1-7_5.bizx", 3, 5},
        {"App", "Apple_3.log", 0, 3},  // only the beginning is compared
        {"App-Svr-1-7", "App-Svr-1-7_12a.log", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_.log", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_5.err", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_5.warning", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_5.LOG", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_5.log.gz", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7.log", -1, 0},
        {"App-Svr-1-7", "App-Svr-1-7_5", -1, 0},
        {"App-Svr-1-7", "Other_3.log", -1, 0},
        {"App-Svr-1-7", "2017-13-01-App-Svr-1-7_3.log", -1, 0},
    };
    for (const CollectCase& c : cases) {
        // A new collector for each name, so that a count of 1 can only come from that name.
        PieceNumberCollector collector(4);
        CollectPieceFile(c.name, c.prefix, &collector);
        // Looks at all the groups, so a number filed under a wrong kind is noticed too; with -1
        // the count must be 0 everywhere.
        for (int group = 0; group < PieceNumberCollector::kGroupCount; ++group) {
            EXPECT_EQ(collector.Count(group), group == c.group ? 1 : 0) << c.name << " " << group;
        }
        if (c.group >= 0) {
            EXPECT_EQ(collector.Numbers(c.group)[0], c.number) << c.name;
        }
    }
}

TEST(PieceNumberCollector, RingKeepsTheLastNumbersDelivered) {
    PieceNumberCollector collector(4);
    ASSERT_TRUE(collector.ok());
    EXPECT_EQ(collector.Count(1), 0);
    // Unused slots hold 0xFFFFFFFF, so the slots may be read only up to Count.
    EXPECT_EQ(collector.Numbers(1)[0], 0xFFFFFFFFu);
    // 11 to 14 fill slots 0 to 3, then 15 overwrites slot 0 and 16 slot 1. The ring ends as 15,
    // 16, 13, 14 and the count stays at 4.
    for (uint32_t number : {11u, 12u, 13u, 14u, 15u, 16u}) collector.Add(1, number);
    EXPECT_EQ(collector.Count(1), 4);
    std::vector<uint32_t> ring(collector.Numbers(1), collector.Numbers(1) + 4);
    EXPECT_EQ(ring, (std::vector<uint32_t>{15, 16, 13, 14}));
    EXPECT_EQ(collector.Count(0), 0);

    // Groups outside 0 to 3 are ignored by Add, count as empty and have no array.
    collector.Add(4, 1);
    collector.Add(-1, 1);
    EXPECT_EQ(collector.Count(4), 0);
    EXPECT_EQ(collector.Numbers(4), nullptr);
    EXPECT_EQ(collector.Count(-1), 0);

    // With no slots, Add must store nothing and the count stays 0.
    PieceNumberCollector empty(0);
    empty.Add(0, 1);
    EXPECT_EQ(empty.Count(0), 0);
}

struct ResumeCase {
    const char* name;
    std::vector<uint32_t> numbers;
    uint32_t piece_count;
    uint32_t expected;
};

// The highest number is not always the newest. With 2097150, 2097151, 0 and 1 the numbering has
// wrapped, so 1 is the newest; with 0 and 1 alone there was no wrap and the highest wins. No
// pieces at all gives 0, not kNone.
TEST(ResumedPieceNumber, NewestPieceAlsoAcrossTheWrap) {
    const ResumeCase cases[] = {
        {"Plain", {7, 8, 9, 10}, 4, 10},
        {"AnyOrder", {10, 7, 9, 8}, 4, 10},
        {"StraddlesTheWrap", {2097150, 2097151, 0, 1}, 4, 1},
        {"EndsJustBeforeTheWrap", {2097149, 2097150, 2097151}, 4, 2097151},
        {"LowNumbersOnly", {0, 1}, 4, 1},
        {"SinglePiece", {5}, 4, 5},
        {"NoPieces", {}, 4, 0},
    };
    for (const ResumeCase& c : cases) {
        std::vector<uint32_t> numbers = c.numbers;
        EXPECT_EQ(ResumedPieceNumber(numbers.data(), static_cast<int32_t>(numbers.size()),
                                     c.piece_count, kNone),
                  c.expected)
            << c.name;
    }
}

class ScanTest : public LogFilesTest {
  protected:
    // Four pieces make the window, the same size as in the collector tests above.
    ScanTest() { UsePieceMode(4, 1048576); }
    std::string LogDirectory() const { return scratch_.path() + "/log"; }
    void Create(const std::vector<std::string>& names) {
        torin_test::MakeDirectory(LogDirectory());  // may exist already
        for (const std::string& name : names) torin_test::WriteFile(LogPath(name), "x");
    }
};

// A dated file goes, whatever its extension, when a real date is followed by exactly this
// application's name. "App-Svr-1-70" differs after the common beginning, and month 13 is no date,
// so both files stay.
TEST_F(ScanTest, DeletesDatedFilesAndResumesEachKind) {
    std::vector<std::string> kept = {
        "2016-12-31-Other.log",
        "2016-12-31-App-Svr-1-70.log",  // another application, same beginning
        "App-Svr-1-7_7.log",
        "App-Svr-1-7_8.log",
        "App-Svr-1-7_9.log",
        "App-Svr-1-7_10.log",
        "App-Svr-1-7_2097150.biz",
        "App-Svr-1-7_2097151.biz",
        "App-Svr-1-7_0.biz",
        "App-Svr-1-7_1.biz",
        "App-Svr-1-7_2097149.bin",
        "App-Svr-1-7_2097150.bin",
        "App-Svr-1-7_2097151.bin",
        "App-Svr-1-7_12a.log",
        "App-Svr-1-7_5.err",
        "2017-13-01-App-Svr-1-7_3.log",
        "2017-01-12",
    };
    Create(kept);
    Create({"2016-12-31-App-Svr-1-7.log", "2016-12-31-App-Svr-1-7_23-59-59.err",
            "2017-01-12-App-Svr-1-7.txt", "1999-01-01-App-Svr-1-7.bizx"});
    // Directories are not files: neither deleted nor counted.
    ASSERT_TRUE(torin_test::MakeDirectory(LogPath("2016-12-31-App-Svr-1-7.bin")));
    // If this directory were counted, the .bizx sequence checked below would be 99 instead of 0.
    ASSERT_TRUE(torin_test::MakeDirectory(LogPath("App-Svr-1-7_99.bizx")));
    kept.push_back("2016-12-31-App-Svr-1-7.bin");
    kept.push_back("App-Svr-1-7_99.bizx");

    torin_log::LogServiceTestPeer::files(log_).ScanOldLogFiles();

    // The names were added by topic, while the comparison needs them in order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(LogNames(), kept);
    // Compared as numbers: as text, "9" would come after "10".
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[0],
        10u);
    // The .biz pieces 2097150, 2097151, 0 and 1 lie across the wrap, so 1 is the newest.
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[1], 1u);
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[2],
        2097151u);
    // The directory was scanned but holds no .bizx piece, so this kind starts at 0.
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[3], 0u);
    // The last two entries belong to none of the four piece groups and keep kNone;
    // "App-Svr-1-7_5.err" does not change that.
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[4],
        kNone);
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[5],
        kNone);
}

// Without a directory the sequences keep kNone, whereas a scanned directory with no pieces gives
// 0. Either way a first record may go to piece 0, as the name checked at the end shows.
TEST_F(ScanTest, MissingDirectoryChangesNothing) {
    torin_log::LogServiceTestPeer::files(log_).ScanOldLogFiles();
    for (uint32_t sequence :
         torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_)))
        EXPECT_EQ(sequence, kNone);
    ASSERT_TRUE(Record(0, "x"));
    EXPECT_EQ(NameOf(0), "App-Svr-1-7_0.log");
}

// Only the last `piece_count` pieces the listing delivers take part.
TEST_F(ScanTest, MorePiecesThanTheWindowUseTheLastOnesListed) {
    Create({"App-Svr-1-7_1.log", "App-Svr-1-7_2.log", "App-Svr-1-7_3.log", "App-Svr-1-7_4.log",
            "App-Svr-1-7_5.log", "App-Svr-1-7_6.log"});
    // The listing's order is the directory's: find out what it delivers.
    std::vector<uint32_t> listed;
    void* listing = TORIN2::OpenDir((LogDirectory() + "/*").c_str());
    ASSERT_NE(listing, nullptr);
    TORIN2::DirEntry entry;
    while (TORIN2::ReadDir(listing, &entry)) {
        // Set only when ParsePieceNumber succeeds, and read only then.
        uint32_t number;
        // The last underscore starts the number. Entries without one, such as "." and "..", are
        // skipped.
        const char* underscore = std::strrchr(entry.name, '_');
        if (underscore != nullptr && ParsePieceNumber(underscore + 1, &number)) {
            listed.push_back(number);
        }
    }
    TORIN2::CloseDir(listing);
    ASSERT_EQ(listed.size(), 6u);
    // The ring has four slots, so the first two numbers listed are overwritten. Listed as 6, 5, 1,
    // 2, 3, 4, the result would be 4 and not 6. The scan lists the unchanged directory again,
    // which is expected to give the same order.
    uint32_t expected = *std::max_element(listed.end() - 4, listed.end());

    torin_log::LogServiceTestPeer::files(log_).ScanOldLogFiles();
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[0],
        expected);
}

TEST_F(ScanTest, RestartResumesTheNewestPiece) {
    // Three pieces of 100 bytes, so each record in the child fills one piece.
    UsePieceMode(3, 100);
    // The first run happens in a child process, so this process's log object has written nothing
    // and can learn the piece number only from the scan.
    auto first_run = torin_test::RunInChild([this] {
        // Pieces 0 to 3 are filled in turn; the rollover to 3 deletes 0.
        for (int record = 0; record < 4; ++record) {
            // _Exit ends the child without running destructors or exit handlers; code 1 tells the
            // parent that a record failed.
            if (!Record(0, std::string(100, static_cast<char>('a' + record)))) std::_Exit(1);
        }
        std::_Exit(0);
    });
    ASSERT_TRUE(first_run.exited);
    ASSERT_EQ(first_run.exit_code, 0);
    EXPECT_EQ(LogNames(), (std::vector<std::string>{"App-Svr-1-7_1.log", "App-Svr-1-7_2.log",
                                                    "App-Svr-1-7_3.log"}));

    torin_log::LogServiceTestPeer::files(log_).ScanOldLogFiles();
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[0], 3u);
    // Piece 3 already holds its 100 bytes, yet the first record after the scan is appended to it
    // and does not open piece 4.
    ASSERT_TRUE(Record(0, "resumed\n"));
    EXPECT_EQ(NameOf(0), "App-Svr-1-7_3.log");
    EXPECT_EQ(ReadLog("App-Svr-1-7_3.log"), std::string(100, 'd') + "resumed\n");
}

}  // namespace
