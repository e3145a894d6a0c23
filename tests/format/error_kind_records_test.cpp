// The parsers of format/ read back what the layouts of records/ write for
// business error records and for business exceptions in both forms, and
// refuse a record that is not whole.
#include "format/error_kind_records.h"

#include <gtest/gtest.h>

#include <string>

#include "format/record_kinds.h"
#include "records/record_layout.h"

namespace {

using namespace torin_log;

// Writes records with the layout functions and reads them back with the parsers, so a change to
// one side alone makes these tests fail. A business error has one form; a business exception has
// its own form, parsed directly, and an event form, which goes through ClassifyRecord and then
// BizExceptionOfEvent. Parsed text fields are spans that Text turns into strings, and the tests
// keep the record's text alive until that is done.
const char kStamp[] = "[2026-01-12 09:05:07]\n";

// Returns a field as a string. The indent is the one the record reports for its continuation
// lines, 0 where there is none.
std::string Text(TextSpan span, size_t indent) {
    std::string out(span.length, '\0');
    // FieldText runs first and returns the length it wrote; the string, made as long as the span,
    // is then cut to that length.
    out.resize(FieldText(span, indent, out.data()));
    return out;
}

std::string BizError() {
    // The line feed in "card\nrefused" is there on purpose: this record comes back with a space in
    // its place.
    BizErrorInfo info{"C042",          "Pay.Card",  "E17", 17,
                      "card\nrefused", "limit 500", "P1",  "declined"};
    // Holds a pointer to info, which must therefore live until the layout is done.
    BizErrorFields fields{&info, "App", 200, "/var/log/App_0.bin", 12, 4};
    char buffer[20000];
    return std::string(buffer, LayOutBizError(buffer, sizeof(buffer), kStamp, fields));
}

BizExceptionFields Exception() {
    return BizExceptionFields{3, "Pay.Check", 31, "limit\nexceeded", 4, "EINTR", 300, "App"};
}

TEST(ErrorKindRecords, ABusinessErrorRecordReadsBackEveryField) {
    const std::string text = BizError();
    BizErrorRecord record;
    ASSERT_TRUE(ParseBizErrorRecord(text.data(), text.size(), &record));
    EXPECT_EQ(record.time.hour, 9);
    EXPECT_EQ(Text(record.company_errid, 0), "C042");
    EXPECT_EQ(record.biz_errno, 17);
    EXPECT_EQ(Text(record.error_code, 0), "E17");
    // Unlike in a business exception, the line feed does not survive: the record reads back with a
    // space.
    EXPECT_EQ(Text(record.biz_errinfo, 0), "card refused");
    EXPECT_EQ(Text(record.biz_errextinfo, 0), "limit 500");
    EXPECT_EQ(Text(record.plat_code, 0), "P1");
    EXPECT_EQ(Text(record.plat_info, 0), "declined");
    // Put together from the application "App" and the name "Pay.Card" given to the layout.
    EXPECT_EQ(Text(record.location, 0), "{App}::Pay.Card");
    EXPECT_EQ(record.function_id, 200);
    EXPECT_EQ(Text(record.file_name, 0), "/var/log/App_0.bin");
    EXPECT_EQ(record.packet_location, 12);
    EXPECT_EQ(record.packet_length, 4);
}

TEST(ErrorKindRecords, OnlyAWholeRecordReads) {
    const std::string biz = BizError();
    char buffer[8096];
    const BizExceptionFields fields = Exception();
    const std::string exception(buffer, LayOutBizException(buffer, sizeof(buffer), kStamp, fields));
    // Start of the "Plat Code" line, tabs included, so that the case below can take out exactly
    // that line.
    const size_t plat = biz.find("\t\t\t\tPlat Code");
    // Both kinds of record get the same damage, so one expected result serves for both. Losing
    // just the final line feed is enough for a refusal, while an extra blank line is accepted.
    struct Case {
        const char* name;
        std::string biz, exception;
        bool whole;
    } cases[] = {
        {"as written", biz, exception, true},
        {"a blank line after it", biz + "\n", exception + "\n", true},
        {"its last line cut", biz.substr(0, biz.size() - 1),
         exception.substr(0, exception.size() - 1), false},
        {"a line missing", biz.substr(0, plat) + biz.substr(biz.find('\n', plat) + 1),
         exception.substr(0, exception.find("            Location")) +
             exception.substr(exception.find("            Function ID")),
         false},
        {"no time stamp", biz.substr(1), exception.substr(1), false},
    };
    for (const Case& c : cases) {
        BizErrorRecord biz_record;
        BizExceptionRecord exception_record;
        EXPECT_EQ(ParseBizErrorRecord(c.biz.data(), c.biz.size(), &biz_record), c.whole) << c.name;
        EXPECT_EQ(
            ParseBizExceptionRecord(c.exception.data(), c.exception.size(), &exception_record),
            c.whole)
            << c.name;
    }
}

TEST(ErrorKindRecords, BothFormsOfABusinessExceptionGiveTheSameFields) {
    char buffer[8096];
    const BizExceptionFields fields = Exception();
    // The string copies the buffer, which the event form then overwrites.
    const std::string own(buffer, LayOutBizException(buffer, sizeof(buffer), kStamp, fields));
    const std::string event(buffer,
                            LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, fields));
    BizExceptionRecord from_own, from_event;
    ASSERT_TRUE(ParseBizExceptionRecord(own.data(), own.size(), &from_own));
    ClassifiedRecord classified;
    // The event form is first recognised as a general event; its kind tells that
    // BizExceptionOfEvent may take the fields from it.
    ClassifyRecord(event.data(), event.size(), &classified);
    ASSERT_EQ(classified.kind, RecordKind::kBizExceptionLog);
    ASSERT_TRUE(BizExceptionOfEvent(classified.event, &from_event));
    for (const BizExceptionRecord* record : {&from_own, &from_event}) {
        // Taken from the record, because the two forms need not indent continuation lines alike.
        const size_t indent = record->indent;
        EXPECT_EQ(record->time.second, 7);
        EXPECT_EQ(Text(record->level_name, indent), "Error");
        // The name that belongs to level 3.
        EXPECT_EQ(record->level, 3);
        EXPECT_EQ(record->err_no, 31);
        EXPECT_EQ(Text(record->err_info, indent), "limit\nexceeded") << "its own line feed";
        EXPECT_EQ(record->sys_err_no, 4);
        EXPECT_EQ(Text(record->sys_err_info, indent), "EINTR");
        EXPECT_EQ(Text(record->location, indent), "{App}::Pay.Check");
        EXPECT_EQ(record->function_id, 300);
    }

    // A catalogue event of another number or module is no business exception.
    EventRecord other = classified.event;
    other.id = 5;
    EXPECT_FALSE(BizExceptionOfEvent(other, &from_event));
    // Starts again from the valid event, so that each refusal has a single cause: the id, the
    // module or the description.
    other = classified.event;
    other.module = TextSpan{"QXB", 3};
    EXPECT_FALSE(BizExceptionOfEvent(other, &from_event));
    other = classified.event;
    // The error number is read from the description, so a text without one cannot be a business
    // exception.
    other.description = TextSpan{"no number", 9};
    EXPECT_FALSE(BizExceptionOfEvent(other, &from_event));
}

}  // namespace
