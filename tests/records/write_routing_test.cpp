// Which files a main-log record reaches, what is counted, and the result
// codes, for every writer of the main log and the business exception log.
#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/event_log_capture.h"
#include "support/writer_fixture.h"

namespace {

using torin_test::WriterTest;

// The two business exception entries make the same call. They differ in the add_biz_ex_to_log
// setting, which sends the record to ".log" instead of ".bizx".
enum class Writer { kEvent, kUndefinedEvent, kEventText, kBizExceptionToLog, kBizException };

// The state the test sets up before the write. kNoLogFile and kLogUnavailable hit ".bizx" together
// with ".log", so they serve the business exception cases as well.
enum class Condition {
    kNormal,
    kNoLogFile,       // the main file object does not exist yet
    kLogUnavailable,  // ".log" cannot be opened
    kErrUnavailable,  // ".err" cannot be opened
    kLogFull,         // ".log" refuses bytes
    kErrFull,         // ".err" refuses bytes
    kWarningFull,     // ".warning" refuses bytes
    kBizxFull,        // ".bizx" refuses bytes
    kHeadTooLong,     // the definition's texts overflow the event buffer
};

// One row of the table. The rows are initialized by position, so the order of the fields matters,
// above all for the neighbouring integers level and default_level. A row may leave out run_phase,
// which is then 0.
struct RouteCase {
    const char* name;
    Writer writer;
    int level;
    int default_level;
    bool seperate_err_info;
    Condition condition;
    int expected_result;
    // Files that hold the record, byte for byte the same; the others stay
    // empty or absent.
    std::vector<std::string> written_to;
    bool counted;
    int run_phase = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RouteCase. Failure messages then show the name of the case instead of its raw bytes.
void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

// Every file checked for stray records. No row expects anything in ".biz" or ".bin"; they are
// listed to show that these writers leave them alone.
const std::vector<std::string> kFiles = {".log", ".err", ".warning", ".bizx", ".biz", ".bin"};

class WriteRouting : public WriterTest, public ::testing::WithParamInterface<RouteCase> {
  protected:
    void MakeUnopenable(const std::string& extension) {
        // A directory in the place of the file cannot be opened for writing.
        ASSERT_TRUE(torin_test::MakeDirectory(PathOf(extension)));
    }
#ifdef __linux__
    void MakeFull(const std::string& extension) {
        ASSERT_EQ(symlink("/dev/full", PathOf(extension).c_str()), 0);
    }
#else
    void MakeFull(const std::string&) {
        // The skip leaves this helper but not the test that called it, which is why the test asks
        // IsSkipped() before it writes.
        GTEST_SKIP() << "a full disk is a link to /dev/full";
    }
#endif
    int Write(const RouteCase& c) {
        switch (c.writer) {
            case Writer::kEvent:
                return log_->WriteEvent("Init", 1001, "D:", 98);
            case Writer::kUndefinedEvent:
                // ID 77 has no definition; the test defines 1001 alone. The level of the case
                // therefore has no bearing on this writer.
                return log_->WriteEvent("Init", 77);
            case Writer::kEventText: {
                // In this call both values travel as text, even the 98 that belongs to %d in the
                // definition. The unused ones of the ten argument places are null.
                auto* volume = new LogTextArg{strdup("D:")};
                auto* percent = new LogTextArg{strdup("98")};
                return log_->WriteEventText("Init", 1001, volume, percent, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }
            case Writer::kBizExceptionToLog:
                log_->settings.add_biz_ex_to_log.store(true);
                [[fallthrough]];
            case Writer::kBizException:
                return log_->WriteBizException(c.level, "Pay::Commit", 12, "refused", 104,
                                               "reset by peer", 300);
        }
        // Satisfies the compiler after a switch that covers every writer. No row expects -1, so
        // getting here would fail the test.
        return -1;
    }
    torin_test::EventLogCapture event_log_;
};

TEST_P(WriteRouting, FilesCountersAndResult) {
    const RouteCase& c = GetParam();
    // The directory must exist first, because the conditions below place links and directories in
    // it.
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    // Lives until the end of the test, so the pointer given to Define stays valid during the
    // write.
    const std::string long_text(9000, 'd');
    Define(1001, c.level, "volume %s at %d%%",
           c.condition == Condition::kHeadTooLong ? long_text.c_str() : "Disk full");
    log_->settings.default_level.store(c.default_level);
    log_->settings.seperate_err_info.store(c.seperate_err_info);
    log_->counters.run_phase.store(c.run_phase);
    switch (c.condition) {
        case Condition::kNormal:
        case Condition::kHeadTooLong:
            break;
        case Condition::kNoLogFile:
            // The exchange takes the pointer out of the service before the object is deleted, so
            // no dangling pointer is left for the writer to find.
            delete log_->files.log_file.exchange(nullptr);
            delete log_->files.bizx_file.exchange(nullptr);
            break;
        case Condition::kLogUnavailable:
            log_->files.first_open_pending.store(false);  // else the process would end
            MakeUnopenable(".log");
            MakeUnopenable(".bizx");
            break;
        case Condition::kErrUnavailable:
            MakeUnopenable(".err");
            break;
        case Condition::kLogFull:
            MakeFull(".log");
            break;
        case Condition::kErrFull:
            MakeFull(".err");
            break;
        case Condition::kWarningFull:
            MakeFull(".warning");
            break;
        case Condition::kBizxFull:
            MakeFull(".bizx");
            break;
    }
    // Also needed because a return from MakeFull ends that helper alone; without this the test
    // would go on and write without the full disk.
    if (IsSkipped()) return;

    EXPECT_EQ(Write(c), c.expected_result);

    std::string record;
    for (const std::string& file : c.written_to) {
        std::string content = Read(file);
        EXPECT_FALSE(content.empty()) << file;
        // The first file with content becomes the reference, and the later ones must match it byte
        // for byte. With an empty list the record stays empty and the format checks below are
        // passed over.
        if (record.empty()) record = content;
        EXPECT_EQ(content, record) << file;
    }
    for (const std::string& file : kFiles) {
        bool expected = false;
        for (const std::string& written : c.written_to) expected |= written == file;
        std::error_code failure;
        // symlink_status does not follow links, so a link to /dev/full is not taken for a regular
        // file, and neither is a directory. An absent file sets the error code instead of
        // throwing. That leaves real files, which may exist but must be empty.
        if (!expected && std::filesystem::is_regular_file(
                             std::filesystem::symlink_status(PathOf(file), failure))) {
            EXPECT_EQ(std::filesystem::file_size(PathOf(file), failure), 0u) << file;
        }
    }
    if (!record.empty()) {
        // The stamp line is 22 bytes long including its line feed.
        EXPECT_EQ(record.substr(0, 22), "[2017-01-12 09:05:07]\n");
        EXPECT_EQ(record.back(), '\n');
    }
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 7; ++column) {
            // Rows are the run phase, columns the level. Levels outside 0 to 6 share column 6, so
            // -1 is counted there. All 14 counters are compared, so an event counted twice or in a
            // wrong place fails too.
            const int level_column = c.level >= 0 && c.level <= 6 ? c.level : 6;
            int expected = c.counted && row == c.run_phase && column == level_column ? 1 : 0;
            EXPECT_EQ(log_->counters.event_counts[row][column].load(), expected)
                << row << "," << column;
        }
    }
}

// A level below the threshold is dropped with result 1 and not counted. The comparison is signed:
// level 0 passes -5, which as an unsigned number would be far above it. Results: 3003 for a
// missing file object, 0 when the record's own file cannot be opened, 3007 for an overlong head,
// which is counted although nothing is written, and 3001 when a file reached through ".log"
// routing takes too few bytes, even if the other copy is whole. An ".err" that cannot be opened
// still gives 1. A full ".bizx" gives 0, not 3001.
const RouteCase kCases[] = {
    {"EventBelowThresholdIsDroppedUncounted",
     Writer::kEvent,
     0,
     1,
     true,
     Condition::kNormal,
     1,
     {},
     false},
    {"EventAtThresholdIsWrittenAndCounted",
     Writer::kEvent,
     1,
     1,
     true,
     Condition::kNormal,
     1,
     {".log"},
     true},
    {"CountedInTheSecondRowAfterStart",
     Writer::kEvent,
     1,
     1,
     false,
     Condition::kNormal,
     1,
     {".log"},
     true,
     1},
    {"SignedThresholdPassesNegativeLevel",
     Writer::kEvent,
     0,
     -5,
     false,
     Condition::kNormal,
     1,
     {".log"},
     true},
    {"NegativeLevelCountedAsUnknown",
     Writer::kEvent,
     -1,
     -5,
     true,
     Condition::kNormal,
     1,
     {".log"},
     true},
    {"UndefinedEventIgnoresThresholdAndIsNotCounted",
     Writer::kUndefinedEvent,
     0,
     6,
     true,
     Condition::kNormal,
     1,
     {".log"},
     false},
    {"ErrorEventCopiedToErr",
     Writer::kEvent,
     3,
     1,
     true,
     Condition::kNormal,
     1,
     {".log", ".err"},
     true},
    {"ErrorEventWithoutOptionOnlyInLog",
     Writer::kEvent,
     3,
     1,
     false,
     Condition::kNormal,
     1,
     {".log"},
     true},
    {"WarningEventCopiedToWarning",
     Writer::kEvent,
     2,
     1,
     true,
     Condition::kNormal,
     1,
     {".log", ".warning"},
     true},
    {"CrushedEventOnlyInLog", Writer::kEvent, 4, 1, true, Condition::kNormal, 1, {".log"}, true},
    {"ErrUnavailableStillOne",
     Writer::kEvent,
     3,
     1,
     true,
     Condition::kErrUnavailable,
     1,
     {".log"},
     true},
    {"NoLogFileObject", Writer::kEvent, 3, 1, true, Condition::kNoLogFile, 3003, {}, false},
    {"NoLogFileObjectForUndefined",
     Writer::kUndefinedEvent,
     3,
     1,
     true,
     Condition::kNoLogFile,
     3003,
     {},
     false},
    {"LogCannotBeMadeReady", Writer::kEvent, 3, 1, true, Condition::kLogUnavailable, 0, {}, false},
    {"HeadTooLongCountedNotWritten",
     Writer::kEvent,
     3,
     1,
     true,
     Condition::kHeadTooLong,
     3007,
     {},
     true},
    {"FullLogIsShortAndCopyStillMade",
     Writer::kEvent,
     3,
     1,
     true,
     Condition::kLogFull,
     3001,
     {".err"},
     true},
    {"FullErrIsShort", Writer::kEvent, 3, 1, true, Condition::kErrFull, 3001, {".log"}, true},
    {"FullLogForUndefinedIsShort",
     Writer::kUndefinedEvent,
     3,
     1,
     true,
     Condition::kLogFull,
     3001,
     {},
     false},
    {"TextEventWarningCopy",
     Writer::kEventText,
     2,
     1,
     true,
     Condition::kNormal,
     1,
     {".log", ".warning"},
     true},
    {"TextEventFullWarningIsShort",
     Writer::kEventText,
     2,
     1,
     true,
     Condition::kWarningFull,
     3001,
     {".log"},
     true},
    {"TextEventBelowThreshold", Writer::kEventText, 0, 1, true, Condition::kNormal, 1, {}, false},
    {"TextEventNoLogFileObject",
     Writer::kEventText,
     1,
     1,
     true,
     Condition::kNoLogFile,
     3003,
     {},
     false},
    {"BizExceptionToLogCopiedNotCounted",
     Writer::kBizExceptionToLog,
     3,
     1,
     true,
     Condition::kNormal,
     1,
     {".log", ".err"},
     false},
    {"BizExceptionToLogWarning",
     Writer::kBizExceptionToLog,
     2,
     1,
     true,
     Condition::kNormal,
     1,
     {".log", ".warning"},
     false},
    {"BizExceptionToLogFullIsShort",
     Writer::kBizExceptionToLog,
     2,
     1,
     true,
     Condition::kLogFull,
     3001,
     {".warning"},
     false},
    {"BizExceptionToLogNoFileObject",
     Writer::kBizExceptionToLog,
     3,
     1,
     true,
     Condition::kNoLogFile,
     3003,
     {},
     false},
    {"BizExceptionToLogUnavailable",
     Writer::kBizExceptionToLog,
     3,
     1,
     true,
     Condition::kLogUnavailable,
     0,
     {},
     false},
    {"BizExceptionOwnFileOnlyEvenWithCopies",
     Writer::kBizException,
     3,
     1,
     true,
     Condition::kNormal,
     1,
     {".bizx"},
     false},
    {"BizExceptionNoFileObject",
     Writer::kBizException,
     3,
     1,
     true,
     Condition::kNoLogFile,
     3003,
     {},
     false},
    {"BizExceptionFullIsNothingWritten",
     Writer::kBizException,
     3,
     1,
     true,
     Condition::kBizxFull,
     0,
     {},
     false},
    {"BizExceptionUnavailable",
     Writer::kBizException,
     3,
     1,
     true,
     Condition::kLogUnavailable,
     0,
     {},
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, WriteRouting, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             // The name becomes part of the test name, so names in the table must
                             // be unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// The business exception threshold is its own, and signed.
TEST_F(WriterTest, BizExceptionThreshold) {
    log_->settings.bizlog_level.store(1);
    // Level 0 is below 1, so the exception is dropped. That counts as success, and the file is not
    // even created.
    EXPECT_EQ(log_->WriteBizException(0, "L", 1, "e", 2, "s", 3), 1);
    EXPECT_FALSE(Exists(".bizx"));
    log_->settings.bizlog_level.store(-3);
    // Level -2 is above -3 and is written. It has no name, so the record shows Unknown.
    EXPECT_EQ(log_->WriteBizException(-2, "L", 1, "e", 2, "s", 3), 1);
    EXPECT_NE(Read(".bizx").find("            level           = Unknown\n"), std::string::npos);
}

}  // namespace
