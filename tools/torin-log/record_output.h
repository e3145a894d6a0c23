// How torin-log prints records: texts in UTF-8 (the framework's GBK texts
// converted as torin-host shows them), times as "YYYY-MM-DD hh:mm:ss",
// packets in hex, and JSON one object per line.
#ifndef TORIN_LOG_TOOL_RECORD_OUTPUT_H
#define TORIN_LOG_TOOL_RECORD_OUTPUT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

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

// Text output: `text` as VisibleText shows it, or with `raw` byte for byte.
void WriteText(std::ostream& out, const std::string& text, bool raw);

}  // namespace torin_log_tool

#endif
