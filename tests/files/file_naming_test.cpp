// File names, the log directory, new days and rollover.
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/event_log_capture.h"
#include "support/log_file_peer.h"
#include "support/log_file_set_peer.h"
#include "support/log_files_fixture.h"
#include "support/log_service_peer.h"

namespace {

using torin_log::platform::kLogDirectory;
using torin_test::AdvanceClock;
using torin_test::FileExists;
using torin_test::LocalTime;
using torin_test::LogFilesTest;
using torin_test::SetClock;
using torin_test::WorkingDirectory;

// kDate needs no set-up in the test body, since it is the fixture's default; the other two change
// the settings before the first file is opened.
enum class Mode { kDate, kDatePieces, kPieces };

// The names are indexed by file kind without a bounds check, so each case must list one name for
// every kind below kFileKindCount.
struct NamingCase {
    const char* name;
    Mode mode;
    std::vector<std::string> names;  // kinds 0 to 5
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of a dump of the struct's bytes.
void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds GetParam() to a fixture that is not parameterised itself, so the same
// LogFilesTest helpers serve the plain and the table tests.
class NamingTableTest : public LogFilesTest, public ::testing::WithParamInterface<NamingCase> {};

// 12 January 2017 at 09:05:07, piece number 3.
TEST_P(NamingTableTest, FirstRecordOfEachKindOpensTheNamedFile) {
    const NamingCase& c = GetParam();
    if (c.mode == Mode::kDatePieces) UseDatePieces(1048576);
    if (c.mode == Mode::kPieces) {
        UsePieceMode(10, 1048576);
        // Each kind has its own sequence number. All are set to 3 before anything is opened,
        // because the name takes the number at that moment; left alone, the names would end in _0.
        for (uint32_t& sequence :
             torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_)))
            sequence = 3;
    }
    // The directory must be missing here, so that the files found below show that PrepareFile also
    // creates the directory on the way.
    ASSERT_FALSE(FileExists(scratch_.path() + "/log"));
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // No record is written in this test: preparing the file is enough to make it exist on
        // disk.
        ASSERT_TRUE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(kind));
        EXPECT_EQ(NameOf(kind), c.names[kind]);
        // NameOf gives the composed name without a directory, while the open path is absolute:
        // working directory, log directory, then name.
        EXPECT_EQ(OpenPathOf(kind), WorkingDirectory() + kLogDirectory + c.names[kind]);
        EXPECT_TRUE(FileExists(LogPath(c.names[kind])));
    }
    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).first_open_pending.load());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NamingTableTest,
    ::testing::Values(
        NamingCase{"Date",
                   Mode::kDate,
                   {"2017-01-12-App-Svr-1-7.log", "2017-01-12-App-Svr-1-7.biz",
                    "2017-01-12-App-Svr-1-7.bin", "2017-01-12-App-Svr-1-7.bizx",
                    "2017-01-12-App-Svr-1-7.err", "2017-01-12-App-Svr-1-7.warning"}},
        NamingCase{"DatePieces",
                   Mode::kDatePieces,
                   {"2017-01-12-App-Svr-1-7_9-5-7.log", "2017-01-12-App-Svr-1-7_9-5-7.biz",
                    "2017-01-12-App-Svr-1-7_9-5-7.bin", "2017-01-12-App-Svr-1-7_9-5-7.bizx",
                    "2017-01-12-App-Svr-1-7_9-5-7.err", "2017-01-12-App-Svr-1-7_9-5-7.warning"}},
        NamingCase{"Pieces",
                   Mode::kPieces,
                   {"App-Svr-1-7_3.log", "App-Svr-1-7_3.biz", "App-Svr-1-7_3.bin",
                    "App-Svr-1-7_3.bizx", "App-Svr-1-7_3.err", "App-Svr-1-7_3.warning"}}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

// An hour later, at 10:05:07, the date is still the same, so the composed name is equal and
// ComposeFileName reports no change. The unchanged stream pointer shows that the second record
// went through the file already open rather than a reopened one.
TEST_F(LogFilesTest, NameIsNotRecomposedWhileNothingChanged) {
    ASSERT_TRUE(Record(0, "one\n"));
    FILE* stream = torin_log::LogServiceTestPeer::files(log_).log_file.load()->GetStream();
    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).ComposeFileName(0, false));
    AdvanceClock(3600);
    ASSERT_TRUE(Record(0, "two\n"));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).log_file.load()->GetStream(), stream);
    EXPECT_EQ(ReadLog("2017-01-12-App-Svr-1-7.log"), "one\ntwo\n");
}

// Here the sequence keeps its starting value, and opening the first piece must use it as it is:
// piece 0 is opened, not piece 1.
TEST_F(LogFilesTest, PieceModeWithoutAScanStartsAtPieceZero) {
    UsePieceMode(3, 1048576);
    ASSERT_TRUE(Record(1, "x"));
    EXPECT_EQ(NameOf(1), "App-Svr-1-7_0.biz");
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[1], 0u);
}

// The valid kinds are 0 to 5, so -1 and 6 are the nearest values outside on either side. Both
// entry points have to check the range, as either can be called directly.
TEST_F(LogFilesTest, KindsOutsideTheTableAreRefused) {
    for (int kind : {-1, 6, 100}) {
        EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(kind)) << kind;
        EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).ComposeFileName(kind, false))
            << kind;
    }
}

// A second_name equal to the first day's name means that both records are expected in one file.
struct NewDayCase {
    const char* name;
    time_t second_write;
    const char* second_name;  // the file of the second record
};

void PrintTo(const NewDayCase& c, std::ostream* out) {
    *out << c.name;
}

class NewDayTest : public LogFilesTest, public ::testing::WithParamInterface<NewDayCase> {};

// The first record is written on 12 January 2017.
TEST_P(NewDayTest, SecondRecordGoesToTheFileOfItsDate) {
    const NewDayCase& c = GetParam();
    ASSERT_TRUE(Record(0, "first\n"));
    SetClock(c.second_write);
    ASSERT_TRUE(Record(0, "second\n"));
    EXPECT_EQ(NameOf(0), c.second_name);
    // The name was compared with the case just above; this branch only picks the content check. On
    // a new date the old file must also be read, to show that the second record did not reach it.
    if (NameOf(0) == "2017-01-12-App-Svr-1-7.log") {
        EXPECT_EQ(ReadLog(c.second_name), "first\nsecond\n");
    } else {
        EXPECT_EQ(ReadLog("2017-01-12-App-Svr-1-7.log"), "first\n");
        EXPECT_EQ(ReadLog(c.second_name), "second\n");
    }
}

// The first two cases sit on either side of midnight, 23:59:59 and 00:00:00. In the last two the
// day of the month is 12 again, and in the last one the month is equal too, so a comparison of the
// day alone, or of day and month, would wrongly keep the old file.
INSTANTIATE_TEST_SUITE_P(
    Dates, NewDayTest,
    ::testing::Values(NewDayCase{"LaterTheSameDay", LocalTime(2017, 1, 12, 23, 59, 59),
                                 "2017-01-12-App-Svr-1-7.log"},
                      NewDayCase{"NextDay", LocalTime(2017, 1, 13, 0, 0, 0),
                                 "2017-01-13-App-Svr-1-7.log"},
                      // The same day of the next month, with nothing written in between.
                      NewDayCase{"SameDayNextMonth", LocalTime(2017, 2, 12, 9, 5, 7),
                                 "2017-02-12-App-Svr-1-7.log"},
                      NewDayCase{"SameDayNextYear", LocalTime(2018, 1, 12, 9, 5, 7),
                                 "2018-01-12-App-Svr-1-7.log"}),
    [](const ::testing::TestParamInfo<NewDayCase>& info) { return info.param.name; });

// The name and the open file are kept per kind. After the log kind has moved to the 13th, the
// business kind still has the 12th's file open, and it changes only when its own next record is
// written.
TEST_F(LogFilesTest, EachKindTurnsToTheNewDayAtItsOwnFirstWrite) {
    ASSERT_TRUE(Record(0, "log\n"));
    ASSERT_TRUE(Record(1, "biz\n"));
    SetClock(LocalTime(2017, 1, 13, 8, 0, 0));
    ASSERT_TRUE(Record(0, "log 13\n"));
    EXPECT_EQ(NameOf(0), "2017-01-13-App-Svr-1-7.log");
    EXPECT_EQ(NameOf(1), "2017-01-12-App-Svr-1-7.biz");
    EXPECT_EQ(OpenPathOf(1), WorkingDirectory() + kLogDirectory + "2017-01-12-App-Svr-1-7.biz");
    ASSERT_TRUE(Record(1, "biz 13\n"));
    EXPECT_EQ(NameOf(1), "2017-01-13-App-Svr-1-7.biz");
}

// In the POSIX zone text the sign counts westward, so "CST-8" lies east of UTC. The zone is set
// before LocalTime is called, because that conversion depends on it. A name made from the UTC date
// would say 2017-01-12 here.
TEST_F(LogFilesTest, DateNamesFollowTheTimeZone) {
    torin_test::SetTimeZone("CST-8");           // China: 8 hours east of UTC
    SetClock(LocalTime(2017, 1, 13, 1, 2, 3));  // 12 January 17:02:03 UTC
    ASSERT_TRUE(Record(0, "x"));
    EXPECT_EQ(NameOf(0), "2017-01-13-App-Svr-1-7.log");
}

// A restart is a new process with a fresh service: the child writes first.
struct RestartCase {
    const char* name;
    bool is_piece;
    // The complete, sorted listing of the log directory after both runs, so an extra file fails
    // the test too.
    std::vector<std::string> files;
};

void PrintTo(const RestartCase& c, std::ostream* out) {
    *out << c.name;
}

class RestartTest : public LogFilesTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, SecondRunOnTheSameDay) {
    const RestartCase& c = GetParam();
    if (c.is_piece) UseDatePieces(1048576);
    // The child's exit code carries the result of Record back: 0 for written, 1 for refused. What
    // the child opened stays in the child, so the parent's service has still opened nothing when
    // it writes its own first record.
    auto first_run =
        torin_test::RunInChild([this] { std::_Exit(Record(0, "first run\n") ? 0 : 1); });
    ASSERT_TRUE(first_run.exited);
    ASSERT_EQ(first_run.exit_code, 0);
    // Two seconds turn 9-5-7 into 9-5-9. Within the same second the date-piece name would be the
    // same for both runs.
    AdvanceClock(2);
    ASSERT_TRUE(Record(0, "second run\n"));
    EXPECT_EQ(LogNames(), c.files);
    if (c.files.size() == 1) {
        EXPECT_EQ(ReadLog(c.files[0]), "first run\nsecond run\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RestartTest,
    ::testing::Values(
        RestartCase{"DateContinuesTheDaysFile", false, {"2017-01-12-App-Svr-1-7.log"}},
        RestartCase{"DatePiecesBeginsANewFile",
                    true,
                    {"2017-01-12-App-Svr-1-7_9-5-7.log", "2017-01-12-App-Svr-1-7_9-5-9.log"}}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// The file is past its limit of 100 bytes and the time has moved on, yet without pieces the name
// depends on the date alone, so the limit starts no new file.
TEST_F(LogFilesTest, FullDateFileWithoutPiecesKeepsGrowing) {
    torin_log::LogServiceTestPeer::settings(log_).max_file_size.store(100);
    ASSERT_TRUE(Record(0, std::string(150, 'a')));
    AdvanceClock(5);
    ASSERT_TRUE(Record(0, "b"));
    EXPECT_EQ(LogNames(), std::vector<std::string>{"2017-01-12-App-Svr-1-7.log"});
    EXPECT_EQ(ReadLog("2017-01-12-App-Svr-1-7.log"), std::string(150, 'a') + "b");
}

// Fullness is judged by what the file holds before a write, not by what it would hold after it, so
// a record may carry a file past the limit.
TEST_F(LogFilesTest, FullDateFileWithPiecesRollsOverOncePerSecond) {
    UseDatePieces(100);
    ASSERT_TRUE(Record(0, std::string(99, 'a')));  // not full yet: 99 < 100
    ASSERT_TRUE(Record(0, "b"));                   // lands in the same file, now 100
    EXPECT_EQ(NameOf(0), "2017-01-12-App-Svr-1-7_9-5-7.log");
    // Full, but within the same second the name, and so the file, stays.
    ASSERT_TRUE(Record(0, "c"));
    EXPECT_EQ(ReadLog("2017-01-12-App-Svr-1-7_9-5-7.log"), std::string(99, 'a') + "bc");
    // The file now holds 101 bytes against a limit of 100, and the new second gives a different
    // name: a rollover needs both.
    AdvanceClock(1);
    ASSERT_TRUE(Record(0, "d"));
    EXPECT_EQ(NameOf(0), "2017-01-12-App-Svr-1-7_9-5-8.log");
    EXPECT_EQ(ReadLog("2017-01-12-App-Svr-1-7_9-5-8.log"), "d");
    EXPECT_EQ(LogNames().size(), 2u);
}

// piece_count is the number of pieces that remain, the newest included. The order of after does
// not matter, as the expected names are sorted before they are compared.
struct RolloverCase {
    const char* name;
    uint32_t piece_count;
    uint32_t resumed;               // the piece a start-up scan found
    std::vector<uint32_t> present;  // older pieces on disk before
    uint32_t next;                  // the piece after the rollover
    std::vector<uint32_t> after;    // pieces on disk after
};

void PrintTo(const RolloverCase& c, std::ostream* out) {
    *out << c.name;
}

class RolloverTest : public LogFilesTest, public ::testing::WithParamInterface<RolloverCase> {
  protected:
    static std::string Piece(uint32_t number) {
        return "App-Svr-1-7_" + std::to_string(number) + ".log";
    }
};

TEST_P(RolloverTest, NextPieceOpensAndTheOldestLeaves) {
    const RolloverCase& c = GetParam();
    UsePieceMode(c.piece_count, 100);
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    for (uint32_t piece : c.present) torin_test::WriteFile(LogPath(Piece(piece)), "old\n");
    // Exactly 100 bytes, equal to the limit given to UsePieceMode, which already counts as full.
    torin_test::WriteFile(LogPath(Piece(c.resumed)), std::string(100, 'f'));
    // Stands in for the start-up scan. It has to be set before the first record, which opens the
    // piece with this number.
    torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[0] =
        c.resumed;

    // A resumed piece that is already full takes one more record: a closed
    // file is never full.
    ASSERT_TRUE(Record(0, "one more\n"));
    EXPECT_EQ(ReadLog(Piece(c.resumed)), std::string(100, 'f') + "one more\n");
    // The piece is open now and holds 109 bytes, so this record causes the rollover.
    ASSERT_TRUE(Record(0, "next\n"));
    EXPECT_EQ(NameOf(0), Piece(c.next));
    EXPECT_EQ(
        torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log_))[0],
        c.next);
    EXPECT_EQ(ReadLog(Piece(c.next)), "next\n");
    std::vector<std::string> expected;
    for (uint32_t piece : c.after) expected.push_back(Piece(piece));
    // Names sort as text, not by number: in the Wrap case piece 0 comes before piece 2097150.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LogNames(), expected);
}

// Numbers run from 0 to 2097151 and then start again at 0. The piece that leaves lies piece_count
// behind the new one, counted around that ring: with three pieces, new piece 3 removes 0, new
// piece 0 removes 2097149, and new piece 2 removes 2097151. With one piece, new piece 6 removes 5,
// the one just filled.
INSTANTIATE_TEST_SUITE_P(
    Pieces, RolloverTest,
    ::testing::Values(RolloverCase{"ThreePieces", 3, 2, {0, 1}, 3, {1, 2, 3}},
                      RolloverCase{
                          "Wrap", 3, 2097151, {2097149, 2097150}, 0, {2097150, 2097151, 0}},
                      RolloverCase{"WrapDeletesBehindZero", 3, 1, {2097151, 0}, 2, {0, 1, 2}},
                      RolloverCase{"OnePieceDeletesTheFilledOne", 1, 5, {}, 6, {6}}),
    [](const ::testing::TestParamInfo<RolloverCase>& info) { return info.param.name; });

TEST_F(LogFilesTest, FailedOpenAfterTheFirstFileSkipsTheRecord) {
    torin_test::EventLogCapture capture;
    // One successful open comes first, because a failure to open the very first file ends the
    // process instead of skipping the record.
    ASSERT_TRUE(Record(0, "ok\n"));
    // A directory under the file's own name makes the open fail even for root, whom permission
    // bits would not stop.
    ASSERT_TRUE(torin_test::MakeDirectory(LogPath("2017-01-12-App-Svr-1-7.biz")));
    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(1));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).biz_file.load()->GetPath(), nullptr);
    // Each later record tries the same name again; the failure is reported
    // once, and the closed file takes nothing.
    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(1));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).biz_file.load()->Write("x", 1), 0);
    EXPECT_EQ(capture.entries().size(), 1u);
    // Both PrepareFile calls are counted although only the first was reported. The Write on the
    // closed file adds no attempt.
    EXPECT_EQ(torin_log::LogFileTestPeer::open_failures(
                  *torin_log::LogServiceTestPeer::files(log_).biz_file.load()),
              2u);
    // The next day's file opens again.
    SetClock(LocalTime(2017, 1, 13, 0, 0, 1));
    EXPECT_TRUE(Record(1, "biz\n"));
}

#ifdef __linux__  // Windows keeps a process's working directory from being removed
// Linux lets a process remove the directory it stands in, and after that asking for the working
// directory fails. The log path is built from that directory, so no file may be opened at all.
TEST_F(LogFilesTest, UnreadableWorkingDirectoryOpensNothingElsewhere) {
    ASSERT_TRUE(Record(0, "ok\n"));
    std::string gone = scratch_.path() + "/gone";
    ASSERT_TRUE(torin_test::MakeDirectory(gone));
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    // With an empty working directory the path would begin at the root, as /log/. The state before
    // the call is noted, so that a file already there is not taken for one made by this test.
    bool root_log_existed = FileExists("/log/2017-01-12-App-Svr-1-7.biz");
    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(1));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).biz_file.load()->GetPath(), nullptr);
    if (!root_log_existed) {
        EXPECT_FALSE(FileExists("/log/2017-01-12-App-Svr-1-7.biz"));
    }
    // The working directory belongs to the whole process, so it is set back to one that exists
    // before other code relies on it.
    ASSERT_EQ(::chdir(scratch_.path().c_str()), 0);
}
#endif

}  // namespace
