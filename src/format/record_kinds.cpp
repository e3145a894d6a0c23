/*
 * Decides which record layout a text has and takes out its function id, level and packet length.
 * ClassifyRecord starts from kDamaged and tries system error, business error, business exception
 * and event in that order; once a layout is recognised, no later one is tried. The business error
 * and business exception layouts are recognised by the label on the second line and then searched
 * forward for their later lines, while the other two are left to the parsers. IsWholeBizError is a
 * separate test that looks at the outer lines only.
 */
#include "format/record_kinds.h"

#include <cstring>
#include <string_view>

#include "format/level_names.h"
#include "format/record_labels.h"

namespace torin_log {

namespace {

// A label that stands on a later line than the one a search starts on.
struct LaterLine {
    char text[64];
    size_t length;
};
template <size_t N>
constexpr LaterLine AfterLineFeed(const char (&label)[N]) {
    // N counts the label's closing NUL, and the line feed put in front takes its place in the
    // length: a label of 23 characters has N = 24, one feed and 23 characters.
    static_assert(N < sizeof(LaterLine::text), "a label fits");
    LaterLine line{{'\n'}, N};
    for (size_t i = 0; i + 1 < N; ++i) line.text[i + 1] = label[i];
    return line;
}
constexpr LaterLine kBizFunctionLine = AfterLineFeed(kBizFunctionIdLabel);
constexpr LaterLine kBizLastLine = AfterLineFeed(kBizPacketLengthLabel);
constexpr LaterLine kExceptionLastLine = AfterLineFeed(kExceptionFunctionIdLabel);

// Where the line after the time-stamp line begins, or `length`.
size_t SecondLine(const char* text, size_t length) {
    const void* feed = std::memchr(text, '\n', length);
    return feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1
                           : length;
}

bool StartsWith(const char* text, size_t length, size_t at, const char* prefix) {
    // `at` must not exceed `length`: the subtraction is unsigned and would wrap to a huge count.
    // SecondLine returns at most `length`, which here simply fails the test.
    size_t prefix_length = std::strlen(prefix);
    return length - at >= prefix_length && std::memcmp(text + at, prefix, prefix_length) == 0;
}

// Where the value after `label` on a line after `from` starts, or kNoLabel.
size_t ValueAfter(const char* text, size_t length, size_t from, const LaterLine& label) {
    if (from >= length) return kNoLabel;
    // The label carries its own line feed, so the same words in the middle of a line do not match,
    // nor does the line that begins at `from`.
    const size_t hit =
        std::string_view(text, length).find(std::string_view(label.text, label.length), from);
    return hit != std::string_view::npos ? hit + label.length : kNoLabel;
}

// Whether the record's last line (the one its closing line feed ends)
// begins with `prefix`.
bool LastLineStartsWith(const char* text, size_t length, const char* prefix) {
    if (length < 2 || text[length - 1] != '\n') return false;
    // The closing feed is left out so that rfind meets the one before the last line: for "a\nb\n"
    // it searches "a\nb", finds 1, and the last line starts at 2.
    const size_t feed = std::string_view(text, length - 1).rfind('\n');
    if (feed == std::string_view::npos) return false;
    const size_t line = feed + 1;
    return StartsWith(text, length, line, prefix);
}

// The level named at the start of the line at `name`.
int32_t LevelOf(const char* name, size_t length) {
    const void* feed = std::memchr(name, '\n', length);
    if (feed != nullptr) length = static_cast<size_t>(static_cast<const char*>(feed) - name);
    return LevelOfName(std::string_view(name, length));
}

bool IsBizExceptionEvent(const EventRecord& event) {
    return event.form == EventForm::kDefined && event.id == kBizExceptionEventId &&
           std::string_view(event.module.text, event.module.length) == kBizExceptionModule;
}

}  // namespace

const char* RecordKindName(RecordKind kind) {
    // Indexed by the enum's value, so the names must stay in the order of RecordKind.
    static const char* const kNames[kRecordKindCount] = {
        "sys_error",           "biz_error",     "event",  "undefined_event",
        "biz_exception_event", "biz_exception", "damaged"};
    return kNames[static_cast<int>(kind)];
}

bool HasFunctionId(RecordKind kind) {
    return kind == RecordKind::kSysError || kind == RecordKind::kBizError ||
           kind == RecordKind::kBizException || kind == RecordKind::kBizExceptionLog;
}

bool IsWholeBizError(const char* text, size_t length) {
    // The function id line is not looked for here, though ClassifyRecord needs it for kBizError.
    return StartsWith(text, length, SecondLine(text, length), kBizCompanyErridLabel) &&
           LastLineStartsWith(text, length, kBizPacketLengthLabel);
}

void ClassifyRecord(const char* text, size_t length, ClassifiedRecord* record) {
    // Set before the first return, so a text that fits no layout leaves with these values. `keys`
    // and `event` are not reset and mean something only for their own kinds.
    record->kind = RecordKind::kDamaged;
    record->function_id = 0;
    record->level = -1;
    record->packet_length = 0;
    if (ParseSummaryText(text, length, &record->keys)) {
        record->kind = RecordKind::kSysError;
        record->function_id = record->keys.function_id;
        // The offset is used unchecked, which relies on ParseSummaryText accepting only texts that
        // have this line.
        size_t packet = FindLabel(text, length, 0, kPacketLengthLabel);
        record->packet_length = ReadNumber(text + packet + kLabelLength, text + length);
        return;
    }
    size_t second = SecondLine(text, length);
    if (StartsWith(text, length, second, kBizCompanyErridLabel)) {
        size_t function = ValueAfter(text, length, second, kBizFunctionLine);
        size_t packet =
            function == kNoLabel ? kNoLabel : ValueAfter(text, length, function, kBizLastLine);
        // Also reached when the function id line is missing, or stands only after the packet
        // length line: the record stays kDamaged with id 0.
        if (packet == kNoLabel) return;
        record->kind = RecordKind::kBizError;
        record->packet_length = ReadNumber(text + packet, text + length);
        // The range runs to the end of the record, not of the line, so ReadNumber itself has to
        // stop after the digits.
        record->function_id = ReadNumber(text + function, text + length);
        return;
    }
    if (StartsWith(text, length, second, kExceptionLevelLabel)) {
        size_t function = ValueAfter(text, length, second, kExceptionLastLine);
        if (function == kNoLabel) return;
        record->kind = RecordKind::kBizException;
        record->function_id = ReadNumber(text + function, text + length);
        size_t name = second + std::strlen(kExceptionLevelLabel);
        record->level = LevelOf(text + name, length - name);
        return;
    }
    if (ParseEventRecord(text, length, &record->event)) {
        record->level = record->event.level;
        if (record->event.form == EventForm::kUndefined) {
            record->kind = RecordKind::kUndefinedEvent;
        } else if (IsBizExceptionEvent(record->event)) {
            record->kind = RecordKind::kBizExceptionLog;
            // "Effect = Function ID[<id>]"
            const TextSpan& effect = record->event.effect;
            const char* open =
                static_cast<const char*>(std::memchr(effect.text, '[', effect.length));
            // For "Function ID[105]" the range read is "105]"; an effect without a bracket leaves
            // the id 0.
            if (open != nullptr) {
                record->function_id = ReadNumber(open + 1, effect.text + effect.length);
            }
        } else {
            record->kind = RecordKind::kEvent;
        }
    }
}

}  // namespace torin_log
