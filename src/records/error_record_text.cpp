#include "records/error_record_text.h"

#include <cstring>

#include "platform/time_stamp.h"

namespace torin_log {

void ErrorRecordText::LayOutBeforeLock() {
    // The terminator's byte stays free, as in the whole layout.
    const size_t opening =
        LayOutOpening(buffer_ + kTimeStampLength, kCapacity - 1 - kTimeStampLength);
    closing_at_ = opening != kPartDoesNotFit ? kTimeStampLength + opening : 0;
}

size_t ErrorRecordText::Complete(std::string_view time_stamp, int32_t location,
                                 const char* packet_file) {
    if (closing_at_ != 0 && time_stamp.size() == kTimeStampLength) {
        // The common case: the stamp takes its place, and stays there.
        std::memcpy(buffer_, time_stamp.data(), kTimeStampLength);
    } else {
        KeepStamp(time_stamp);
        closing_at_ = 0;
    }
    return Finish(location, packet_file);
}

size_t ErrorRecordText::NamePacket(int32_t location, const char* packet_file) {
    return Finish(location, packet_file);
}

void ErrorRecordText::KeepStamp(std::string_view time_stamp) {
    stamp_length_ = time_stamp.size() < sizeof(stamp_) ? time_stamp.size() : sizeof(stamp_);
    std::memcpy(stamp_, time_stamp.data(), stamp_length_);
}

size_t ErrorRecordText::Finish(int32_t location, const char* packet_file) {
    if (closing_at_ != 0) {
        const size_t closing = LayOutClosing(buffer_ + closing_at_, kCapacity - 1 - closing_at_,
                                             location, packet_file);
        if (closing != kPartDoesNotFit) {
            const size_t length = closing_at_ + closing;
            buffer_[length] = '\0';
            return length;
        }
        // The texts get cut, the opening's too: laid out whole from now on,
        // with the stamp in place.
        KeepStamp(std::string_view(buffer_, kTimeStampLength));
        closing_at_ = 0;
    }
    return LayOutWhole(buffer_, kCapacity, std::string_view(stamp_, stamp_length_), location,
                       packet_file);
}

}  // namespace torin_log
