// Which of the service's layouts a record's text has, read with the parsers
// of the error-log records and the event records.
#ifndef TORIN_LOG_FORMAT_RECORD_KINDS_H
#define TORIN_LOG_FORMAT_RECORD_KINDS_H

#include <cstddef>
#include <cstdint>

#include "format/error_log_records.h"
#include "format/event_log_records.h"

namespace torin_log {

enum class RecordKind {
    kSysError,         // ".biz": a system error record, every line present
    kBizError,         // ".biz": a business error record
    kEvent,            // ".log": a catalogue event
    kUndefinedEvent,   // ".log": an event number the catalogue lacks
    kBizExceptionLog,  // ".log": a business exception in the event form
    kBizException,     // ".bizx": a business exception
    kDamaged,          // none of these
};
inline constexpr int kRecordKindCount = 7;

// "sys_error", "biz_error", "event", "undefined_event",
// "biz_exception_event", "biz_exception", "damaged".
const char* RecordKindName(RecordKind kind);

struct ClassifiedRecord {
    RecordKind kind;
    ErrorKeys keys;     // kSysError: its keys
    EventRecord event;  // the event kinds: the parsed record
    // The function id of an error record or a business exception; 0 when it
    // has none.
    int32_t function_id;
    // The level of an event or a business exception, -1 when none.
    int32_t level;
    // The "Packet Length" of an error record; 0 for the other kinds.
    int32_t packet_length;
};

// Whether records of `kind` carry a function id (ClassifiedRecord's).
bool HasFunctionId(RecordKind kind);

// `text` is the record's whole text from its time-stamp line on.
void ClassifyRecord(const char* text, size_t length, ClassifiedRecord* record);

// A whole system error record is the one rule of error_log_records.h
// (ParseSummaryText), which ClassifyRecord follows; a business error record
// is one with its first and last lines, which a walk tells apart cheaply.
bool IsWholeBizError(const char* text, size_t length);

}  // namespace torin_log

#endif
