// How torin-log prints records: the fields of each record kind, in text and
// in JSON, for show, events and follow alike; texts in UTF-8 (the
// framework's GBK texts converted as torin-host shows them), times as
// "YYYY-MM-DD hh:mm:ss", packets in hex, and JSON one object per line. The
// field names are those of the table in docs/torin-log.md.
#ifndef TORIN_LOG_TOOL_RECORD_OUTPUT_H
#define TORIN_LOG_TOOL_RECORD_OUTPUT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "format/error_kind_records.h"
#include "format/event_log_records.h"
#include "format/record_kinds.h"
#include "query/record_bounds.h"

namespace torin_log_tool {

std::string FormatTime(const torin_log::RecordTime& time);
// A record's time-stamp line as FormatTime shows it, or the line itself
// (without its line feed) when it does not read.
std::string TimeOfLine(const char* line);
// A text of a record as UTF-8, without the line feed that ends its line.
std::string ShownText(const char* text, size_t length);
std::string ShownText(const char* text);
// A record's whole text, closing line feed included, as UTF-8.
std::string ShownRecord(const std::string& bytes);
// An event field without its continuation indents, as UTF-8.
std::string ShownField(torin_log::TextSpan field, size_t indent);
std::string Hex(const std::string& bytes);

// One line of JSON, invalid UTF-8 replaced.
void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& value);

// A system error record as "GetLogByIndex" answers it: "Time", "BizErrno",
// "BizErrinfo", "SysErrno", "SysErrinfo", "Location", "FunctionID" (the
// packet is added by the caller).
nlohmann::ordered_json SysErrorJson(const torin_log::DetailRecord& record);
std::string SysErrorText(const torin_log::DetailRecord& record);

// An event record: "Time", "ID", "Level" (its name), "Description",
// "Module", "Location", "Effect", "Strategy", "Message"; the short form of an
// undefined event has "Time", "ID", "Location" and "undefined": true.
nlohmann::ordered_json EventJson(const torin_log::EventRecord& event);
std::string EventText(const torin_log::EventRecord& event);

// A business error record: "Time", "CompanyErrid", "BizErrno", "ErrorCode",
// "BizErrinfo", "BizErrextinfo", "PlatCode", "PlatInfo", "Location",
// "FunctionID" (the packet is added by the caller).
nlohmann::ordered_json BizErrorJson(const torin_log::BizErrorRecord& record);
std::string BizErrorText(const torin_log::BizErrorRecord& record);

// A business exception of either form: "Time", "Level" (its name),
// "ErrorNo", "ErrorInfo", "SysErrno", "SysErrinfo", "Location", "FunctionID".
nlohmann::ordered_json BizExceptionJson(const torin_log::BizExceptionRecord& record);
std::string BizExceptionText(const torin_log::BizExceptionRecord& record);

// One record's fields, each kind parsed by the format's reader of it.
struct RecordFields {
    torin_log::RecordKind kind = torin_log::RecordKind::kDamaged;
    // kSysError: the fields the error-log reader's ParseDetailAt gives, as
    // "GetLogByIndex" answers them; owned by that reader.
    const torin_log::DetailRecord* sys_error = nullptr;
    torin_log::BizErrorRecord biz_error{};          // kBizError
    torin_log::BizExceptionRecord biz_exception{};  // kBizException, kBizExceptionLog
    torin_log::EventRecord event{};                 // kEvent, kUndefinedEvent
};

// The fields of a record of any kind but kSysError (`classified` is what
// ClassifyRecord told of `text`), parsed into `fields`; false when they do
// not read (kDamaged among them). A system error's fields come from the
// error-log reader: set `sys_error` and the kind.
bool ParseRecordFields(const torin_log::ClassifiedRecord& classified, const char* text,
                       size_t length, RecordFields* fields);

// The JSON object of a record: "file" (its path as the command reached
// it), "offset", "kind" (RecordKindName), then the fields of its kind. The
// caller adds what is not in the record's text (a packet, the text itself).
nlohmann::ordered_json RecordJson(const std::string& file, uint64_t offset,
                                  const RecordFields& fields);
// The text of a record: a line "FILE:OFFSET KIND", then a line per field.
std::string RecordText(const std::string& file, uint64_t offset, const RecordFields& fields);

// Text output: `text` as VisibleText shows it, or with `raw` byte for byte.
void WriteText(std::ostream& out, const std::string& text, bool raw);

}  // namespace torin_log_tool

#endif
