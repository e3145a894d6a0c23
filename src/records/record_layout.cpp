#include "records/record_layout.h"

#include <cstring>

#include "format/level_names.h"
#include "format/record_labels.h"
#include "platform/always_inline.h"
#include "records/byte_copy.h"
#include "records/continuation_lines.h"
#include "records/event_head_cache.h"
#include "records/layout_pieces.h"
#include "records/message_format.h"
#include "records/record_appender.h"

namespace torin_log {

using namespace std::string_view_literals;

namespace {

// Both piece writers print a null text as empty, so a text whose absence should be visible has to
// pass through here first.
const char* OrNullText(const char* text) {
    return text != nullptr ? text : "(null)";
}

// "{app}::location", the Location value of every record kind, with
// continuation lines of `indent` (the error records have it on one line). The
// application name is a configured text like any other: it gets the line
// treatment of the caller's location.
template <class Pieces>
void AddContinuedLocation(Pieces& pieces, const char* app_name, const char* location,
                          size_t indent) {
    pieces.Fixed("{"sv);
    pieces.ContinuedText(app_name, indent);
    pieces.Fixed("}::"sv);
    pieces.ContinuedText(location, indent);
}

}  // namespace

int LayOutEventHead(char* buffer, size_t capacity, std::string_view time_stamp,
                    const EventBlockFields& fields, size_t* length) {
    return LayOutEventHead(buffer, capacity, time_stamp, fields, nullptr, length);
}

int LayOutEventHead(char* buffer, size_t capacity, std::string_view time_stamp,
                    const EventBlockFields& fields, EventHeadCache* cache, size_t* length) {
    *length = 0;
    if (buffer == nullptr || capacity == 0) return torin::kWriteNoBuffer;
    if (capacity < 2) return torin::kWriteTooLong;
    // The head must leave at least one byte besides the terminator, where a
    // cut record puts its closing line feed; a head that does not is refused
    // whole, so nothing is ever cut here.
    const EventHeadKey key{fields.no,     fields.level,    fields.description,
                           fields.module, fields.app_name, fields.app_name_number,
                           fields.effect, fields.stratage};
    const EventHeadCache::Blocks* cached = cache != nullptr ? cache->Find(key) : nullptr;
    int result = torin::kWriteOk;
    if (cached != nullptr && LayOutCachedEventHead(buffer, capacity, time_stamp, *cached,
                                                   fields.location, &result, length)) {
        return result;
    }
    RecordAppender pieces(buffer, capacity - 2);
    pieces.Fixed(time_stamp);
    size_t location_begin = 0, location_end = 0;
    if (cached != nullptr) {
        pieces.Fixed(cached->before_location());
        pieces.ContinuedText(fields.location, kEventIndent);
        pieces.Fixed(cached->after_location());
    } else {
        pieces.Fixed(kEventIdLabel);
        pieces.Number(fields.no);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventDescriptionLabel);
        pieces.ContinuedText(OrNullText(fields.description), kEventIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventLevelLabel);
        pieces.Fixed(LevelName(fields.level));
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventModuleLabel);
        pieces.ContinuedText(OrNullText(fields.module), kEventIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventLocationLabel);
        pieces.Fixed("{"sv);
        pieces.ContinuedText(fields.app_name, kEventIndent);
        pieces.Fixed("}::"sv);
        location_begin = pieces.length();
        pieces.ContinuedText(fields.location, kEventIndent);
        location_end = pieces.length();
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventEffectLabel);
        pieces.ContinuedText(OrNullText(fields.effect), kEventIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventStrategyLabel);
        pieces.ContinuedText(OrNullText(fields.stratage), kEventIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventMessageLabel);
    }
    if (!pieces.fits()) return torin::kWriteTooLong;
    *length = pieces.length();
    buffer[*length] = '\0';
    if (cache != nullptr && cached == nullptr) {
        const size_t stamp = time_stamp.size();
        cache->Keep(key, std::string_view(buffer + stamp, location_begin - stamp),
                    std::string_view(buffer + location_end, *length - location_end));
    }
    return torin::kWriteOk;
}

namespace {

// Ends the record after a message of `printed` bytes (of which the buffer
// holds what fits) with a line feed; the record's length. A message its
// printer found without a line feed (`may_hold_line_feed` false) is not
// scanned again.
TORIN_ALWAYS_INLINE size_t EndEventMessage(char* buffer, size_t capacity, size_t head_length,
                                           int printed, bool may_hold_line_feed = true) {
    char* message = buffer + head_length;
    const size_t room = capacity - head_length;
    if (printed < 0) printed = 0;  // an encoding error shows as an empty message
    // The message keeps at most `room` - 2 bytes, leaving the record's last
    // line feed and the terminator; a longer one is cut.
    const size_t limit = room - 2;
    size_t length = static_cast<size_t>(printed);
    const size_t held = length < room - 1 ? length : room - 1;  // what FormatMessageText wrote
    if (may_hold_line_feed && HoldsLineBreak(message, held)) {
        length = ContinueInPlace(message, held, limit, kEventIndent);
    } else if (length > limit) {
        length = limit;
    }
    const size_t end = head_length + length;
    buffer[end] = '\n';
    buffer[end + 1] = '\0';
    return end + 1;
}

}  // namespace

size_t AppendEventMessage(char* buffer, size_t capacity, size_t head_length, const char* format,
                          va_list values) {
    // Printing consumes `values`; a caller that needs them again must take a va_copy beforehand.
    const int printed = FormatMessageText(buffer + head_length, capacity - head_length,
                                          format != nullptr ? format : "", values);
    return EndEventMessage(buffer, capacity, head_length, printed);
}

size_t AppendEventMessage(char* buffer, size_t capacity, size_t head_length,
                          const MessagePlan& plan, va_list values) {
    if (!plan.plain()) {
        return AppendEventMessage(buffer, capacity, head_length, plan.format(), values);
    }
    bool line_feed = true;
    const int printed =
        plan.Format(buffer + head_length, capacity - head_length, values, &line_feed);
    return EndEventMessage(buffer, capacity, head_length, printed, line_feed);
}

size_t LayOutUndefinedEvent(char* buffer, size_t capacity, std::string_view time_stamp,
                            int32_t event_no, const char* location) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        pieces.Fixed(kUndefinedEventIdLabel);
        pieces.Number(event_no);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kUndefinedEventLocationLabel);
        pieces.ContinuedText(OrNullText(location), kUndefinedEventIndent);
        pieces.Fixed("\n"sv);
    });
}

size_t LayOutBizExceptionEvent(char* buffer, size_t capacity, std::string_view time_stamp,
                               const BizExceptionFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        pieces.Fixed(kEventIdLabel);
        pieces.Number(kBizExceptionEventId);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventDescriptionLabel);
        pieces.ContinuedText(fields.err_info, kEventIndent);
        pieces.Fixed("["sv);
        pieces.Number(fields.err_no);
        pieces.Fixed("]\n"sv);
        pieces.Fixed(kEventLevelLabel);
        pieces.Fixed(LevelName(fields.level));
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventModuleLabel);
        pieces.Fixed(kBizExceptionModule);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventLocationLabel);
        AddContinuedLocation(pieces, fields.app_name, fields.location, kEventIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventEffectLabel);
        pieces.Fixed(kBizExceptionEffectPrefix);
        pieces.Number(fields.function_id);
        pieces.Fixed("]\n"sv);
        pieces.Fixed(kEventStrategyLabel);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kEventMessageLabel);
        pieces.ContinuedText(fields.sys_err_info, kEventIndent);
        pieces.Fixed("["sv);
        pieces.Number(fields.sys_err_no);
        pieces.Fixed("]\n"sv);
    });
}

size_t LayOutBizException(char* buffer, size_t capacity, std::string_view time_stamp,
                          const BizExceptionFields& fields) {
    return LayOutPieces(buffer, capacity, [&](auto& pieces) {
        pieces.Fixed(time_stamp);
        pieces.Fixed(kExceptionLevelLabel);
        pieces.Fixed(LevelName(fields.level));
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionErrorNoLabel);
        pieces.Number(fields.err_no);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionErrorInfoLabel);
        pieces.ContinuedText(fields.err_info, kBizExceptionIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionSystemErrnoLabel);
        pieces.Number(fields.sys_err_no);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionSystemErrinfoLabel);
        pieces.ContinuedText(fields.sys_err_info, kBizExceptionIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionLocationLabel);
        AddContinuedLocation(pieces, fields.app_name, fields.location, kBizExceptionIndent);
        pieces.Fixed("\n"sv);
        pieces.Fixed(kExceptionFunctionIdLabel);
        pieces.Number(fields.function_id);
        pieces.Fixed("\n"sv);
    });
}

}  // namespace torin_log
