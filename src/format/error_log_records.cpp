#include "format/error_log_records.h"

#include <algorithm>
#include <cstring>

#include "platform/characters.h"

namespace torin_log {

namespace {

// Reads `text` the way scanf reads its format, one directive at a time.
class ScanfCursor {
  public:
    ScanfCursor(const char* text, size_t length) : text_(text), length_(length) {}

    // A literal character of the format: must match exactly.
    bool Literal(char c) {
        if (Peek() != c) return false;
        ++at_;
        return true;
    }
    // A blank of the format: any run of white space, none included.
    void Blanks() {
        while (IsSpace(Peek())) ++at_;
    }
    // %<width>d: white space, then at most `width` characters of a sign and
    // digits, with at least one digit.
    bool Number(int width, int* value) {
        Blanks();
        int used = 0;
        bool negative = false;
        if (Peek() == '+' || Peek() == '-') {
            negative = Peek() == '-';
            ++at_;
            ++used;
        }
        int result = 0;
        int digits = 0;
        while (used < width && IsDigit(Peek())) {
            result = result * 10 + (Peek() - '0');
            ++at_;
            ++used;
            ++digits;
        }
        if (digits == 0) return false;
        *value = negative ? -result : result;
        return true;
    }

  private:
    // The string ends at `length` or at a NUL, whichever comes first.
    char Peek() const { return at_ < length_ ? text_[at_] : '\0'; }

    const char* text_;
    size_t length_;
    size_t at_ = 0;
};

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

bool Digits(const char* text, size_t at) {
    return IsDigit(text[at]) && IsDigit(text[at + 1]);
}

// The writers' own stamp, "[yyyy-mm-dd hh:mm:ss]" with two digits each:
// its numbers without the general scan, -1 in `year` for any other shape
// (a NUL inside included: it is no digit and no literal).
void ReadPlainStamp(const char* text, size_t length, int* year, int* month, int* day, int* hour,
                    int* minute, int* second) {
    *year = -1;
    if (length < 20 || text[0] != '[' || text[5] != '-' || text[8] != '-' || text[11] != ' ' ||
        text[14] != ':' || text[17] != ':' || !Digits(text, 1) || !Digits(text, 3) ||
        !Digits(text, 6) || !Digits(text, 9) || !Digits(text, 12) || !Digits(text, 15) ||
        !Digits(text, 18)) {
        return;
    }
    auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    *year = two(1) * 100 + two(3);
    *month = two(6);
    *day = two(9);
    *hour = two(12);
    *minute = two(15);
    *second = two(18);
}

bool StampInRange(int year, int month, int day, int hour, int minute, int second) {
    return year > 2000 && year < 3000 && InRange(month, 0, 12) && InRange(day, 0, 31) &&
           InRange(hour, 0, 24) && InRange(minute, 0, 60) && InRange(second, 0, 60);
}

bool PlainStampPasses(const char* text, bool* passes) {
    int year, month, day, hour, minute, second;
    ReadPlainStamp(text, 20, &year, &month, &day, &hour, &minute, &second);
    if (year == -1) return false;
    *passes = StampInRange(year, month, day, hour, minute, second);
    return true;
}

bool IsTimeStampText(const char* text, size_t length) {
    if (text == nullptr) return false;
    int year, month, day, hour, minute, second;
    // The writers' shape needs no scan; nothing after the second's two
    // digits is examined either way.
    ReadPlainStamp(text, length, &year, &month, &day, &hour, &minute, &second);
    if (year == -1) {
        month = day = hour = minute = second = -1;
        ScanfCursor cursor(text, length);
        // The scan stops at the first mismatch; numbers not reached stay -1.
        (void)(cursor.Literal('[') && cursor.Number(4, &year) && cursor.Literal('-') &&
               cursor.Number(2, &month) && cursor.Literal('-') && cursor.Number(2, &day) &&
               (cursor.Blanks(), cursor.Number(2, &hour)) && cursor.Literal(':') &&
               cursor.Number(2, &minute) && cursor.Literal(':') && cursor.Number(2, &second));
    }
    return StampInRange(year, month, day, hour, minute, second);
}

int32_t ReadNumber(const char* text, const char* end) {
    while (text < end && IsSpace(*text)) ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    for (; text < end && IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

size_t FindLabel(const char* text, size_t length, size_t from, const char* label) {
    // Every label has its "=" at index 24 and nowhere else, so each "=" in
    // the text names exactly one place where a label could start.
    constexpr size_t kEqualsAt = kLabelLength - 2;
    if (from > length || length - from < kLabelLength) return kNoLabel;
    const char* scan = text + from + kEqualsAt;
    const char* last = text + length - 2;  // the last place "=" can stand
    while (scan <= last) {
        const void* hit = std::memchr(scan, '=', static_cast<size_t>(last - scan) + 1);
        if (hit == nullptr) return kNoLabel;
        const char* equals = static_cast<const char*>(hit);
        const char* start = equals - kEqualsAt;
        // A label counts only at the start of a line. The writers turn line
        // feeds inside texts into spaces, so a caller's text that quotes a
        // label can never stand in for the record's own line.
        bool line_start = start == text || start[-1] == '\n';
        if (line_start && std::memcmp(start, label, kLabelLength) == 0)
            return static_cast<size_t>(start - text);
        scan = equals + 1;
    }
    return kNoLabel;
}

bool FindRecordLabels(const char* text, size_t length, RecordLabels* labels) {
    size_t from = 0;
    auto next = [&](const char* label, size_t* at) {
        *at = FindLabel(text, length, from, label);
        if (*at == kNoLabel) return false;
        from = *at + kLabelLength;
        return true;
    };
    if (!next(kErrorNoLabel, &labels->error_no) || !next(kErrorInfoLabel, &labels->error_info) ||
        !next(kSystemErrnoLabel, &labels->system_errno) ||
        !next(kSystemErrinfoLabel, &labels->system_errinfo) ||
        !next(kLocationLabel, &labels->location) || !next(kFunctionIdLabel, &labels->function_id) ||
        !next(kFileNameLabel, &labels->file_name)) {
        return false;
    }
    from = 0;
    if (!next(kPacketLocationLabel, &labels->packet_location)) return false;
    from = 0;
    return next(kPacketLengthLabel, &labels->packet_length) &&
           std::memchr(text + from, '\n', length - from) != nullptr;
}

bool ParseSummaryText(const char* text, size_t length, ErrorKeys* keys) {
    RecordLabels labels;
    if (!FindRecordLabels(text, length, &labels)) return false;
    const char* end = text + length;
    keys->err_no = ReadNumber(text + labels.error_no + kLabelLength, end);
    keys->sys_err_no = ReadNumber(text + labels.system_errno + kLabelLength, end);
    keys->function_id = ReadNumber(text + labels.function_id + kLabelLength, end);
    return true;
}

}  // namespace torin_log
