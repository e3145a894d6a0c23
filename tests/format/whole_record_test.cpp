// The one rule of a whole system error record: what the service counts and
// fetches and torin-log counts and shows.
#include <gtest/gtest.h>

#include <string>

#include "format/error_log_records.h"
#include "format/record_kinds.h"
#include "support/error_log_fixtures.h"

namespace {

// Each text goes through ParseSummaryText and ClassifyRecord, and both must give the same verdict
// on it. The variants are cut from one well-formed record, so each differs from it in a single
// respect. Text after the last line feed of the record does no harm, but losing that line feed
// does.
TEST(WholeRecord, TheNineLabelsAndTheLineFeedOfTheLastOne) {
    torin_test::SysErrorFields fields;
    fields.function_id = 100;
    fields.err_no = 7;
    fields.sys_err_no = 28;
    const std::string whole = torin_test::SysErrorRecord(fields);
    std::string without_file_name = whole;
    // Removes everything from the File Name label up to the next label, so the lines around it
    // still join up.
    without_file_name.erase(without_file_name.find("        File Name"),
                            without_file_name.find("        Packet Location") -
                                without_file_name.find("        File Name"));
    const struct Case {
        const char* name;
        std::string text;
        bool whole;
    } cases[] = {
        {"as written", whole, true},
        {"a blank line after it", whole + "\n", true},
        {"a stray line after it", whole + "garbage\n", true},
        {"without its final line feed", whole.substr(0, whole.size() - 1), false},
        {"cut inside its last line", whole.substr(0, whole.size() - 2), false},
        {"without its File Name line", without_file_name, false},
        {"a business error record", torin_test::BizErrorRecord(7, 100), false},
    };
    for (const Case& c : cases) {
        // Fresh keys for each case, so numbers left by an earlier record cannot satisfy the checks
        // below, which apply to whole records only.
        torin_log::ErrorKeys keys{};
        EXPECT_EQ(torin_log::ParseSummaryText(c.text.data(), c.text.size(), &keys), c.whole)
            << c.name;
        torin_log::ClassifiedRecord classified;
        torin_log::ClassifyRecord(c.text.data(), c.text.size(), &classified);
        EXPECT_EQ(classified.kind == torin_log::RecordKind::kSysError, c.whole) << c.name;
        if (c.whole) {
            EXPECT_EQ(keys.function_id, 100);
            EXPECT_EQ(keys.err_no, 7);
            EXPECT_EQ(keys.sys_err_no, 28);
        }
    }
}

}  // namespace
