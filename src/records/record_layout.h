// The byte layouts of the records, formatted into a caller's buffer. Nothing
// here touches a file or a lock; every function writes at most `capacity`
// bytes, the record and a terminating NUL, and returns the record's length.
//
// Line breaks: the error records show the line feeds and carriage returns of
// their texts as spaces; every other record keeps its texts' line feeds and
// follows each with the width of the text's label column in spaces, so that
// only a record's first line begins at column 0 (continuation_lines.h).
//
// Over-long records: the event block of a catalogue event is refused (3007)
// and its message is cut to fill the buffer, ending in a line feed; every
// other record keeps all its lines and cuts its longest texts instead (see
// RecordPieces).
#ifndef TORIN_LOG_RECORDS_RECORD_LAYOUT_H
#define TORIN_LOG_RECORDS_RECORD_LAYOUT_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/byte_copy.h"
#include "records/continuation_lines.h"
#include "records/event_head_cache.h"
#include "torin/log_types.h"

namespace torin_log {

class MessagePlan;

// A system error record: eight-space indented lines, "=" in column 25.
// Line feeds and carriage returns of the error texts and the location are
// shown as spaces. A missing text shows as empty.
struct SysErrorFields {
    int32_t err_no;
    const char* err_info;
    int32_t sys_err_no;
    const char* sys_err_info;
    const char* app_name;
    const char* location;
    int32_t function_id;
    const char* packet_file;
    int32_t packet_location;
    int32_t packet_length;
};
size_t LayOutSysError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const SysErrorFields& fields);

// A business error record: twelve tab-indented lines; the code fields show
// at most 16 characters, the other texts at most 500, each on one line.
struct BizErrorFields {
    const BizErrorInfo* info;  // required
    const char* app_name;
    int32_t function_id;
    const char* packet_file;
    int32_t packet_location;
    int32_t packet_length;
};
inline constexpr size_t kBizCodeLimit = 16;
inline constexpr size_t kBizTextLimit = 500;
size_t LayOutBizError(char* buffer, size_t capacity, std::string_view time_stamp,
                      const BizErrorFields& fields);

// An error record in parts (records/error_record_text.h): its opening, the
// lines after the time-stamp line up to the closing lines, and its closing
// lines, which name the packet file, the packet's place and its length. Each
// writes at most `room` bytes to `out`, no terminator, and returns their
// count, or kPartDoesNotFit when the part does not fit. Behind the time
// stamp, the opening and then the closing make the bytes of LayOutSysError
// (LayOutBizError) whenever the three fit in the buffer.
inline constexpr size_t kPartDoesNotFit = static_cast<size_t>(-1);
size_t LayOutSysErrorOpening(char* out, size_t room, const SysErrorFields& fields);
size_t LayOutSysErrorClosing(char* out, size_t room, const SysErrorFields& fields);
size_t LayOutBizErrorOpening(char* out, size_t room, const BizErrorFields& fields);
size_t LayOutBizErrorClosing(char* out, size_t room, const BizErrorFields& fields);

// The time-stamp line and the event block of a defined catalogue event, up
// to and including "Message     = ". Missing definition texts show as
// "(null)", a missing location as empty. Returns 1 with `*length` set, 3007
// when the line and block do not fit with room to spare for the terminator,
// 3006 without a buffer.
struct EventBlockFields {
    int32_t no;
    const char* description;
    int32_t level;
    const char* module;
    const char* app_name;
    const char* location;
    const char* effect;
    const char* stratage;
    // AtomicText::Reading::number of app_name, for the head cache (0 when the
    // name is no replaceable text).
    uint64_t app_name_number = 0;
};
int LayOutEventHead(char* buffer, size_t capacity, std::string_view time_stamp,
                    const EventBlockFields& fields, size_t* length);
// The same with the definition's cache of its fixed blocks (see
// event_head_cache.h), which it fills when it does not hold them yet.
int LayOutEventHead(char* buffer, size_t capacity, std::string_view time_stamp,
                    const EventBlockFields& fields, EventHeadCache* cache, size_t* length);
// The head of LayOutEventHead from the cached `blocks` of its event, when
// the location is one line: true, with the result (1, 3006 or 3007) in
// `*result` and `*length` set; false, with nothing written, when the head
// must be laid out the usual way.
inline bool LayOutCachedEventHead(char* buffer, size_t capacity, std::string_view time_stamp,
                                  const EventHeadCache::Blocks& blocks, const char* location,
                                  int* result, size_t* length) {
    // The blocks and a location of one line, copied whole, the location
    // scanned once.
    if (location == nullptr) location = "";
    const char* line_feed = LineFeedOrEnd(location);
    if (*line_feed != '\0') return false;
    const std::string_view before = blocks.before_location();
    const std::string_view after = blocks.after_location();
    const size_t location_length = static_cast<size_t>(line_feed - location);
    const size_t head = time_stamp.size() + before.size() + location_length + after.size();
    *length = 0;
    if (buffer == nullptr || capacity == 0) {
        *result = torin::kWriteNoBuffer;
    } else if (capacity < 2 || head > capacity - 2) {
        // At least one byte besides the terminator stays for a cut record's
        // closing line feed (see LayOutEventHead).
        *result = torin::kWriteTooLong;
    } else {
        char* out = buffer;
        CopyBytes(out, time_stamp.data(), time_stamp.size());
        out += time_stamp.size();
        std::memcpy(out, before.data(), before.size());
        out += before.size();
        CopyBytes(out, location, location_length);
        out += location_length;
        std::memcpy(out, after.data(), after.size());
        out[after.size()] = '\0';
        *length = head;
        *result = torin::kWriteOk;
    }
    return true;
}

// Appends the message, `format` printed with `values`, after a head of
// `head_length` bytes (less than `capacity` - 1) and ends the record with a
// line feed. A message that does not fit is cut: the record becomes
// `capacity` - 1 bytes whose last byte is a line feed (a few bytes fewer
// when the cut falls inside a line feed's indent, which goes whole or not at
// all). Line breaks of the format and of its values alike continue their
// lines. A missing format gives
// an empty message. Returns the record's length.
size_t AppendEventMessage(char* buffer, size_t capacity, size_t head_length, const char* format,
                          va_list values);
// The same with the plan of the format (message_format.h).
size_t AppendEventMessage(char* buffer, size_t capacity, size_t head_length,
                          const MessagePlan& plan, va_list values);

// The short record of an event number the catalogue does not define; a
// missing location shows as "(null)".
size_t LayOutUndefinedEvent(char* buffer, size_t capacity, std::string_view time_stamp,
                            int32_t event_no, const char* location);

// A business exception record, in the event-like form of the main log or in
// the own form of the business exception log. Texts are written with their
// continuation lines (missing ones empty); the level is shown by name.
struct BizExceptionFields {
    int32_t level;
    const char* location;
    int32_t err_no;
    const char* err_info;
    int32_t sys_err_no;
    const char* sys_err_info;
    int32_t function_id;
    const char* app_name;
};
size_t LayOutBizExceptionEvent(char* buffer, size_t capacity, std::string_view time_stamp,
                               const BizExceptionFields& fields);
size_t LayOutBizException(char* buffer, size_t capacity, std::string_view time_stamp,
                          const BizExceptionFields& fields);

}  // namespace torin_log

#endif
