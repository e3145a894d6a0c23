/*
 * Finishes a record while the group's lock is held: the step prepares the file, the event is
 * counted, a refusal returns early, and the stamp is patched into the buffer before the write.
 * Stamping must come last, since it can change the length that is written.
 */
#include "records/laid_out_record.h"

#include <cstring>

#include "platform/time_stamp.h"

namespace torin_log {

namespace {

constexpr char kPlaceholder[] = "[0000-00-00 00:00:00]\n";
static_assert(sizeof(kPlaceholder) - 1 == kTimeStampLength, "the placeholder is a stamp's size");

}  // namespace

std::string_view LaidOutRecord::Placeholder() {
    return std::string_view(kPlaceholder, kTimeStampLength);
}

RecordResults LaidOutRecord::WriteUnderLock(WriteStep& step) {
    if (!step.Prepare(kind_)) return {torin::kWriteNothing, torin::kWriteNothing};
    // Counted before the status check, so a refused record counts too, but one whose Prepare
    // failed does not.
    if (counters_ != nullptr) counters_->Count(level_);
    if (status_ != torin::kWriteOk) return {status_, status_};
    const std::string_view time_stamp = step.TimeStamp();
    if (time_stamp.size() == kTimeStampLength && length_ >= kTimeStampLength) {
        std::memcpy(buffer_, time_stamp.data(), kTimeStampLength);  // the common case
    } else {
        FillTimeStamp(time_stamp);
    }
    if (kind_ != kKindLog) {
        step.WriteWhole(file_, buffer_, length_, true);
        return {torin::kWriteOk, torin::kWriteNothing};
    }
    step.WriteToMainLog(file_, buffer_, length_, level_);
    return {torin::kWriteOk, torin::kWriteShort};
}

void LaidOutRecord::FillTimeStamp(std::string_view time_stamp) {
    if (length_ < kTimeStampLength) return;
    if (time_stamp.size() == kTimeStampLength) {
        std::memcpy(buffer_, time_stamp.data(), kTimeStampLength);
        return;
    }
    // The body is set aside because a longer stamp would overwrite its first bytes: with a 23-byte
    // stamp, a 100-byte record keeps 78 body bytes and becomes 101.
    char body[kEventBufferSize];
    const size_t body_length = length_ - kTimeStampLength;
    std::memcpy(body, buffer_ + kTimeStampLength, body_length);
    // A stamp too long for the buffer is dropped whole, leaving the body alone.
    const size_t stamp_length = time_stamp.size() < sizeof(buffer_) - 2 ? time_stamp.size() : 0;
    std::memcpy(buffer_, time_stamp.data(), stamp_length);
    size_t length = stamp_length + body_length;
    if (length > sizeof(buffer_) - 1) length = sizeof(buffer_) - 1;
    std::memcpy(buffer_ + stamp_length, body, length - stamp_length);
    buffer_[length - 1] = '\n';
    buffer_[length] = '\0';
    length_ = length;
}

}  // namespace torin_log
