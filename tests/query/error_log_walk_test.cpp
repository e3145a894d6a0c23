// The count walks the error log in large blocks. Over mixed, damaged and
// oversized contents it must find exactly the records, offsets and fields
// that reading the file line by line finds.
#include "query/error_log_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "files/log_file.h"
#include "query/error_log_reader.h"
#include "query/record_bounds.h"
#include "support/error_log_fixtures.h"
#include "support/error_log_reading.h"
#include "support/test_environment.h"

namespace {

using torin_log::DetailRecord;
using torin_log::kLineLimit;
using torin_log::kRecordTextLimit;
using torin_test::ScanfTimeStamp;

// ---- the line-by-line reading ----

struct ParsedRecord {
    uint32_t offset;
    int32_t function_id, err_no, sys_err_no;
    bool detail;  // every label of a whole parse is there; then its values:
    int32_t detail_function_no, detail_sys_err_no;
    std::string err_info, sys_err_info, location;
};

// As atoi reads it, saturated to 32 bits (where atoi's result is undefined).
int32_t Number(const std::string& text, size_t at) {
    const long long value = std::strtoll(text.c_str() + at, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Every record of `content`: it begins at a line whose first 8095
// characters pass the time-stamp check and ends where the next one begins.
// Its text is its first kRecordTextLimit bytes, empty when its first line
// does not end before that. Only records with every label a fetch reads
// (each at the start of a line, in the order a fetch reads them) are kept.
std::vector<ParsedRecord> ReadLineByLine(const std::string& content) {
    std::vector<size_t> stamps;
    for (size_t start = 0; start < content.size();) {
        size_t feed = content.find('\n', start);
        size_t end = feed == std::string::npos ? content.size() : feed + 1;
        if (ScanfTimeStamp(content.substr(start, std::min(end - start, kLineLimit)))) {
            stamps.push_back(start);
        }
        start = end;
    }
    std::vector<ParsedRecord> records;
    for (size_t k = 0; k < stamps.size(); ++k) {
        size_t start = stamps[k];
        size_t end = k + 1 < stamps.size() ? stamps[k + 1] : content.size();
        size_t text_end = std::min(end, start + kRecordTextLimit);
        size_t first_feed = content.find('\n', start);
        if (first_feed == std::string::npos || first_feed + 1 >= text_end) continue;
        std::string text = content.substr(start, text_end - start);
        // A label counts only at the start of a line.
        auto find = [&](const char* label, size_t from) {
            std::string at_line_start = std::string("\n") + label;
            size_t hit = text.find(at_line_start, from == 0 ? 0 : from - 1);
            return hit == std::string::npos ? hit : hit + 1;
        };
        const size_t n = torin_log::kLabelLength, none = std::string::npos;
        ParsedRecord r{static_cast<uint32_t>(start), 0, 0, 0, false, 0, 0, "", "", ""};
        size_t error_no = find(torin_log::kErrorNoLabel, 0);
        if (error_no == none) continue;
        size_t system_errno = find(torin_log::kSystemErrnoLabel, error_no + n);
        if (system_errno == none) continue;
        size_t function_id = find(torin_log::kFunctionIdLabel, system_errno + n);
        if (function_id == none) continue;
        r.err_no = Number(text, error_no + n);
        r.sys_err_no = Number(text, system_errno + n);
        r.function_id = Number(text, function_id + n);

        size_t info = find(torin_log::kErrorInfoLabel, error_no + n);
        size_t sys_errno2 = info == none ? none : find(torin_log::kSystemErrnoLabel, info + n);
        size_t sys_info =
            sys_errno2 == none ? none : find(torin_log::kSystemErrinfoLabel, sys_errno2 + n);
        size_t location = sys_info == none ? none : find(torin_log::kLocationLabel, sys_info + n);
        size_t function2 =
            location == none ? none : find(torin_log::kFunctionIdLabel, location + n);
        size_t file_name =
            function2 == none ? none : find(torin_log::kFileNameLabel, function2 + n);
        if (file_name != none && find(torin_log::kPacketLocationLabel, 0) != none &&
            find(torin_log::kPacketLengthLabel, 0) != none) {
            r.detail = true;
            r.detail_function_no = Number(text, function2 + n);
            r.detail_sys_err_no = Number(text, sys_errno2 + n);
            r.err_info = text.substr(info + n, sys_errno2 - info - n);
            r.sys_err_info = text.substr(sys_info + n, location - sys_info - n);
            r.location = text.substr(location + n, function2 - location - n);
        }
        // A record that a fetch cannot return is not counted either, and it
        // is counted by the keys a fetch returns.
        if (!r.detail) continue;
        r.function_id = r.detail_function_no;
        r.sys_err_no = r.detail_sys_err_no;
        records.push_back(r);
    }
    return records;
}

// ---- generated error logs ----

class ContentMaker {
  public:
    explicit ContentMaker(unsigned seed) : random_(seed) {}

    std::string Make(size_t size) {
        std::string content;
        while (content.size() < size) content += Item();
        if (random_() % 2 == 0) content += "[2017-01-12 09:05:07]";  // no line feed at the end
        return content;
    }

  private:
    size_t Below(size_t n) { return random_() % n; }

    std::string Text() {
        static const char kBytes[] = "abcXYZ 019=[]-:\t";
        size_t length = Below(10) == 0 ? Below(6000) : Below(120);
        if (Below(400) == 0) length = kRecordTextLimit + Below(3000);
        std::string text;
        for (size_t i = 0; i < length; ++i) text += kBytes[Below(sizeof(kBytes) - 1)];
        if (Below(30) == 0) text.insert(Below(text.size() + 1), torin_log::kFunctionIdLabel);
        if (Below(30) == 0) text.insert(Below(text.size() + 1), "\n[2017-01-12 09:05:07]\n");
        if (Below(30) == 0) text.insert(Below(text.size() + 1), "\n[2017-01-12 09:0");
        return text;
    }

    std::string Time() {
        // The writers' shape passing and failing the check (day 32), and
        // another shape.
        static const char* kTimes[] = {"[2017-01-12 09:05:07]", "[2017-01-12 24:00:60]",
                                       "[2017-01-32 09:05:07]", "[2999-1-1 0:0:0]"};
        return kTimes[Below(4)];
    }

    // A value of a number's line in another form than plain digits, or
    // plain digits of every length up to ten.
    std::string NumberValue() {
        static const char* kForms[] = {"+7",         " 7",       "007",     "7x",       "",
                                       "-",          "12345678", "1234567", "99999999", "123456789",
                                       "4294967296", "\t5",      "8 "};
        return kForms[Below(sizeof kForms / sizeof kForms[0])];
    }

    // A business error record changed where the walk's fast way has to
    // notice: a line that begins otherwise, a system error record's line
    // among its lines, a line feed lost at its end.
    std::string ChangedBizRecord() {
        std::string record = torin_test::BizErrorRecord(static_cast<int32_t>(Below(50)),
                                                        static_cast<int32_t>(1 + Below(3)), Time());
        size_t line = record.find('\n', Below(record.size() - 1));
        switch (Below(4)) {
            case 0:
                record.insert(line + 1, "   not a tab\n");
                break;
            case 1:
                record.insert(line + 1, std::string(torin_log::kErrorNoLabel) + "5\n");
                break;
            case 2:
                record.pop_back();
                break;
            default:
                record.insert(line + 1,
                              "\t" + std::string(200 + Below(kRecordTextLimit), 't') + "\n");
                break;
        }
        return record;
    }

    std::string Item() {
        switch (Below(14)) {
            case 0:
                return torin_test::BizErrorRecord(1, 2, Time());
            case 12:
                return ChangedBizRecord();
            case 1:
                return Time() + "\n";  // a time-stamp line alone
            case 2: {
                static const char* kNoise[] = {"[note] not a record\n", "\n",
                                               "[1999-01-01 00:00:00] too early\n", "[",
                                               "        Error no.       = 1\n"};
                return kNoise[Below(5)];
            }
            case 3:
                // A long line: a time-stamp line judged by its start, or not.
                return (Below(2) == 0 ? Time() : std::string("[x")) +
                       std::string(kLineLimit + Below(3000), 'L') + "\n";
            default: {
                torin_test::SysErrorFields fields;
                fields.time = Time();
                fields.function_id = static_cast<int32_t>(1 + Below(3));
                // Numbers of nine digits and more beside the small ones.
                static const int32_t kErrNos[] = {-1,        0,          1,        2,
                                                  999999999, 1234567890, 12345678, 9999999};
                fields.err_no = kErrNos[Below(4) == 0 ? 4 + Below(4) : Below(4)];
                fields.sys_err_no = static_cast<int32_t>(Below(4));
                fields.err_info = Text();
                fields.sys_err_info = Text();
                fields.location = Text();
                fields.packet_location = static_cast<int32_t>(Below(100000));
                fields.packet_length = static_cast<int32_t>(Below(100));
                std::string record = torin_test::SysErrorRecord(fields);
                if (Below(8) == 0) {
                    static const char* kNumberLabels[] = {torin_log::kErrorNoLabel,
                                                          torin_log::kSystemErrnoLabel,
                                                          torin_log::kFunctionIdLabel};
                    const size_t label = record.find(kNumberLabels[Below(3)]);
                    const size_t value = label + torin_log::kLabelLength;
                    record.replace(value, record.find('\n', value) - value, NumberValue());
                }
                if (Below(20) == 0) record.erase(Below(record.size()), 1 + Below(40));
                return record;
            }
        }
    }

    std::mt19937 random_;
};

class ErrorLogWalk : public torin_test::ServiceTest {};

TEST_F(ErrorLogWalk, FindsWhatReadingLineByLineFinds) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string content = ContentMaker(seed).Make(3 * 1024 * 1024 + 333);
        torin_test::WriteFile("errors.biz", content);
        torin_log::ErrorLogSnapshot biz;
        ASSERT_TRUE(torin_test::SnapshotOfPath("errors.biz", &biz));
        torin_log::CErrorLogReader reader;
        std::vector<ParsedRecord> records = ReadLineByLine(content);

        struct Keys {
            int32_t function_id, err_no, sys_err_no;
        } key_sets[] = {{0, 0, 0}, {2, 0, 0}, {0, -1, 3}, {3, 1, 1}};
        for (const Keys& keys : key_sets) {
            std::vector<const ParsedRecord*> expected;
            for (const ParsedRecord& r : records) {
                if ((keys.function_id == 0 || keys.function_id == r.function_id) &&
                    (keys.err_no == 0 || keys.err_no == r.err_no) &&
                    (keys.sys_err_no == 0 || keys.sys_err_no == r.sys_err_no)) {
                    expected.push_back(&r);
                }
            }
            int32_t count =
                reader.CountMatches(biz, {keys.function_id, keys.err_no, keys.sys_err_no});
            ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(reader.MatchOffset(static_cast<size_t>(i)), expected[i]->offset) << i;
            }
        }

        // The whole parse of every match agrees too, reading only its record.
        ASSERT_EQ(reader.CountMatches(biz, {0, 0, 0}), static_cast<int32_t>(records.size()));
        ASSERT_GT(records.size(), 500u);
        for (size_t i = 0; i < records.size(); i += 7) {
            const ParsedRecord& r = records[i];
            DetailRecord* detail = reader.GetMatch(biz, {0, 0, 0}, static_cast<int32_t>(i));
            ASSERT_EQ(detail != nullptr, r.detail) << r.offset;
            if (detail == nullptr) continue;
            EXPECT_EQ(detail->function_id, r.detail_function_no);
            EXPECT_EQ(detail->err_no, r.err_no);
            EXPECT_EQ(detail->sys_err_no, r.detail_sys_err_no);
            EXPECT_EQ(detail->err_info, r.err_info);
            EXPECT_EQ(detail->sys_err_info, r.sys_err_info);
            EXPECT_EQ(detail->location_text, r.location);
        }
    }
}

// A long walk is made in parts on threads of their own, each from the first
// record at or after its share of the file: in any number of parts, from
// any start, it finds what one walk finds, and stops where one walk stops.
TEST_F(ErrorLogWalk, InPartsFindsWhatOneWalkFinds) {
    const std::string content = ContentMaker(4).Make(3 * 1024 * 1024 + 77);
    torin_test::WriteFile("errors.biz", content);
    torin_log::platform::ReadOnlyFile file;
    ASSERT_TRUE(file.Open("errors.biz"));
    std::vector<char> buffer(torin_log::kWindowCapacity);
    struct Walked {
        bool complete;
        std::vector<torin_log::IndexedRecord> found;
        uint64_t last_start;
        bool last_found;
    };
    auto walk = [&](uint64_t from, const torin_log::ErrorKeys& keys, size_t limit, unsigned parts) {
        Walked walked{};
        const torin_log::ErrorLogWalk result = torin_log::WalkErrorLogInParts(
            file, buffer.data(), from, content.size(), keys, limit, &walked.found, parts);
        walked.complete = result.complete;
        walked.last_start = result.last_start;
        walked.last_found = result.last_found;
        return walked;
    };
    struct Case {
        uint64_t from;
        torin_log::ErrorKeys keys;
    } cases[] = {{0, {}}, {0, {2, 0, 0}}, {0, {0, -1, 3}}, {content.size() / 3, {}}};
    for (const Case& c : cases) {
        const Walked one = walk(c.from, c.keys, SIZE_MAX, 1);
        ASSERT_TRUE(one.complete);
        ASSERT_GT(one.found.size(), 20u);
        for (unsigned parts : {2u, 3u, 4u, 7u, 64u}) {
            SCOPED_TRACE("from " + std::to_string(c.from) + ", " + std::to_string(parts) +
                         " parts");
            const Walked parted = walk(c.from, c.keys, SIZE_MAX, parts);
            EXPECT_TRUE(parted.complete);
            EXPECT_EQ(parted.last_start, one.last_start);
            EXPECT_EQ(parted.last_found, one.last_found);
            ASSERT_EQ(parted.found.size(), one.found.size());
            for (size_t i = 0; i < one.found.size(); ++i) {
                const torin_log::IndexedRecord &a = parted.found[i], &b = one.found[i];
                ASSERT_TRUE(a.offset == b.offset && a.keys == b.keys) << i;
            }
            // One match more than the limit allows fails either way.
            EXPECT_FALSE(walk(c.from, c.keys, one.found.size() - 1, parts).complete);
            EXPECT_TRUE(walk(c.from, c.keys, one.found.size(), parts).complete);
        }
    }
}

// Offsets are 32 bits: a record that begins past 4 GiB cannot be stored and
// ends the walk; the records before it are counted.
TEST_F(ErrorLogWalk, StopsAtRecordsBeyondThirtyTwoBitOffsets) {
    std::string first = torin_test::SysErrorRecord({});
    {
        FILE* file = std::fopen("errors.biz", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(first.data(), 1, first.size(), file);
        std::fclose(file);
    }
    // A hole of zero bytes (sparse, taking no disk space) up to past 4 GiB.
    ASSERT_TRUE(torin_test::ResizeFile("errors.biz", (uint64_t{1} << 32) + 10));
    {
        FILE* file = std::fopen("errors.biz", "ab");
        ASSERT_NE(file, nullptr);
        std::string late = "\n" + torin_test::SysErrorRecord({});
        std::fwrite(late.data(), 1, late.size(), file);
        std::fclose(file);
    }
    torin_log::ErrorLogSnapshot biz;
    ASSERT_TRUE(torin_test::SnapshotOfPath("errors.biz", &biz));
    torin_log::CErrorLogReader reader;
    EXPECT_EQ(reader.CountMatches(biz, {0, 0, 0}), 1);
    EXPECT_EQ(reader.MatchOffset(0), 0u);
}

}  // namespace
