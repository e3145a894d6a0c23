// How the two record kinds that are no system error record and no event
// read back into their fields: a business error record of the error log
// (".biz"), and a business exception in either of its forms, its own layout
// in the business exception log (".bizx") and the event form of the main
// log (event number 4, module "QXA"). The labels are those of
// record_labels.h; a record's kind is told by record_kinds.h.
#ifndef TORIN_LOG_FORMAT_ERROR_KIND_RECORDS_H
#define TORIN_LOG_FORMAT_ERROR_KIND_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "format/event_log_records.h"

namespace torin_log {

// The twelve lines of a business error record. Its texts hold no line
// feed (the writer turns them into spaces).
struct BizErrorRecord {
    RecordTime time;
    TextSpan company_errid;
    int32_t biz_errno;
    TextSpan error_code, biz_errinfo, biz_errextinfo, plat_code, plat_info, location;
    int32_t function_id;
    TextSpan file_name;       // the packet file's path as the writer gave it
    int32_t packet_location;  // 1-based, 0 when no packet was written
    int32_t packet_length;
};

// Parses a whole business error record (`text` from its time-stamp line,
// `length` bytes): its twelve labelled lines in their order, the last one
// ended by a line feed; lines after it are not looked at. False for any
// other text.
bool ParseBizErrorRecord(const char* text, size_t length, BizErrorRecord* record);

// A business exception, the same fields in both forms. Its texts may hold
// line feeds, continued on lines indented by `indent` (FieldText).
struct BizExceptionRecord {
    RecordTime time;
    TextSpan level_name;
    int32_t level;  // 0 to 6, -1 for a name no level has
    int32_t err_no;
    TextSpan err_info;
    int32_t sys_err_no;
    TextSpan sys_err_info, location;
    int32_t function_id;
    size_t indent;
};

// The layout of the business exception log: its seven labelled lines in
// their order, "level" to "Function ID". False for any other text.
bool ParseBizExceptionRecord(const char* text, size_t length, BizExceptionRecord* record);

// The event form, from the event record it was parsed into: "Description"
// is the error text and "[number]", "Effect" "Function ID[id]", "Message"
// the system error text and "[number]". False when the event is no business
// exception (another number or module) or a value lacks its number.
bool BizExceptionOfEvent(const EventRecord& event, BizExceptionRecord* record);

}  // namespace torin_log

#endif
