#include "record_output.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "terminal_text.h"
#include "visible_text.h"

namespace torin_log_tool {

namespace {

std::string WithoutLineFeed(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') --length;
    return std::string(text, length);
}

// A multi-line text in the text output: its later lines indented under the
// value.
std::string Indented(const std::string& text) {
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '\n') shown += "    ";
    }
    return shown;
}

}  // namespace

std::string FormatTime(const torin_log::RecordTime& time) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string TimeOfLine(const char* line) {
    if (line == nullptr) return "";
    torin_log::RecordTime time;
    size_t length = std::strlen(line);
    if (torin_log::ReadRecordTime(line, length, &time)) return FormatTime(time);
    return WithoutLineFeed(line, length);
}

std::string ShownText(const char* text, size_t length) {
    return torin_host::ForTerminal(WithoutLineFeed(text, length));
}

std::string ShownText(const char* text) {
    return text != nullptr ? ShownText(text, std::strlen(text)) : "";
}

std::string ShownRecord(const std::string& bytes) {
    return torin_host::ForTerminal(bytes);
}

std::string ShownField(torin_log::TextSpan field, size_t indent) {
    std::vector<char> text(field.length + 1);
    size_t length = torin_log::FieldText(field, indent, text.data());
    return torin_host::ForTerminal(std::string(text.data(), length));
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& value) {
    out << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

nlohmann::ordered_json SysErrorJson(const torin_log::DetailRecord& record) {
    return nlohmann::ordered_json{{"Time", TimeOfLine(record.time_line)},
                                  {"BizErrno", record.err_no},
                                  {"BizErrinfo", ShownText(record.err_info)},
                                  {"SysErrno", record.sys_err_no},
                                  {"SysErrinfo", ShownText(record.sys_err_info)},
                                  {"Location", ShownText(record.location_text)},
                                  {"FunctionID", record.function_id}};
}

std::string SysErrorText(const torin_log::DetailRecord& record) {
    std::ostringstream out;
    out << "Time:       " << TimeOfLine(record.time_line) << "\n"
        << "BizErrno:   " << record.err_no << "\n"
        << "BizErrinfo: " << ShownText(record.err_info) << "\n"
        << "SysErrno:   " << record.sys_err_no << "\n"
        << "SysErrinfo: " << ShownText(record.sys_err_info) << "\n"
        << "Location:   " << ShownText(record.location_text) << "\n"
        << "FunctionID: " << record.function_id << "\n";
    return out.str();
}

nlohmann::ordered_json EventJson(const torin_log::EventRecord& event) {
    const size_t indent = event.indent;
    if (event.form == torin_log::EventForm::kUndefined) {
        return nlohmann::ordered_json{{"Time", FormatTime(event.time)},
                                      {"ID", event.id},
                                      {"Location", ShownField(event.location, indent)},
                                      {"undefined", true}};
    }
    return nlohmann::ordered_json{{"Time", FormatTime(event.time)},
                                  {"ID", event.id},
                                  {"Level", ShownField(event.level_name, indent)},
                                  {"Description", ShownField(event.description, indent)},
                                  {"Module", ShownField(event.module, indent)},
                                  {"Location", ShownField(event.location, indent)},
                                  {"Effect", ShownField(event.effect, indent)},
                                  {"Strategy", ShownField(event.strategy, indent)},
                                  {"Message", ShownField(event.message, indent)}};
}

std::string EventText(const torin_log::EventRecord& event) {
    std::ostringstream out;
    const size_t indent = event.indent;
    out << "Time:        " << FormatTime(event.time) << "\n"
        << "ID:          " << event.id << "\n";
    if (event.form == torin_log::EventForm::kUndefined) {
        out << "Location:    " << Indented(ShownField(event.location, indent)) << "\n"
            << "(not in the catalogue)\n";
        return out.str();
    }
    out << "Level:       " << ShownField(event.level_name, indent) << "\n"
        << "Description: " << Indented(ShownField(event.description, indent)) << "\n"
        << "Module:      " << Indented(ShownField(event.module, indent)) << "\n"
        << "Location:    " << Indented(ShownField(event.location, indent)) << "\n"
        << "Effect:      " << Indented(ShownField(event.effect, indent)) << "\n"
        << "Strategy:    " << Indented(ShownField(event.strategy, indent)) << "\n"
        << "Message:     " << Indented(ShownField(event.message, indent)) << "\n";
    return out.str();
}

void WriteText(std::ostream& out, const std::string& text, bool raw) {
    if (raw) {
        out << text;
    } else {
        out << VisibleText(text);
    }
}

}  // namespace torin_log_tool
