// How the error-log reader recognises records in an error log: time-stamp
// lines and the labelled lines of a system error record and their numbers.
// Where a record begins and ends inside a file is query/record_bounds.h.
//
// A record begins at a line that passes the time-stamp check and runs up to
// the next such line, or to the end of the file. A line is judged by its
// first kLineLimit characters. The labels are searched in the record's first
// kRecordTextLimit bytes, which hold every record the writers produce whole.
#ifndef TORIN_LOG_FORMAT_ERROR_LOG_RECORDS_H
#define TORIN_LOG_FORMAT_ERROR_LOG_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "files/error_keys.h"
#include "format/record_labels.h"

namespace torin_log {

// All fields of one system error record. The texts belong to the reader
// that parsed it and live until its next parse replaces them.
struct DetailRecord {
    char* time_line;
    char* location_text;
    int32_t err_no;
    char* err_info;
    int32_t sys_err_no;
    char* sys_err_info;
    int32_t function_id;
    int32_t packet_location;  // 1-based, 0 when no packet was written
    int32_t packet_length;
};

inline constexpr size_t kLineLimit = 8095;
// The writers' record buffer is 20000 bytes; the rest is margin.
inline constexpr size_t kRecordTextLimit = 24 * 1024;
// What a window must keep in place while one record is read.
inline constexpr size_t kRecordKeep = kRecordTextLimit + kLineLimit + 1;

inline constexpr size_t kNoLabel = static_cast<size_t>(-1);

// True when `text` (`length` bytes, or up to a NUL) begins like
// "[%04d-%02d-%02d %02d:%02d:%02d]" read by scanf with a plausible date and
// time: year 2001..2999, month 0..12, day 0..31, hour 0..24, minute and
// second 0..60. Nothing after the second is looked at.
bool IsTimeStampText(const char* text, size_t length);

// When the 20 bytes at `text` have the writers' stamp shape
// ("[yyyy-mm-dd hh:mm:ss" with two digits each, no NUL): true, with the
// time-stamp check's verdict in `passes` for any line of 20 bytes or more
// that begins with them. False for any other shape.
bool PlainStampPasses(const char* text, bool* passes);

// A decimal number as atoi reads it (white space, a sign, digits; no digits
// give 0), never reading at or past `end`; saturated to 32 bits.
int32_t ReadNumber(const char* text, const char* end);

// Where the first occurrence of `label` at the start of a line in
// text[from, length) begins, or kNoLabel.
size_t FindLabel(const char* text, size_t length, size_t from, const char* label);

// The one rule of a whole system error record, which is what GetLogCount
// counts, GetLogByIndex fetches and torin-log counts and shows: its text
// holds the nine labels at line starts, "Error no." to "File Name" in this
// order, each searched from the end of the one before, and "Packet
// Location" and "Packet Length" searched from the start; and the "Packet
// Length" line ends with a line feed inside the text. Lines after it (a
// blank line, the rest of a line cut by a crash) do not make it less whole;
// a record cut inside its last line is not whole.
struct RecordLabels {
    size_t error_no, error_info, system_errno, system_errinfo, location, function_id, file_name;
    size_t packet_location, packet_length;
};
// Where the labels begin; false when the record is not whole.
bool FindRecordLabels(const char* text, size_t length, RecordLabels* labels);

// Reads the keys of a whole record into `keys`; false when the record is
// not whole.
bool ParseSummaryText(const char* text, size_t length, ErrorKeys* keys);

}  // namespace torin_log

#endif
