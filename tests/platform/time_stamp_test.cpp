// The time-stamp line of every record comes from a per-thread conversion
// that is redone only when the clock's second changes. It must read as
// strftime reads the same moment, across every boundary where a cached
// conversion could go stale, and a date-mode file name must follow it.
#include "platform/time_stamp.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

#include "platform/local_time.h"
#include "support/test_environment.h"
#include "support/writer_fixture.h"
#include "torin_os/os.h"

namespace torin_log {
namespace {

using torin_test::LocalTime;
using torin_test::SetClock;
using torin_test::SetTimeZone;

// "[YYYY-MM-DD hh:mm:ss]\n" of `now` in the current time zone, by strftime.
std::string Strftime(time_t now) {
    struct tm local {};
    if (TORIN2::localtime_r(&now, &local) == nullptr) return "<no local time>";
    char text[64];
    size_t length = std::strftime(text, sizeof(text), "[%Y-%m-%d %H:%M:%S]\n", &local);
    return std::string(text, length);
}

class TimeStampAcrossBoundaries : public torin_test::ServiceTest {};

TEST_F(TimeStampAcrossBoundaries, ReadsAsStrftimeBeforeAndAfterEachBoundary) {
    struct Case {
        const char* boundary;
        const char* zone;
        int year, month, day, hour, minute, second;  // the last second before it
    } cases[] = {
        {"second", "UTC0", 2017, 1, 12, 9, 5, 7},
        {"minute and hour", "UTC0", 2017, 1, 12, 9, 59, 59},
        {"day", "UTC0", 2017, 1, 12, 23, 59, 59},
        {"month", "UTC0", 2017, 1, 31, 23, 59, 59},
        {"leap day", "UTC0", 2024, 2, 28, 23, 59, 59},
        {"end of leap day", "UTC0", 2024, 2, 29, 23, 59, 59},
        {"year", "UTC0", 2017, 12, 31, 23, 59, 59},
        {"year east of UTC", "CST-8", 2023, 12, 31, 23, 59, 59},
        {"year west of UTC", "EST5", 2023, 12, 31, 23, 59, 59},
        {"summer time begins", "EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10, 1, 59, 59},
        {"summer time ends", "EST5EDT,M3.2.0,M11.1.0", 2024, 11, 3, 0, 59, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.boundary) + " in " + c.zone);
        SetTimeZone(c.zone);
        const time_t before = LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // Two seconds on each side, each asked twice: the second answer
        // comes from the cache.
        for (time_t now = before - 1; now <= before + 2; ++now) {
            SetClock(now);
            const std::string expected = Strftime(now);
            EXPECT_EQ(CurrentTimeStampLine(), expected) << now;
            EXPECT_EQ(CurrentTimeStampLine(), expected) << now;
        }
    }
}

TEST_F(TimeStampAcrossBoundaries, SummerTimeShowsTheLocalClockJumping) {
    SetTimeZone("EST5EDT,M3.2.0,M11.1.0");
    const time_t before = LocalTime(2024, 3, 10, 1, 59, 59);
    SetClock(before);
    EXPECT_EQ(CurrentTimeStampLine(), "[2024-03-10 01:59:59]\n");
    SetClock(before + 1);
    EXPECT_EQ(CurrentTimeStampLine(), "[2024-03-10 03:00:00]\n");
}

TEST_F(TimeStampAcrossBoundaries, ZoneChangeShowsOnceTheClockMoves) {
    SetClock(LocalTime(2017, 12, 31, 20, 0, 0));
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-12-31 20:00:00]\n");
    SetTimeZone("CST-8");
    torin_test::AdvanceClock(1);
    // 20:00:01 UTC is 04:00:01 of the next day and year, eight hours east.
    EXPECT_EQ(CurrentTimeStampLine(), "[2018-01-01 04:00:01]\n");
    EXPECT_EQ(CurrentTimeStampLine(), Strftime(torin_test::ClockNow()));
    SetTimeZone("EST5");
    SetClock(LocalTime(2018, 6, 1, 12, 0, 0));
    EXPECT_EQ(CurrentTimeStampLine(), "[2018-06-01 12:00:00]\n");
}

TEST_F(TimeStampAcrossBoundaries, EachThreadFollowsTheClock) {
    SetClock(LocalTime(2017, 12, 31, 23, 59, 59));
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-12-31 23:59:59]\n");
    std::string other_before, other_after;
    std::thread other([&] {
        other_before = std::string(CurrentTimeStampLine());
        torin_test::AdvanceClock(1);
        other_after = std::string(CurrentTimeStampLine());
    });
    other.join();
    EXPECT_EQ(other_before, "[2017-12-31 23:59:59]\n");
    EXPECT_EQ(other_after, "[2018-01-01 00:00:00]\n");
    // This thread's conversion of the old second is not reused.
    EXPECT_EQ(CurrentTimeStampLine(), "[2018-01-01 00:00:00]\n");
}

// The date-mode file name comes from the same conversion as the records.
class DateModeNameFollowsTheTimeStamp : public torin_test::WriterTest {};

TEST_F(DateModeNameFollowsTheTimeStamp, RecordsOnEitherSideOfMidnightGoToTheirDaysFiles) {
    Define(1001, 1, "n=%d");
    SetClock(LocalTime(2017, 12, 31, 23, 59, 59));
    ASSERT_EQ(log_->WriteEvent("A", 1001, 1), 1);
    torin_test::AdvanceClock(1);
    ASSERT_EQ(log_->WriteEvent("B", 1001, 2), 1);
    const std::string last_year =
        torin_test::ReadFile(scratch_.LogPath("2017-12-31-App-Svr-1-7.log"));
    const std::string new_year =
        torin_test::ReadFile(scratch_.LogPath("2018-01-01-App-Svr-1-7.log"));
    EXPECT_EQ(last_year.rfind("[2017-12-31 23:59:59]\n", 0), 0u) << last_year;
    EXPECT_NE(last_year.find("n=1\n"), std::string::npos);
    EXPECT_EQ(new_year.rfind("[2018-01-01 00:00:00]\n", 0), 0u) << new_year;
    EXPECT_NE(new_year.find("n=2\n"), std::string::npos);
    EXPECT_EQ(new_year.find("n=1"), std::string::npos);
}

TEST(TimeStamp, LayoutOfTheLine) {
    struct tm local = {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 0;
    TimeStampLine line;
    FormatTimeStampLine(local, &line);
    EXPECT_EQ(line.view(), "[2024-03-02 09:05:00]\n");
    local.tm_year = 12345 - 1900;
    local.tm_sec = 60;
    FormatTimeStampLine(local, &line);
    EXPECT_EQ(line.view(), "[12345-03-02 09:05:60]\n");
}

class CurrentTimeStamp : public torin_test::ServiceTest {};

TEST_F(CurrentTimeStamp, FollowsTheClockInLocalTime) {
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-01-12 09:05:07]\n");
    torin_test::AdvanceClock(1);
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-01-12 09:05:08]\n");
    torin_test::SetTimeZone("CST-8");  // China: 8 hours east of UTC
    torin_test::SetClock(torin_test::LocalTime(2024, 3, 2, 9, 5, 0));
    EXPECT_EQ(CurrentTimeStampLine(), "[2024-03-02 09:05:00]\n");
}

}  // namespace
}  // namespace torin_log
