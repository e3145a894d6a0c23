// The time-stamp check: which lines begin a record, against the C library's
// sscanf reading the same pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "format/error_log_records.h"
#include "support/error_log_fixtures.h"

namespace {

using torin_log::IsTimeStampText;
using torin_test::ScanfTimeStamp;

TEST(IsTimeStampText, AcceptsPlausibleStampsAndRejectsTheRest) {
    struct Case {
        const char* line;
        bool expected;
    } cases[] = {
        {"[2017-01-12 09:05:07]\n", true},
        {"[2017-01-12 24:00:60]", true},
        {"[2001-00-00 00:00:00]", true},
        {"[2999-12-31 23:59:59]", true},
        {"[2017-01-12\t09:05:07]", true},  // the blank is any white space
        {"[2017-01-1209:05:07]", true},    // ... or none
        {"[2017- 1-12 09:05:07]", true},   // white space before a number
        {"[2017-1-12 09:05:07]", true},    // fewer digits
        {"[2017-01-12 09:05:07", true},    // nothing after the second is examined
        {"[2017-01-12 09:05:07] text", true},
        {"[2000-12-31 10:00:00]", false},
        {"[3000-01-01 10:00:00]", false},
        {" [2017-01-12 09:05:07]", false},  // begins with a space
        {"[2017-13-01 09:05:07]", false},
        {"[2017-01-32 09:05:07]", false},
        {"[2017-01-12 25:00:00]", false},
        {"[2017-01-12 09:61:00]", false},
        {"[2017-01-12 09:05:61]", false},
        {"[2017-01-12 -1:05:07]", false},
        {"[2017-01-12 09:05]", false},      // the second is never reached
        {"[02017-01-12 09:05:07]", false},  // the year takes at most four characters
        {"[+2017-01-12 09:05:07]", false},  // ... the sign among them
        {"[2017-01-12 09:0", false},
        {"2017-01-12 09:05:07", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTimeStampText(c.line, std::strlen(c.line)), c.expected) << c.line;
        EXPECT_EQ(ScanfTimeStamp(c.line), c.expected) << "(scanf) " << c.line;
    }
}

TEST(IsTimeStampText, AgreesWithScanfOnMutatedStamps) {
    const std::string alphabet = "0123456789[]-: \t+-\nx";
    std::mt19937 random(12);
    for (int i = 0; i < 20000; ++i) {
        std::string line = "[2017-01-12 09:05:07]";
        int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % (line.size() + 1);
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    line.insert(at, 1, c);
                    break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    if (at < line.size()) line[at] = c;
                    break;
            }
        }
        ASSERT_EQ(IsTimeStampText(line.data(), line.size()), ScanfTimeStamp(line)) << line;
    }
}

}  // namespace
