/*
 * Cuts a business error record or business exception into fields whose texts are spans into the
 * caller's buffer, so that buffer must outlive the result. The two text parsers clear the result,
 * read the time stamp, let one shared scan fill an array with a value for each label, and copy it
 * by index. The event form searches no labels but splits the values of an event already parsed.
 * After a false return the result may be partly filled.
 */
#include "format/error_kind_records.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "format/error_log_records.h"
#include "format/level_names.h"
#include "format/record_labels.h"

namespace torin_log {

namespace {

// Where `label` stands at the start of a line at or after `from`, or
// kNoLabel.
size_t LineWith(std::string_view text, size_t from, std::string_view label) {
    // A label quoted inside a line is passed over: the search moves on one character until a hit
    // follows a line feed or stands at index 0, which has no character before it to test.
    for (size_t at = text.find(label, from); at != std::string_view::npos;
         at = text.find(label, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') return at;
    }
    return kNoLabel;
}

// Reads the values of `labels`, each at a line start after the one before:
// a value runs to the line feed before the next label, the last one to the
// end of its line, which must end with a line feed. False when a label is
// missing or the last line is cut.
template <size_t N>
bool ReadLabelledLines(const char* text, size_t length, const char* const (&labels)[N],
                       TextSpan (&values)[N]) {
    const std::string_view all(text, length);
    const size_t first_feed = all.find('\n');
    if (first_feed == std::string_view::npos) return false;
    size_t from = first_feed + 1;
    size_t value = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t label = LineWith(all, from, labels[i]);
        if (label == kNoLabel) return false;
        // The character before a label is the line feed that ends the previous value. With a value
        // from 50 and the next label at 58, the span has 7 bytes, 50 to 56; earlier line feeds
        // stay in it, so a continued text is kept whole.
        if (i > 0) values[i - 1] = TextSpan{text + value, label - 1 - value};
        value = label + std::strlen(labels[i]);
        from = value;
    }
    // Both callers end their table with a number, so the last value stops at its first line feed.
    // Without one the number may be cut short, and the record is refused.
    const size_t feed = all.find('\n', value);
    if (feed == std::string_view::npos) return false;
    values[N - 1] = TextSpan{text + value, feed - value};
    return true;
}

int32_t NumberOf(TextSpan value) {
    return ReadNumber(value.text, value.text + value.length);
}

// A text followed by "[number]", as the event form writes its values:
// the text before the last "[", the number in the brackets.
bool SplitBracketedNumber(TextSpan value, TextSpan* text, int32_t* number) {
    const std::string_view all(value.text, value.length);
    // The text may hold brackets itself, so the last one counts: "read[2] failed[17]" gives
    // "read[2] failed" and 17. Empty brackets give 0, not a failure.
    const size_t open = all.rfind('[');
    if (open == std::string_view::npos || all.empty() || all.back() != ']') return false;
    *text = TextSpan{value.text, open};
    *number = ReadNumber(value.text + open + 1, value.text + value.length - 1);
    return true;
}

}  // namespace

bool ParseBizErrorRecord(const char* text, size_t length, BizErrorRecord* record) {
    *record = BizErrorRecord{};
    if (text == nullptr || !ReadRecordTime(text, length, &record->time)) return false;
    // This order is both the search order and the index used below; moving a label shifts the
    // assignments.
    static const char* const kLabels[] = {
        kBizCompanyErridLabel, kBizErrnoLabel,    kBizErrorCodeLabel,      kBizErrinfoLabel,
        kBizErrextinfoLabel,   kBizPlatCodeLabel, kBizPlatInfoLabel,       kBizLocationLabel,
        kBizFunctionIdLabel,   kBizFileNameLabel, kBizPacketLocationLabel, kBizPacketLengthLabel};
    TextSpan values[std::size(kLabels)];
    if (!ReadLabelledLines(text, length, kLabels, values)) return false;
    record->company_errid = values[0];
    record->biz_errno = NumberOf(values[1]);
    record->error_code = values[2];
    record->biz_errinfo = values[3];
    record->biz_errextinfo = values[4];
    record->plat_code = values[5];
    record->plat_info = values[6];
    record->location = values[7];
    record->function_id = NumberOf(values[8]);
    record->file_name = values[9];
    record->packet_location = NumberOf(values[10]);
    record->packet_length = NumberOf(values[11]);
    return true;
}

bool ParseBizExceptionRecord(const char* text, size_t length, BizExceptionRecord* record) {
    *record = BizExceptionRecord{};
    if (text == nullptr || !ReadRecordTime(text, length, &record->time)) return false;
    static const char* const kLabels[] = {kExceptionLevelLabel,         kExceptionErrorNoLabel,
                                          kExceptionErrorInfoLabel,     kExceptionSystemErrnoLabel,
                                          kExceptionSystemErrinfoLabel, kExceptionLocationLabel,
                                          kExceptionFunctionIdLabel};
    TextSpan values[std::size(kLabels)];
    if (!ReadLabelledLines(text, length, kLabels, values)) return false;
    record->level_name = values[0];
    // A name no level has gives -1 and does not refuse the record.
    record->level = LevelOfName(std::string_view(values[0].text, values[0].length));
    record->err_no = NumberOf(values[1]);
    record->err_info = values[2];
    record->sys_err_no = NumberOf(values[3]);
    record->sys_err_info = values[4];
    record->location = values[5];
    record->function_id = NumberOf(values[6]);
    // The texts still hold their continuation indents; FieldText needs this width to strip them.
    record->indent = kBizExceptionIndent;
    return true;
}

bool BizExceptionOfEvent(const EventRecord& event, BizExceptionRecord* record) {
    *record = BizExceptionRecord{};
    if (event.form != EventForm::kDefined || event.id != kBizExceptionEventId ||
        std::string_view(event.module.text, event.module.length) != kBizExceptionModule) {
        return false;
    }
    TextSpan effect_prefix;
    // The split text stops before the bracket, so the expected prefix is compared without its last
    // character: "Function ID[7]" splits into "Function ID" and 7.
    if (!SplitBracketedNumber(event.description, &record->err_info, &record->err_no) ||
        !SplitBracketedNumber(event.message, &record->sys_err_info, &record->sys_err_no) ||
        !SplitBracketedNumber(event.effect, &effect_prefix, &record->function_id) ||
        std::string_view(effect_prefix.text, effect_prefix.length) !=
            kBizExceptionEffectPrefix.substr(0, kBizExceptionEffectPrefix.size() - 1)) {
        return false;
    }
    record->time = event.time;
    record->level_name = event.level_name;
    record->level = event.level;
    record->location = event.location;
    record->indent = event.indent;
    return true;
}

}  // namespace torin_log
