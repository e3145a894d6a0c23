// How an event record of the main log (".log") reads back: its time-stamp
// line and its labelled fields, as the event writers of records/ lay them
// out. Two forms exist: a defined catalogue event (and the event form of a
// business exception, event number 4), whose eight lines "ID",
// "Description", "Level", "Module", "Location", "Effect", "Strategy" and
// "Message" each begin with twelve spaces and have "=" in column 25; and the
// short record of an event number the catalogue does not define, its "ID"
// and "Location" lines with nothing after the "=".
//
// A text that held line feeds continues on the next lines, each indented by
// its label column (kEventIndent, kUndefinedEventIndent); FieldText gives the
// text without those indents. Files written before texts were indented keep
// bare line feeds, which read the same way.
#ifndef TORIN_LOG_FORMAT_EVENT_LOG_RECORDS_H
#define TORIN_LOG_FORMAT_EVENT_LOG_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "format/record_labels.h"

namespace torin_log {

// A part of a record's text, valid as long as the text it points into.
struct TextSpan {
    const char* text;
    size_t length;
};

// The local time of a record's time-stamp line, "[YYYY-MM-DD hh:mm:ss]".
struct RecordTime {
    int year, month, day, hour, minute, second;
};
// Reads the line exactly as the writers print it; false for any other text.
bool ReadRecordTime(const char* line, size_t length, RecordTime* time);
// Seconds from a fixed day of the proleptic Gregorian calendar, for comparing
// and subtracting record times without a time zone.
int64_t RecordSeconds(const RecordTime& time);

enum class EventForm { kDefined, kUndefined };

struct EventRecord {
    EventForm form;
    RecordTime time;
    int32_t id;
    // The level the Level line names, 0 to 6; -1 in the short form or for a
    // name that no level has.
    int32_t level;
    // Empty in the short form, except the location.
    TextSpan description, level_name, module, location, effect, strategy, message;
    size_t indent;  // the continuation indent of the record's texts
};

// Parses one record: `text` is its whole text from the time-stamp line on
// (`length` bytes, the closing line feed included). False when it is not an
// event record of either form, or its time-stamp line does not read.
bool ParseEventRecord(const char* text, size_t length, EventRecord* record);

// Writes `field` without its continuation indents to `out`, which has room
// for field.length bytes; returns the length written.
size_t FieldText(TextSpan field, size_t indent, char* out);

}  // namespace torin_log

#endif
