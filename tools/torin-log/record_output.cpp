/*
 * Turns parsed log records into JSON objects and aligned text. ParseRecordFields fills the member
 * of RecordFields that belongs to the record's kind; RecordJson and RecordText then go through
 * ShowFields, which picks that member by the kind and hands it to AsJson or AsText, and these call
 * the formatter for the type. Record texts pass through ShownText or ShownField on the way, which
 * convert them for display. A kind with no fields to show still gets its file, offset and kind.
 */
#include "record_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "terminal_text.h"
#include "visible_text.h"

namespace torin_log_tool {

namespace {

// Removes one line feed at most, so blank lines that belong to the text itself survive.
std::string WithoutLineFeed(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') --length;
    return std::string(text, length);
}

// A multi-line text in the text output: its later lines indented under the
// value.
std::string Indented(const std::string& text) {
    // "a\nb" becomes "a\n    b". The spaces follow every line feed, including one at the very end
    // of the text.
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '\n') shown += "    ";
    }
    return shown;
}

// Text lines "Name:  value" of the fields of a JSON object, the values in
// one column, a multi-line value's later lines indented.
std::string FieldLines(const nlohmann::ordered_json& fields) {
    size_t width = 0;
    // The extra 2 leaves room for the colon and at least one space. With "BizErrextinfo" (13
    // characters) as the longest name, the column is 15 wide and "Time:" is padded with ten
    // spaces.
    for (const auto& field : fields.items()) width = std::max(width, field.key().size() + 2);
    std::string text;
    for (const auto& field : fields.items()) {
        std::string name = field.key() + ":";
        name.resize(width, ' ');
        const nlohmann::ordered_json& value = field.value();
        // A string is taken as its plain value, since dump() would put quotes around it and escape
        // its line feeds, leaving Indented nothing to indent. Numbers go through dump().
        text += name + Indented(value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
    }
    return text;
}

}  // namespace

std::string FormatTime(const torin_log::RecordTime& time) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string TimeOfLine(const char* line) {
    // A null line gives an empty time; this test must come before strlen.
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
    // A null text is shown as empty, so the formatters can pass a record's optional texts without
    // testing them first.
    return text != nullptr ? ShownText(text, std::strlen(text)) : "";
}

std::string ShownRecord(const std::string& bytes) {
    return torin_host::ForTerminal(bytes);
}

std::string ShownField(torin_log::TextSpan field, size_t indent) {
    // The extra byte keeps the buffer from being empty when the field is. FieldText returns the
    // length it wrote, and only that many bytes are converted.
    std::vector<char> text(field.length + 1);
    size_t length = torin_log::FieldText(field, indent, text.data());
    return torin_host::ForTerminal(std::string(text.data(), length));
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The bytes must be unsigned: a plain char of 0x80 or more may be negative, and its shifted
    // value would index before kDigits. Byte 0xa7 gives "a7", high half first.
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& value) {
    // The indent of -1 keeps the object on one line, and line feeds inside strings are escaped.
    // With the library's default handler, invalid UTF-8 would throw instead of being replaced.
    out << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

nlohmann::ordered_json SysErrorJson(const torin_log::DetailRecord& record) {
    // ordered_json keeps the keys in the order written here, which is therefore the order of the
    // output.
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
    // The undefined form returns before the level, description and other catalogue fields are
    // touched. EventText makes the same split, so a change to the fields has to be made in both.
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
        // Only the texts that may run over several lines go through Indented; the time and the
        // number above need no such care.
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

nlohmann::ordered_json BizErrorJson(const torin_log::BizErrorRecord& record) {
    return nlohmann::ordered_json{{"Time", FormatTime(record.time)},
                                  {"CompanyErrid", ShownField(record.company_errid, 0)},
                                  {"BizErrno", record.biz_errno},
                                  {"ErrorCode", ShownField(record.error_code, 0)},
                                  {"BizErrinfo", ShownField(record.biz_errinfo, 0)},
                                  {"BizErrextinfo", ShownField(record.biz_errextinfo, 0)},
                                  {"PlatCode", ShownField(record.plat_code, 0)},
                                  {"PlatInfo", ShownField(record.plat_info, 0)},
                                  {"Location", ShownField(record.location, 0)},
                                  {"FunctionID", record.function_id}};
}

std::string BizErrorText(const torin_log::BizErrorRecord& record) {
    // The text is built from the JSON object, so a field added or renamed there changes both
    // outputs and the column width follows by itself. BizExceptionText works the same way.
    return FieldLines(BizErrorJson(record));
}

nlohmann::ordered_json BizExceptionJson(const torin_log::BizExceptionRecord& record) {
    const size_t indent = record.indent;
    return nlohmann::ordered_json{{"Time", FormatTime(record.time)},
                                  {"Level", ShownField(record.level_name, indent)},
                                  {"ErrorNo", record.err_no},
                                  {"ErrorInfo", ShownField(record.err_info, indent)},
                                  {"SysErrno", record.sys_err_no},
                                  {"SysErrinfo", ShownField(record.sys_err_info, indent)},
                                  {"Location", ShownField(record.location, indent)},
                                  {"FunctionID", record.function_id}};
}

std::string BizExceptionText(const torin_log::BizExceptionRecord& record) {
    return FieldLines(BizExceptionJson(record));
}

bool ParseRecordFields(const torin_log::ClassifiedRecord& classified, const char* text,
                       size_t length, RecordFields* fields) {
    using torin_log::RecordKind;
    // The kind is set even when the call then returns false, so the caller can still print the
    // record's heading. Clearing the pointer keeps a reused RecordFields from holding a system
    // error of an earlier record; the other members may keep old values and count only when the
    // kind selects them.
    fields->kind = classified.kind;
    fields->sys_error = nullptr;
    switch (classified.kind) {
        case RecordKind::kBizError:
            return torin_log::ParseBizErrorRecord(text, length, &fields->biz_error);
        case RecordKind::kBizException:
            return torin_log::ParseBizExceptionRecord(text, length, &fields->biz_exception);
        case RecordKind::kBizExceptionLog:
            // This kind is an event in form, so its exception fields are derived from the event
            // that ClassifyRecord already parsed, not from the text.
            return torin_log::BizExceptionOfEvent(classified.event, &fields->biz_exception);
        case RecordKind::kEvent:
        case RecordKind::kUndefinedEvent:
            fields->event = classified.event;
            return true;
        // System errors end here too, because their fields are not parsed from the text in this
        // function.
        default:
            return false;
    }
}

namespace {

// Calls `shown` with the parsed record of the fields' kind, or its Empty().
template <typename Shown>
auto ShowFields(const RecordFields& fields, const Shown& shown) -> decltype(shown.Empty()) {
    using torin_log::RecordKind;
    // The return type is that of Empty(), so every overload of `shown` must give a type that
    // converts to it. A new kind without a case here would print no fields.
    switch (fields.kind) {
        case RecordKind::kSysError:
            // A system error whose pointer was not set is treated as having no fields rather than
            // dereferenced.
            if (fields.sys_error != nullptr) return shown(*fields.sys_error);
            break;
        case RecordKind::kBizError:
            return shown(fields.biz_error);
        case RecordKind::kBizException:
        case RecordKind::kBizExceptionLog:
            return shown(fields.biz_exception);
        case RecordKind::kEvent:
        case RecordKind::kUndefinedEvent:
            return shown(fields.event);
        default:
            break;
    }
    return shown.Empty();
}

// One overload for each record type lets ShowFields choose the formatter at compile time.
struct AsJson {
    nlohmann::ordered_json operator()(const torin_log::DetailRecord& r) const {
        return SysErrorJson(r);
    }
    nlohmann::ordered_json operator()(const torin_log::BizErrorRecord& r) const {
        return BizErrorJson(r);
    }
    nlohmann::ordered_json operator()(const torin_log::BizExceptionRecord& r) const {
        return BizExceptionJson(r);
    }
    nlohmann::ordered_json operator()(const torin_log::EventRecord& r) const {
        return EventJson(r);
    }
    // This must be an object and not a null value, since RecordJson merges it with update(), which
    // throws on anything but an object.
    nlohmann::ordered_json Empty() const { return nlohmann::ordered_json::object(); }
};

struct AsText {
    std::string operator()(const torin_log::DetailRecord& r) const { return SysErrorText(r); }
    std::string operator()(const torin_log::BizErrorRecord& r) const { return BizErrorText(r); }
    std::string operator()(const torin_log::BizExceptionRecord& r) const {
        return BizExceptionText(r);
    }
    std::string operator()(const torin_log::EventRecord& r) const { return EventText(r); }
    std::string Empty() const { return ""; }
};

}  // namespace

nlohmann::ordered_json RecordJson(const std::string& file, uint64_t offset,
                                  const RecordFields& fields) {
    nlohmann::ordered_json value{
        {"file", file}, {"offset", offset}, {"kind", torin_log::RecordKindName(fields.kind)}};
    // New keys are appended, so the file, offset and kind stay in front. A field bearing one of
    // those three names would overwrite the value set above.
    value.update(ShowFields(fields, AsJson{}));
    return value;
}

std::string RecordText(const std::string& file, uint64_t offset, const RecordFields& fields) {
    // An event at offset 120 of "a.log" begins with the line "a.log:120 event". For a damaged
    // record that line is the whole text, as Empty() adds nothing.
    return file + ":" + std::to_string(offset) + " " + torin_log::RecordKindName(fields.kind) +
           "\n" + ShowFields(fields, AsText{});
}

void WriteText(std::ostream& out, const std::string& text, bool raw) {
    if (raw) {
        out << text;
    } else {
        out << VisibleText(text);
    }
}

}  // namespace torin_log_tool
