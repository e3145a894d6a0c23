// The event-record parser of format/ reads back what the record layouts of
// records/ write: every field of a defined event, the short record of an
// undefined event, the event form of a business exception, and texts that
// continue over several lines.
#include "format/event_log_records.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "records/record_layout.h"

namespace {

using namespace torin_log;

// The tests lay a record out in memory with the writing functions, hand the bytes to
// ParseEventRecord and compare the spans it fills in. Field turns such a span into a string:
// FieldText writes into a buffer of span.length characters and returns how many it used, so the
// text read can be shorter than the span but not longer. The difference is what continued lines
// lose when their indent is taken off, which is why record.indent goes along with each span.
// DefinedEvent provides the text of a full event record, and the last test works on time stamps
// alone.
std::string Field(TextSpan span, size_t indent) {
    std::string out(span.length, '\0');
    out.resize(FieldText(span, indent, out.data()));
    return out;
}

// The head is laid out first and reports its length; AppendEventMessage then continues at that
// offset and returns the total, so the two calls cannot change places. The check is EXPECT_EQ
// because an ASSERT macro needs a function that returns void.
std::string DefinedEvent(const EventBlockFields& fields, const char* format, ...) {
    char buffer[8096];
    size_t length = 0;
    EXPECT_EQ(LayOutEventHead(buffer, sizeof(buffer), "[2026-01-12 09:05:07]\n", fields, &length),
              1);
    va_list values;
    va_start(values, format);
    length = AppendEventMessage(buffer, sizeof(buffer), length, format, values);
    va_end(values);
    return std::string(buffer, length);
}

TEST(EventLogRecords, ReadsEveryFieldOfADefinedEvent) {
    // In order: id, description, level, module, application, location, effect and strategy.
    // Application and location come back as one field, "{App}::Settle.Order".
    EventBlockFields fields{3001,
                            "order rejected",
                            3,
                            "settle",
                            "App",
                            "Settle.Order",
                            "order stays open",
                            "look up the code"};
    std::string text = DefinedEvent(fields, "order %s rejected with code %d", "A-1", 42);
    EventRecord record;
    ASSERT_TRUE(ParseEventRecord(text.data(), text.size(), &record)) << text;
    EXPECT_EQ(record.form, EventForm::kDefined);
    EXPECT_EQ(record.id, 3001);
    EXPECT_EQ(record.level, 3);
    // The parts are numbers, so the zeros of the stamp are gone: 09:05:07 reads as 9:5:7.
    EXPECT_EQ((std::to_string(record.time.year) + "-" + std::to_string(record.time.month) + "-" +
               std::to_string(record.time.day) + " " + std::to_string(record.time.hour) + ":" +
               std::to_string(record.time.minute) + ":" + std::to_string(record.time.second)),
              "2026-1-12 9:5:7");
    const size_t indent = record.indent;
    EXPECT_EQ(Field(record.description, indent), "order rejected");
    // The record holds the level by name; level 3 is written as "Error" and read back as 3.
    EXPECT_EQ(Field(record.level_name, indent), "Error");
    EXPECT_EQ(Field(record.module, indent), "settle");
    EXPECT_EQ(Field(record.location, indent), "{App}::Settle.Order");
    EXPECT_EQ(Field(record.effect, indent), "order stays open");
    EXPECT_EQ(Field(record.strategy, indent), "look up the code");
    EXPECT_EQ(Field(record.message, indent), "order A-1 rejected with code 42");
}

TEST(EventLogRecords, ReadsMissingTextsAndAnEmptyMessage) {
    // Level 9 has no name of its own. It is written as "Unknown", which reads back as 6, so the
    // original number is lost. A null description becomes "(null)", while a null location leaves
    // nothing after "{}::".
    EventBlockFields fields{1002, nullptr, 9, nullptr, "", nullptr, nullptr, nullptr};
    std::string text = DefinedEvent(fields, "");
    EventRecord record;
    ASSERT_TRUE(ParseEventRecord(text.data(), text.size(), &record)) << text;
    EXPECT_EQ(Field(record.description, record.indent), "(null)");
    EXPECT_EQ(Field(record.level_name, record.indent), "Unknown");
    EXPECT_EQ(record.level, 6);
    EXPECT_EQ(Field(record.location, record.indent), "{}::");
    EXPECT_EQ(Field(record.message, record.indent), "");
}

TEST(EventLogRecords, ReadsTheShortRecordOfAnUndefinedEvent) {
    char buffer[256];
    size_t length =
        LayOutUndefinedEvent(buffer, sizeof(buffer), "[2026-01-12 09:05:07]\n", 77, "Probe");
    EventRecord record;
    ASSERT_TRUE(ParseEventRecord(buffer, length, &record));
    EXPECT_EQ(record.form, EventForm::kUndefined);
    EXPECT_EQ(record.id, 77);
    // The short record carries no level, which the parser reports as -1. Its location is the bare
    // text, without an application in braces.
    EXPECT_EQ(record.level, -1);
    EXPECT_EQ(Field(record.location, record.indent), "Probe");
}

TEST(EventLogRecords, ReadsTheEventFormOfABusinessException) {
    char buffer[8096];
    // The numbers end up in brackets behind the texts: 31 in the description, 5 in the message,
    // 300 in the effect. The id 4 is not among these fields; the layout supplies it.
    BizExceptionFields fields{2, "Check", 31, "limit exceeded", 5, "none", 300, "App"};
    size_t length =
        LayOutBizExceptionEvent(buffer, sizeof(buffer), "[2026-01-12 09:05:07]\n", fields);
    EventRecord record;
    ASSERT_TRUE(ParseEventRecord(buffer, length, &record));
    EXPECT_EQ(record.id, 4);
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(Field(record.description, record.indent), "limit exceeded[31]");
    EXPECT_EQ(Field(record.effect, record.indent), "Function ID[300]");
    EXPECT_EQ(Field(record.strategy, record.indent), "");
    EXPECT_EQ(Field(record.message, record.indent), "none[5]");
}

TEST(EventLogRecords, JoinsTextsContinuedOnIndentedOrBareLines) {
    const std::string head =
        "[2026-01-12 09:05:07]\n"
        "            ID          = 1001\n"
        "            Description = two\n";
    const std::string indent(kEventIndent, ' ');
    // In the first case the continued lines carry the event indent, which is removed on reading,
    // so a message line that looks like a time stamp does not begin a new record. In the second
    // the lines start at the margin, and the two blanks before "second" belong to the text and
    // stay.
    struct Case {
        const char* name;
        std::string description_rest;  // after "two"
        std::string message;           // as written, before the closing line feed
        std::string description;
        std::string read_message;
    } cases[] = {
        {"indented", indent + "lines", "first\n" + indent + "[2026-01-01 00:00:00] second",
         "two\nlines", "first\n[2026-01-01 00:00:00] second"},
        {"bare line feeds of older files", "lines", "first\n  second", "two\nlines",
         "first\n  second"},
    };
    for (const Case& c : cases) {
        std::string text = head.substr(0, head.size() - 1) + "\n" + c.description_rest +
                           "\n            Level       = Event"
                           "\n            Module      = core"
                           "\n            Location    = {App}::Boot"
                           "\n            Effect      = none"
                           "\n            Strategy    = none"
                           "\n            Message     = " +
                           c.message + "\n";
        EventRecord record;
        ASSERT_TRUE(ParseEventRecord(text.data(), text.size(), &record)) << c.name;
        EXPECT_EQ(Field(record.description, record.indent), c.description) << c.name;
        // The line feed that closes the record is not part of the message.
        EXPECT_EQ(Field(record.message, record.indent), c.read_message) << c.name;
        EXPECT_EQ(record.level, 1) << c.name;
    }
}

TEST(EventLogRecords, RefusesRecordsOfOtherKindsAndBrokenOnes) {
    char buffer[4096];
    SysErrorFields sys{7, "disk full", 28, "ENOSPC", "App", "Store", 100, "x.bin", 1, 5};
    size_t sys_length = LayOutSysError(buffer, sizeof(buffer), "[2026-01-12 09:05:07]\n", sys);
    std::string cut = DefinedEvent(EventBlockFields{1, "d", 1, "m", "A", "l", "e", "s"}, "x");
    // Cuts the record just before its Effect line, so that Effect, Strategy and Message are all
    // gone while everything above them is intact.
    cut.resize(cut.find("            Effect"));
    // Four refusals: a system error record, the cut event, a stamp with no fields below it, and a
    // record whose stamp has no brackets.
    const std::string cases[] = {
        std::string(buffer, sys_length),
        cut,
        "[2026-01-12 09:05:07]\n",
        "2026-01-12 09:05:07\n            ID          =77\n            Location    =x\n",
    };
    for (const std::string& text : cases) {
        EventRecord record;
        EXPECT_FALSE(ParseEventRecord(text.data(), text.size(), &record)) << text;
    }
}

TEST(EventLogRecords, RecordTimesCompareAndSubtractAcrossMonthsAndLeapDays) {
    RecordTime before, after;
    // The length counts the brackets: 21 characters, or 22 with the line feed, and both are
    // accepted.
    ASSERT_TRUE(ReadRecordTime("[2024-02-28 23:59:59]", 21, &before));
    ASSERT_TRUE(ReadRecordTime("[2024-03-01 00:00:00]\n", 22, &after));
    // 2024 has a 29 February, so one second leads to that day's midnight and 86400 more to 1
    // March. In 2023 the same two stamps are one second apart.
    EXPECT_EQ(RecordSeconds(after) - RecordSeconds(before), 86400 + 1);
    ASSERT_TRUE(ReadRecordTime("[2023-03-01 00:00:00]", 21, &after));
    ASSERT_TRUE(ReadRecordTime("[2023-02-28 23:59:59]", 21, &before));
    EXPECT_EQ(RecordSeconds(after) - RecordSeconds(before), 1);
    // Stricter than IsTimeStampText, which takes both of these forms: here a month of one digit
    // and a missing closing bracket are refused.
    EXPECT_FALSE(ReadRecordTime("[2024-3-01 00:00:00]", 20, &after));
    EXPECT_FALSE(ReadRecordTime("[2024-03-01 00:00:00", 20, &after));
}

}  // namespace
