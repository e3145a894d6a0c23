// Decimal numbers as "%d" prints them, at every change of the digit count.
#include "records/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace torin_log {
namespace {

TEST(DecimalText, EveryDigitCountPrintsAsPrintf) {
    std::vector<int64_t> values = {0, INT_MAX, INT_MIN, INT_MIN + 1};
    for (int64_t power = 1; power <= 1000000000; power *= 10) {
        for (const int64_t value : {power - 1, power, power + 1, 2 * power}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    for (const int64_t wide : values) {
        if (wide > INT_MAX || wide < INT_MIN) continue;
        const int32_t value = static_cast<int32_t>(wide);
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%d", value);
        char digits[kMaxDecimalLength];
        EXPECT_EQ(std::string(digits, FormatDecimal(value, digits)), expected);
    }
}

}  // namespace
}  // namespace torin_log
