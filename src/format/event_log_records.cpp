/*
 * Recognises an event record by its time-stamp line and the ID line right after it, lets the
 * character after the "=" choose between the two layouts, and hands out the texts as spans into
 * the caller's buffer. The spans keep their continuation indents, which FieldText removes later
 * with the indent stored in the record. RecordSeconds turns a parsed time into a number for
 * comparing.
 */
#include "format/event_log_records.h"

#include <cstring>
#include <string_view>

#include "format/error_log_records.h"
#include "format/level_names.h"
#include "format/record_labels.h"

namespace torin_log {

namespace {

// The "ID" label up to its "=", the same in both forms: "= " when defined.
constexpr size_t kShortLabelLength = kUndefinedEventLabelLength;
// ParseEventRecord compares the short length for both forms, then reads the one character by which
// they differ.
static_assert(kShortLabelLength + 1 == kLabelLength, "the event label column");

bool Digits(const char* text, int count, int* value) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

// The text from `from` to the record's end, without its closing line feed.
TextSpan LastField(const char* text, size_t length, size_t from) {
    size_t end = length;
    if (end > from && text[end - 1] == '\n') --end;
    return TextSpan{text + from, end > from ? end - from : 0};
}

bool ParseShortForm(const char* text, size_t length, size_t at, EventRecord* record) {
    record->form = EventForm::kUndefined;
    record->indent = kUndefinedEventIndent;
    record->level = -1;
    record->id = ReadNumber(text + at + kShortLabelLength, text + length);
    const void* feed = std::memchr(text + at, '\n', length - at);
    if (feed == nullptr) return false;
    size_t location = static_cast<size_t>(static_cast<const char*>(feed) - text) + 1;
    // The line feed lies inside the text, so the location is at most the length and the
    // subtraction cannot wrap.
    if (length - location < kShortLabelLength ||
        std::memcmp(text + location, kUndefinedEventLocationLabel, kShortLabelLength) != 0) {
        return false;
    }
    record->location = LastField(text, length, location + kShortLabelLength);
    return true;
}

bool ParseDefinedForm(const char* text, size_t length, size_t at, EventRecord* record) {
    record->form = EventForm::kDefined;
    record->indent = kEventIndent;
    record->id = ReadNumber(text + at + kLabelLength, text + length);
    TextSpan* fields[kEventLabelCount] = {
        &record->description, &record->level_name, &record->module, &record->location,
        &record->effect,      &record->strategy,   &record->message};
    size_t value = at + kLabelLength;
    for (size_t i = 0; i < kEventLabelCount; ++i) {
        // Each search starts where the last label ended, so the label table and the field list
        // must keep the same order. The first pass stores nothing: what precedes the first label
        // is the ID, already read.
        size_t label = FindLabel(text, length, value, kEventLabels[i]);
        if (label == kNoLabel) return false;
        if (i > 0) {
            // A value ends at the line feed before the next label.
            *fields[i - 1] = TextSpan{text + value, label - 1 - value};
        }
        value = label + kLabelLength;
    }
    // No label follows the message, so it takes the rest of the record, inner line feeds included.
    record->message = LastField(text, length, value);
    record->level =
        LevelOfName(std::string_view(record->level_name.text, record->level_name.length));
    return true;
}

}  // namespace

bool ReadRecordTime(const char* line, size_t length, RecordTime* time) {
    // "[YYYY-MM-DD hh:mm:ss]"
    if (line == nullptr || length < 21) return false;
    if (line[0] != '[' || line[5] != '-' || line[8] != '-' || line[11] != ' ' || line[14] != ':' ||
        line[17] != ':' || line[20] != ']') {
        return false;
    }
    return Digits(line + 1, 4, &time->year) && Digits(line + 6, 2, &time->month) &&
           Digits(line + 9, 2, &time->day) && Digits(line + 12, 2, &time->hour) &&
           Digits(line + 15, 2, &time->minute) && Digits(line + 18, 2, &time->second);
}

int64_t RecordSeconds(const RecordTime& time) {
    // Days of the proleptic Gregorian calendar, counted in eras of 400 years
    // that begin on 1 March.
    int64_t year = time.year - (time.month <= 2 ? 1 : 0);
    // Division rounds toward zero, so negative years are shifted first: -1 becomes -400 / 400, era
    // -1 instead of 0.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t year_of_era = year - era * 400;
    // Counting from March puts February last, so a leap day shifts no other month. April is 1, and
    // (153 * 1 + 2) / 5 gives the 31 days of March before it.
    int64_t month = time.month > 2 ? time.month - 3 : time.month + 9;
    int64_t day_of_year = (153 * month + 2) / 5 + time.day - 1;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    int64_t days = era * 146097 + day_of_era;
    return ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
}

bool ParseEventRecord(const char* text, size_t length, EventRecord* record) {
    *record = EventRecord{};
    if (text == nullptr || !ReadRecordTime(text, length, &record->time)) return false;
    const void* feed = std::memchr(text, '\n', length);
    if (feed == nullptr) return false;
    size_t at = static_cast<size_t>(static_cast<const char*>(feed) - text) + 1;
    if (length - at <= kShortLabelLength ||
        std::memcmp(text + at, kUndefinedEventIdLabel, kShortLabelLength) != 0) {
        return false;
    }
    // The length check above leaves at least this one character to read. "= 4" is the defined
    // form, "=4" the short one.
    if (text[at + kShortLabelLength] == ' ') return ParseDefinedForm(text, length, at, record);
    return ParseShortForm(text, length, at, record);
}

size_t FieldText(TextSpan field, size_t indent, char* out) {
    size_t written = 0;
    for (size_t at = 0; at < field.length;) {
        char c = field.text[at++];
        out[written++] = c;
        // Just a full indent is removed, so bare line feeds read unchanged. With indent 4, six
        // spaces leave two, while three all stay. A tail shorter than the indent is skipped so the
        // probe stays inside the field.
        if (c != '\n' || field.length - at < indent) continue;
        size_t spaces = 0;
        while (spaces < indent && field.text[at + spaces] == ' ') ++spaces;
        if (spaces == indent) at += indent;
    }
    return written;
}

}  // namespace torin_log
