/*
 * Turns broken-down time into the text line that starts a record. Ordinary values are written
 * digit by digit, which spares a printf call per conversion; others go through snprintf with the
 * same layout. The current line comes from the calling thread's cached conversion.
 */
#include "platform/time_stamp.h"

#include <cstdio>

#include "platform/local_time.h"

namespace torin_log {

namespace {

// Two decimal digits of a field the local-time conversion keeps in 0..99.
char* PutTwoDigits(char* out, int value) {
    // 7 becomes "07" and 42 becomes "42"; a value above 99 would yield a character that is no
    // digit.
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

bool IsTwoDigitField(int value) {
    return value >= 0 && value <= 99;
}

}  // namespace

void FormatTimeStampLine(const struct tm& local, TimeStampLine* line) {
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    // Checks only that each field fits its digits, not that it is a valid date: a leap second of
    // 60 passes, a year of 12345 does not.
    const bool common_case = year >= 0 && year <= 9999 && IsTwoDigitField(month) &&
                             IsTwoDigitField(local.tm_mday) && IsTwoDigitField(local.tm_hour) &&
                             IsTwoDigitField(local.tm_min) && IsTwoDigitField(local.tm_sec);
    if (!common_case) {
        // Out-of-range fields only come from a broken clock; print them as
        // the layout does rather than guess.
        int length =
            std::snprintf(line->text, sizeof(line->text), "[%04d-%02d-%02d %02d:%02d:%02d]\n", year,
                          month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        line->length = length > 0 ? static_cast<size_t>(length) : 0;
        return;
    }
    char* out = line->text;
    *out++ = '[';
    // 2017 is split into 20 and 17.
    out = PutTwoDigits(out, year / 100);
    out = PutTwoDigits(out, year % 100);
    *out++ = '-';
    out = PutTwoDigits(out, month);
    *out++ = '-';
    out = PutTwoDigits(out, local.tm_mday);
    *out++ = ' ';
    out = PutTwoDigits(out, local.tm_hour);
    *out++ = ':';
    out = PutTwoDigits(out, local.tm_min);
    *out++ = ':';
    out = PutTwoDigits(out, local.tm_sec);
    *out++ = ']';
    *out++ = '\n';
    *out = '\0';
    // Excludes the NUL, so it is 22 here, equal to kTimeStampLength.
    line->length = static_cast<size_t>(out - line->text);
}

std::string_view CurrentTimeStampLine() {
    // The view points into the thread's cached line, which a later call in another second
    // overwrites.
    return CurrentLocalTime().line.view();
}

}  // namespace torin_log
