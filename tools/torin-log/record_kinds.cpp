/*
 * Decides what kind a log record is from its text alone and extracts the few values needed without
 * a full field parse: function id, level and packet length. ClassifyRecord tries the forms in a
 * fixed order, first the system error, then the two business forms known by their second line,
 * then the event, and the first form that fits settles the result. A record that fits none, or
 * lacks a label its form needs, stays kDamaged. The helpers work on a pointer and a length and do
 * not expect a terminating zero in the record text.
 */
#include "record_kinds.h"

#include <cstring>

#include "records/level_names.h"
#include "records/sys_error_labels.h"

namespace torin_log_tool {

namespace {

using torin_log::FindLabel;
using torin_log::kNoLabel;

// The first and last lines of a business error record, and its function id.
constexpr char kBizFirstLabel[] = "\t\t\t\tCompany errid    = ";
// The leading line feed ties a search for this label to the start of a line, so the same words in
// the middle of a line do not match.
constexpr char kBizFunctionLabel[] = "\n\t\t\t\tFunction ID      = ";
constexpr char kBizLastLabel[] = "\n\t\t\t\tPacket Length    = ";
// The first and last lines of a business exception in its own log.
constexpr char kExceptionFirstLabel[] = "            level           = ";
constexpr char kExceptionLastLabel[] = "\n            Function ID     = ";

// Where the line after the time-stamp line begins, or `length`.
size_t SecondLine(const char* text, size_t length) {
    // With no line feed the result is `length`, which StartsWith accepts as a position and where
    // no label can match.
    const void* feed = std::memchr(text, '\n', length);
    return feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1
                           : length;
}

// `at` must not exceed `length`: the subtraction is unsigned and would wrap to a huge value,
// letting memcmp read past the text.
bool StartsWith(const char* text, size_t length, size_t at, const char* prefix) {
    size_t prefix_length = std::strlen(prefix);
    return length - at >= prefix_length && std::memcmp(text + at, prefix, prefix_length) == 0;
}

// Where the value after `label` (which begins with a line feed) starts, or
// kNoLabel.
size_t ValueAfter(const char* text, size_t length, size_t from, const char* label) {
    size_t label_length = std::strlen(label);
    if (from >= length) return kNoLabel;
    const char* hit =
        static_cast<const char*>(memmem(text + from, length - from, label, label_length));
    return hit != nullptr ? static_cast<size_t>(hit - text) + label_length : kNoLabel;
}

// Whether the record's last line (the one its closing line feed ends)
// begins with `prefix`.
bool LastLineStartsWith(const char* text, size_t length, const char* prefix) {
    // A record cut off in the middle of its last line has no closing line feed and is rejected
    // here.
    if (length < 2 || text[length - 1] != '\n') return false;
    // Searching only the first length - 1 bytes skips the closing line feed, so the hit is the
    // feed before the last line. A text of one line has none and gives false.
    const void* feed = memrchr(text, '\n', length - 1);
    if (feed == nullptr) return false;
    size_t line = static_cast<size_t>(static_cast<const char*>(feed) - text) + 1;
    return StartsWith(text, length, line, prefix);
}

// Matches a level name only when it is followed by a line feed or the end of the text, so a longer
// word that merely begins with a known name is not taken for it. Gives -1 when no name fits.
int32_t LevelOf(const char* name, size_t length) {
    for (int32_t level = 0; level < torin_log::kLevelCount; ++level) {
        const char* known = torin_log::LevelName(level);
        size_t known_length = std::strlen(known);
        if (length >= known_length && std::memcmp(name, known, known_length) == 0 &&
            (length == known_length || name[known_length] == '\n')) {
            return level;
        }
    }
    return -1;
}

bool IsBizExceptionEvent(const torin_log::EventRecord& event) {
    return event.form == torin_log::EventForm::kDefined && event.id == 4 &&
           event.module.length == 3 && std::memcmp(event.module.text, "QXA", 3) == 0;
}

}  // namespace

const char* RecordKindName(RecordKind kind) {
    // Indexed by the numeric value of the kind, so the names must stay in the order of the
    // enumerators.
    static const char* const kNames[kRecordKindCount] = {
        "sys_error",           "biz_error",     "event",  "undefined_event",
        "biz_exception_event", "biz_exception", "damaged"};
    return kNames[static_cast<int>(kind)];
}

bool HasFunctionId(RecordKind kind) {
    return kind == RecordKind::kSysError || kind == RecordKind::kBizError ||
           kind == RecordKind::kBizException || kind == RecordKind::kBizExceptionLog;
}

bool ReadWholeSysError(const char* text, size_t length, torin_log::SummaryRecord* summary) {
    // Parsing alone is not enough: the packet length line must also be the last one, with its line
    // feed, for the record to count as whole.
    return torin_log::ParseSummaryText(text, length, summary) &&
           LastLineStartsWith(text, length, torin_log::kPacketLengthLabel);
}

bool IsWholeBizError(const char* text, size_t length) {
    // The + 1 skips the label's leading line feed, because the comparison starts at the first
    // character of the line.
    return StartsWith(text, length, SecondLine(text, length), kBizFirstLabel) &&
           LastLineStartsWith(text, length, kBizLastLabel + 1);
}

void ClassifyRecord(const char* text, size_t length, ClassifiedRecord* record) {
    // These defaults stand on every early return below, so a failed form leaves a damaged record
    // with function id 0, level -1 and packet length 0.
    record->kind = RecordKind::kDamaged;
    record->function_id = 0;
    record->level = -1;
    record->packet_length = 0;
    if (ReadWholeSysError(text, length, &record->summary)) {
        record->kind = RecordKind::kSysError;
        record->function_id = record->summary.function_no;
        size_t packet = FindLabel(text, length, 0, torin_log::kPacketLengthLabel);
        record->packet_length =
            torin_log::ReadNumber(text + packet + torin_log::kLabelLength, text + length);
        return;
    }
    size_t second = SecondLine(text, length);
    if (StartsWith(text, length, second, kBizFirstLabel)) {
        // The packet label is searched only after the function id's value, so both must be present
        // in this order. If either is missing the record is damaged and is not tried as an event.
        size_t function = ValueAfter(text, length, second, kBizFunctionLabel);
        size_t packet =
            function == kNoLabel ? kNoLabel : ValueAfter(text, length, function, kBizLastLabel);
        if (packet == kNoLabel) return;
        record->kind = RecordKind::kBizError;
        record->packet_length = torin_log::ReadNumber(text + packet, text + length);
        record->function_id = torin_log::ReadNumber(text + function, text + length);
        return;
    }
    if (StartsWith(text, length, second, kExceptionFirstLabel)) {
        size_t function = ValueAfter(text, length, second, kExceptionLastLabel);
        if (function == kNoLabel) return;
        record->kind = RecordKind::kBizException;
        record->function_id = torin_log::ReadNumber(text + function, text + length);
        // StartsWith has matched the label at `second`, so `name` is at most `length` and the
        // remaining length cannot wrap.
        size_t name = second + std::strlen(kExceptionFirstLabel);
        record->level = LevelOf(text + name, length - name);
        return;
    }
    if (torin_log::ParseEventRecord(text, length, &record->event)) {
        record->level = record->event.level;
        if (record->event.form == torin_log::EventForm::kUndefined) {
            record->kind = RecordKind::kUndefinedEvent;
        } else if (IsBizExceptionEvent(record->event)) {
            record->kind = RecordKind::kBizExceptionLog;
            // "Effect = Function ID[<id>]"
            const torin_log::TextSpan& effect = record->event.effect;
            const char* open =
                static_cast<const char*>(std::memchr(effect.text, '[', effect.length));
            // Without a bracket the function id stays 0, yet the kind is still kBizExceptionLog.
            // With "Function ID[42]" reading starts at the 4.
            if (open != nullptr) {
                record->function_id = torin_log::ReadNumber(open + 1, effect.text + effect.length);
            }
        } else {
            record->kind = RecordKind::kEvent;
        }
    }
}

}  // namespace torin_log_tool
