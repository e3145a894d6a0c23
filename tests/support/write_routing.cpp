/*
 * Plays one row of the routing table against the service that the fixture started. CheckRoute
 * defines the event, sets the thresholds and the run phase through the test peer, puts the files
 * into the row's state, and lets Write make a single call. It then checks the result, the files on
 * disk and the counters. The order matters, because Define starts the service again and the file
 * states must be in place before the first write.
 */
#include "support/write_routing.h"

#include "support/log_service_peer.h"

#ifdef __linux__
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>

namespace torin_test {

namespace {

// The extensions searched for a record that landed in a file the row does not name.
const std::vector<std::string> kFiles = {".log", ".err", ".warning", ".bizx", ".biz", ".bin"};

}  // namespace

// GoogleTest finds this by argument-dependent lookup and shows the name in failures instead of the
// struct's bytes.
void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest needs these names to be unique within a suite and made of letters, digits and
// underscores.
std::string RouteName(const ::testing::TestParamInfo<RouteCase>& info) {
    return info.param.name;
}

// A directory in the file's place makes opening it for writing fail. The path must still be free,
// since MakeDirectory returns false for an existing one.
void WriteRouting::MakeUnopenable(const std::string& extension) {
    ASSERT_TRUE(torin_test::MakeDirectory(PathOf(extension)));
}

#ifdef __linux__
// Opening /dev/full succeeds, but each write to it fails with ENOSPC, so this tests a failed write
// rather than a failed open.
void WriteRouting::MakeFull(const std::string& extension) {
    ASSERT_EQ(symlink("/dev/full", PathOf(extension).c_str()), 0);
}
#else
void WriteRouting::MakeFull(const std::string&) {
    GTEST_SKIP() << "a full disk is a link to /dev/full";
}
#endif

int WriteRouting::Write(const RouteCase& c) {
    switch (c.writer) {
        case Writer::kEvent:
            return log_->WriteEvent("Init", 1001, "D:", 98);
        case Writer::kUndefinedEvent:
            // CheckRoute defines only event 1001, so 77 is missing from the catalogue.
            return log_->WriteEvent("Init", 77);
        case Writer::kEventText: {
            auto* volume = new LogTextArg{strdup("D:")};
            auto* percent = new LogTextArg{strdup("98")};
            return log_->WriteEventText("Init", 1001, volume, percent, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        case Writer::kBizExceptionToLog:
            torin_log::LogServiceTestPeer::settings(log_).add_biz_ex_to_log.store(true);
            [[fallthrough]];
        case Writer::kBizException:
            return log_->WriteBizException(c.level, "Pay::Commit", 12, "refused", 104,
                                           "reset by peer", 300);
    }
    return -1;
}

void WriteRouting::CheckRoute(const RouteCase& c) {
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    const std::string long_text(9000, 'd');
    Define(1001, c.level, "volume %s at %d%%",
           c.condition == Condition::kHeadTooLong ? long_text.c_str() : "Disk full");
    torin_log::LogServiceTestPeer::settings(log_).default_level.store(c.default_level);
    torin_log::LogServiceTestPeer::settings(log_).bizlog_level.store(c.bizlog_level);
    torin_log::LogServiceTestPeer::settings(log_).seperate_err_info.store(c.seperate_err_info);
    torin_log::LogServiceTestPeer::counters(log_).run_phase.store(c.run_phase);
    switch (c.condition) {
        case Condition::kNormal:
        case Condition::kHeadTooLong:
            break;
        case Condition::kNoLogFile:
            // The pointer is swapped out before the delete, so the service is not left holding a
            // freed object.
            delete torin_log::LogServiceTestPeer::files(log_).log_file.exchange(nullptr);
            delete torin_log::LogServiceTestPeer::files(log_).bizx_file.exchange(nullptr);
            break;
        case Condition::kLogUnavailable:
            torin_log::LogServiceTestPeer::files(log_).first_open_pending.store(
                false);  // else the process would end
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
    // GTEST_SKIP in MakeFull returns only from MakeFull, so the skip has to be noticed here.
    if (IsSkipped()) return;

    EXPECT_EQ(Write(c), c.expected_result);

    std::string record;
    for (const std::string& file : c.written_to) {
        std::string content = Read(file);
        EXPECT_FALSE(content.empty()) << file;
        // The first file with content becomes the reference that the others must match.
        if (record.empty()) record = content;
        EXPECT_EQ(content, record) << file;
    }
    for (const std::string& file : kFiles) {
        bool expected = false;
        for (const std::string& written : c.written_to) expected |= written == file;
        std::error_code failure;
        // symlink_status does not follow links, so a link to /dev/full or a directory put there by
        // the row is passed over, as is an absent file.
        if (!expected && std::filesystem::is_regular_file(
                             std::filesystem::symlink_status(PathOf(file), failure))) {
            EXPECT_EQ(std::filesystem::file_size(PathOf(file), failure), 0u) << file;
        }
    }
    if (!record.empty()) {
        // The stamp of the fixture's fixed clock: 21 characters and the line feed make 22.
        EXPECT_EQ(record.substr(0, 22), "[2017-01-12 09:05:07]\n");
        EXPECT_EQ(record.back(), '\n');
    }
    if (c.holds_line != nullptr) {
        EXPECT_NE(record.find(c.holds_line), std::string::npos) << record;
    }
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 7; ++column) {
            // Levels outside 0 to 6 count in the last column: level 3 goes to column 3, levels 9
            // and -1 to column 6. All cells are compared, so a count in a wrong one fails too.
            const int level_column = c.level >= 0 && c.level <= 6 ? c.level : 6;
            int expected = c.counted && row == c.run_phase && column == level_column ? 1 : 0;
            EXPECT_EQ(
                torin_log::LogServiceTestPeer::counters(log_).event_counts[row][column].load(),
                expected)
                << row << "," << column;
        }
    }
}

}  // namespace torin_test
