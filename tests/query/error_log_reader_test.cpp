// The error-log reader over hand-made error logs: numbers after labels,
// counts by key, the offset list, fetching matches, whole and oversized
// records.
#include "query/error_log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "query/record_bounds.h"
#include "support/error_log_fixtures.h"
#include "support/error_log_reading.h"
#include "support/test_environment.h"

namespace {

using torin_log::CErrorLogReader;
using torin_log::DetailRecord;
using torin_log::ErrorLogSnapshot;
using torin_test::BizErrorRecord;
using torin_test::SysErrorFields;
using torin_test::SysErrorRecord;

// Builds one system error record. The error text carries the function id, so records with
// different ids differ in content too; a key left at 0 is written as 0.
std::string Sys(int32_t function_id, int32_t err_no = 0, int32_t sys_err_no = 0) {
    SysErrorFields fields;
    fields.function_id = function_id;
    fields.err_no = err_no;
    fields.sys_err_no = sys_err_no;
    fields.err_info = "error " + std::to_string(function_id);
    return SysErrorRecord(fields);
}

// Each test writes a log with UseErrorLog and passes Now() to the reader. The one reader_ lives
// through the whole test, so what it stored in one call is still there in the next, which several
// tests depend on.
class ErrorLogReader : public torin_test::ServiceTest {
  protected:
    // Makes `content` the error log that Now() reads.
    void UseErrorLog(const std::string& content, const std::string& name = "errors.biz") {
        torin_test::WriteFile(name, content);
        path_ = name;
    }
    // A snapshot of the error log as it is now, as each query takes one.
    const ErrorLogSnapshot& Now() {
        // Replaces the previous snapshot, so a reference from an earlier Now() dangles after this
        // line. Call Now() afresh for each query instead of keeping its result.
        snapshot_ = std::make_unique<ErrorLogSnapshot>();
        // Until UseErrorLog has set a path the snapshot stays as constructed, which gives the
        // tests their "no file" case.
        if (!path_.empty()) torin_test::SnapshotOfPath(path_.c_str(), snapshot_.get());
        return *snapshot_;
    }
    // Offsets held by reader_ from its last count, so a count has to come first.
    std::vector<uint32_t> Offsets() const { return torin_test::MatchOffsets(reader_); }

    std::string path_;
    std::unique_ptr<ErrorLogSnapshot> snapshot_;
    CErrorLogReader reader_;
};

// ---- numbers after labels ----

TEST(ReadNumber, ReadsLikeAtoiInsideItsText) {
    // The last four rows lie at or beyond the 32-bit limits: 99999999999999 has to stop at
    // INT32_MAX instead of wrapping. In "- 5" the blank after the sign ends the number before any
    // digit, giving 0.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42\n", 42},
        {" \t-17\n", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"\n        Error", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"99999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(torin_log::ReadNumber(c.text, c.text + std::strlen(c.text)), c.expected)
            << c.text;
    }
    // The end of the text ends the number.
    const char* digits = "12345";
    // The end pointer cuts "12345" after two characters, so the result is 12 even though more
    // digits follow in memory.
    EXPECT_EQ(torin_log::ReadNumber(digits, digits + 2), 12);
}

// ---- counting ----

TEST_F(ErrorLogReader, CountsByEachKey) {
    // Counted by hand: function 100 is in records 1, 2 and 5, error number 7 in 1, 3 and 5, system
    // error number 2 in 1, 3 and 4. The expected values below follow from these sets.
    UseErrorLog(Sys(100, 7, 2) + Sys(100, 8, 3) + Sys(200, 7, 2) + Sys(300, 9, 2) + Sys(100, 7, 4));
    struct Case {
        int32_t function_id, err_no, sys_err_no;
        int32_t expected;
    } cases[] = {
        {0, 0, 0, 5},   {100, 0, 0, 3}, {200, 0, 0, 1}, {0, 7, 0, 3},   {0, 0, 2, 3},
        {100, 7, 0, 2}, {100, 7, 2, 1}, {0, 9, 2, 1},   {400, 0, 0, 0}, {100, 9, 0, 0},
    };
    for (const Case& c : cases) {
        // A key of 0 matches any value and the other keys must match together: {100, 7, 0} leaves
        // records 1 and 5, and {100, 7, 2} leaves record 1.
        EXPECT_EQ(reader_.CountMatches(Now(), {c.function_id, c.err_no, c.sys_err_no}), c.expected)
            << c.function_id << " " << c.err_no << " " << c.sys_err_no;
        EXPECT_EQ(reader_.match_count(), c.expected);
    }
}

TEST_F(ErrorLogReader, OffsetsAreWhereTheMatchingRecordsBegin) {
    std::string a = Sys(1), b = Sys(2), c = Sys(1);
    UseErrorLog(a + b + c);
    ASSERT_EQ(reader_.CountMatches(Now(), {1, 0, 0}), 2);
    // The first match begins at 0 and the second after a and b, so the skipped record b still adds
    // its length to the offset.
    EXPECT_EQ(Offsets(), (std::vector<uint32_t>{0, static_cast<uint32_t>(a.size() + b.size())}));
}

TEST_F(ErrorLogReader, NothingToCountGivesZero) {
    EXPECT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 0);  // no file
    UseErrorLog("");
    EXPECT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 0);
    // Neither line is a valid time stamp, so no record begins anywhere in a file that is not
    // empty.
    UseErrorLog("no record here\n[not a stamp]\n");
    EXPECT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 0);
}

// Business error records and anything else without the labels are stepped
// over: the records after them are still counted and can be fetched.
TEST_F(ErrorLogReader, StepsOverRecordsThatAreNotSystemErrorRecords) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<int32_t> function_ids;
    } cases[] = {
        {"business record between",
         Sys(1) + Sys(2) + Sys(3) + BizErrorRecord(5, 4) + Sys(5) + Sys(6),
         {1, 2, 3, 5, 6}},
        {"stamp alone between", Sys(1) + "[2017-01-12 09:05:08]\n" + Sys(2), {1, 2}},
        {"stamp alone last", Sys(1) + Sys(2) + "[2017-01-12 09:05:08]\n", {1, 2}},
        {"stamp alone last, no line feed", Sys(1) + "[2017-01-12 09:05:08]", {1}},
        {"text before the first record", "left over\n" + Sys(1) + Sys(2), {1, 2}},
        {"labels out of order",
         Sys(1) +
             "[2017-01-12 09:05:08]\n        Function ID     = 9\n"
             "        Error no.       = 1\n        System errno    = 1\n" +
             Sys(2),
         {1, 2}},
        {"business records only", BizErrorRecord(1, 1) + BizErrorRecord(2, 2), {}},
    };
    // The same reader_ and the same keys serve all the cases, so each case gets a file name of its
    // own, beginning with errors1.biz, and differs from the one before by its path.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseErrorLog(c.content, "errors" + std::to_string(++file) + ".biz");
        ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}),
                  static_cast<int32_t>(c.function_ids.size()));
        for (size_t i = 0; i < c.function_ids.size(); ++i) {
            // Fetching by index shows which records were counted. A right total alone could hide
            // one record missed and another wrongly taken.
            DetailRecord* record = reader_.GetMatch(Now(), {0, 0, 0}, static_cast<int32_t>(i));
            ASSERT_NE(record, nullptr) << i;
            EXPECT_EQ(record->function_id, c.function_ids[i]);
        }
    }
}

TEST_F(ErrorLogReader, ThreeHundredMatchesAreAllKeptInFileOrder) {
    std::string content;
    std::vector<uint32_t> expected;
    for (int i = 0; i < 300; ++i) {
        // The size before appending is the offset at which the next record begins, so it must be
        // stored before content grows.
        expected.push_back(static_cast<uint32_t>(content.size()));
        content += Sys(i + 1);
    }
    UseErrorLog(content);
    EXPECT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 300);
    EXPECT_EQ(Offsets(), expected);
    DetailRecord* last = reader_.GetMatch(Now(), {0, 0, 0}, 299);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->function_id, 300);
}

// ---- fetching ----

TEST_F(ErrorLogReader, GetMatchPicksByIndexInFileOrder) {
    UseErrorLog(Sys(10) + Sys(20) + Sys(30));
    ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 3);
    for (int32_t index : {0, 1, 2}) {
        DetailRecord* record = reader_.GetMatch(Now(), {0, 0, 0}, index);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->function_id, 10 * (index + 1));
    }
    // Valid indexes run from 0 to the count minus 1. With three matches, 3 is the first one past
    // the end, and a negative index gives null as well.
    EXPECT_EQ(reader_.GetMatch(Now(), {0, 0, 0}, 3), nullptr);
    EXPECT_EQ(reader_.GetMatch(Now(), {0, 0, 0}, -1), nullptr);
}

TEST_F(ErrorLogReader, GetMatchWithTheSameKeysUsesTheStoredOffsets) {
    std::string first = Sys(1), second = Sys(2), third = Sys(3);
    UseErrorLog(first + second + third);
    ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 3);
    // Spoil the first record in place: a new count would no longer see it
    // and index 1 would name the third record.
    std::string spoiled = first;
    // Both strings are 9 characters long, so the record keeps its length and the offsets stored
    // for the second and third records stay right.
    spoiled.replace(spoiled.find("Error no."), 9, "Error xx.");
    // "r+b" opens the existing file without emptying it, so the write covers just the first
    // record's bytes. "wb" would drop the other two records.
    FILE* file = std::fopen("errors.biz", "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(spoiled.data(), 1, spoiled.size(), file);
    std::fclose(file);

    DetailRecord* record = reader_.GetMatch(Now(), {0, 0, 0}, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 2);
    // A new count would have given 2, so 3 shows that the fetch did not count again.
    EXPECT_EQ(reader_.match_count(), 3);
}

TEST_F(ErrorLogReader, FetchesAnyMatchOfALargeErrorLog) {
    std::string content;
    // Function ids cycle through 1, 2, 3 while the error number is the record's own position, so a
    // fetched record tells where it stood in the file.
    for (int i = 0; i < 8000; ++i) content += Sys(i % 3 + 1, i);
    ASSERT_GT(content.size(), 2u << 20);
    UseErrorLog(content);
    // Function id 2 falls on i = 1, 4, 7 and so on up to 7999, which is (7999 - 1) / 3 + 1 = 2667
    // records.
    ASSERT_EQ(reader_.CountMatches(Now(), {2, 0, 0}), 2667);
    for (int32_t index : {0, 1333, 2666}) {
        DetailRecord* record = reader_.GetMatch(Now(), {2, 0, 0}, index);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->function_id, 2);
        // Match number index was written at i = 3 * index + 1: index 1333 gives 4000, and index
        // 2666 gives 7999.
        EXPECT_EQ(record->err_no, 3 * index + 1);
    }
}

TEST_F(ErrorLogReader, GetMatchWithOtherKeysCountsAnew) {
    UseErrorLog(Sys(1) + Sys(2) + Sys(1));
    ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 3);
    // Under the new keys index 1 is the third record; the offsets stored for the earlier keys
    // would have given the second, whose function id is 2.
    DetailRecord* record = reader_.GetMatch(Now(), {1, 0, 0}, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 1);
    EXPECT_EQ(reader_.match_count(), 2);
}

TEST_F(ErrorLogReader, GetMatchBeforeAnyCountCountsEvenForMinusOneKeys) {
    // -1 is a real error number; the keys' initial -1 names no count.
    UseErrorLog(Sys(-1, -1, -1) + Sys(5));
    DetailRecord* record = reader_.GetMatch(Now(), {-1, -1, -1}, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, -1);
    EXPECT_EQ(reader_.match_count(), 1);
}

TEST_F(ErrorLogReader, GetMatchCountsAnewInAReplacedErrorLog) {
    UseErrorLog(Sys(1) + Sys(2), "2017-01-12-App.biz");
    ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 2);
    // A new day: the writers continue in another file.
    UseErrorLog(Sys(7), "2017-01-13-App.biz");
    // The keys equal those of the count before, so the changed file alone has to cause the new
    // count.
    DetailRecord* record = reader_.GetMatch(Now(), {0, 0, 0}, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 7);
    // The old file had a second match, so a stale count of 2 would let this index through.
    EXPECT_EQ(reader_.GetMatch(Now(), {0, 0, 0}, 1), nullptr);
}

TEST_F(ErrorLogReader, DetailKeepsTextsWithTheirLineFeeds) {
    SysErrorFields fields;
    fields.time = "[2017-01-12 09:05:07]";
    fields.err_no = 12;
    fields.err_info = "disk  full";
    fields.sys_err_no = 28;
    fields.sys_err_info = "No space left on device";
    fields.app = "App";
    fields.location = "Writer::Flush";
    fields.function_id = 100;
    fields.packet_location = 101;
    fields.packet_length = 5;
    std::string before = Sys(1);
    // A record placed in front gives the parsed one an offset other than 0, so the parse has to
    // start at the offset it is given.
    UseErrorLog(before + SysErrorRecord(fields));

    DetailRecord* record = reader_.ParseDetailAt(Now(), static_cast<uint32_t>(before.size()));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->time_line, "[2017-01-12 09:05:07]\n");
    EXPECT_EQ(record->err_no, 12);
    EXPECT_STREQ(record->err_info, "disk  full\n");
    EXPECT_EQ(record->sys_err_no, 28);
    EXPECT_STREQ(record->sys_err_info, "No space left on device\n");
    EXPECT_STREQ(record->location_text, "{App}::Writer::Flush\n");
    EXPECT_EQ(record->function_id, 100);
    EXPECT_EQ(record->packet_location, 101);
    EXPECT_EQ(record->packet_length, 5);
}

TEST_F(ErrorLogReader, LabelsQuotedInsideTextsAreNotTheRecordsOwn) {
    // A caller's error text that quotes labels must not move the packet the
    // query returns, nor the keys the record is counted by.
    SysErrorFields fields;
    // The quoted labels keep their leading blanks but stand in the middle of a line. A label
    // counts at the start of a line, so the packet values below must remain 41 and 3.
    fields.err_info = "bad        Packet Location = 1        Packet Length   = 99999";
    fields.sys_err_info = "x        Function ID     = 555";
    fields.function_id = 7;
    fields.packet_location = 41;
    fields.packet_length = 3;
    UseErrorLog(SysErrorRecord(fields));

    EXPECT_EQ(reader_.CountMatches(Now(), {555, 0, 0}), 0);
    EXPECT_EQ(reader_.CountMatches(Now(), {7, 0, 0}), 1);
    DetailRecord* record = reader_.GetMatch(Now(), {7, 0, 0}, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 7);
    EXPECT_EQ(record->packet_location, 41);
    EXPECT_EQ(record->packet_length, 3);
}

TEST_F(ErrorLogReader, ParsesFailWhereNoRecordBegins) {
    std::string record = Sys(1);
    UseErrorLog(record + BizErrorRecord(1, 1) + "[2017-01-12 09:05:08]\n");
    uint32_t business = static_cast<uint32_t>(record.size());
    uint32_t alone = static_cast<uint32_t>(record.size() + BizErrorRecord(1, 1).size());
    // Offsets 1 and 5 fall inside the first record, business and alone begin stamped entries
    // without the needed labels, and alone + 100 lies past the end, as the last line is just 22
    // bytes long.
    for (uint32_t offset : {1u, 5u, business, alone, alone + 100}) {
        EXPECT_EQ(reader_.ParseDetailAt(Now(), offset), nullptr) << offset;
    }
    DetailRecord* first = reader_.ParseDetailAt(Now(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->function_id, 1);

    // A snapshot that was never filled from a file must give null, even at offset 0, where the
    // parse above succeeded.
    ErrorLogSnapshot closed;
    EXPECT_EQ(reader_.ParseDetailAt(closed, 0), nullptr);
}

// A record as long as the writers' 20000-byte buffer allows parses whole; a
// longer stretch is cut to the reader's limit and never read past it.
TEST_F(ErrorLogReader, RecordsUpToTheWritersLimitParseWhole) {
    SysErrorFields big;
    big.function_id = 42;
    big.err_info = std::string(19000, 'e');
    big.sys_err_info = std::string(500, 's');
    std::string whole = SysErrorRecord(big);
    // The two texts make up 19500 bytes and the labels and other lines add the rest. These bounds
    // keep the record close to the 20000-byte limit without reaching it.
    ASSERT_GE(whole.size(), 19700u);
    ASSERT_LT(whole.size(), 20000u);

    SysErrorFields huge = big;
    huge.function_id = 43;
    // The error text alone is 5000 bytes longer than the limit, so the labels that follow it are
    // out of the reader's reach.
    huge.err_info = std::string(torin_log::kRecordTextLimit + 5000, 'h');
    UseErrorLog(Sys(1) + whole + SysErrorRecord(huge) + Sys(2));

    ASSERT_EQ(reader_.CountMatches(Now(), {0, 0, 0}), 3);
    DetailRecord* record = reader_.GetMatch(Now(), {0, 0, 0}, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 42);
    EXPECT_EQ(std::string(record->err_info), big.err_info + "\n");
    EXPECT_EQ(std::string(record->sys_err_info), big.sys_err_info + "\n");
    // The oversized record takes no index, so index 2 goes to the record after it, which shows
    // that the count went on past the long stretch.
    record = reader_.GetMatch(Now(), {0, 0, 0}, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->function_id, 2);
    // The record beyond the limit has its "Error no." in reach but not the
    // rest: it is not a match and does not parse.
    EXPECT_EQ(reader_.CountMatches(Now(), {43, 0, 0}), 0);
}

}  // namespace
