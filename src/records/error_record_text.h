// An error record's text in the record's own buffer, laid out in two steps.
// On the writer's thread, before the record is queued, everything that does
// not depend on the lock: the opening (record_layout.h), behind room for the
// time-stamp line. Under the lock: the time stamp, and the closing lines that
// name the packet file, the packet's place and its length; when the packet's
// place changes only the closing lines are laid out again.
//
// The bytes are always those of the record's whole layout: a record whose
// parts do not all fit in the buffer (its texts are then cut, see
// RecordPieces), or whose time stamp is not kTimeStampLength bytes, is laid
// out whole under the lock instead.
#ifndef TORIN_LOG_RECORDS_ERROR_RECORD_TEXT_H
#define TORIN_LOG_RECORDS_ERROR_RECORD_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/record_layout.h"
#include "records/record_writer.h"

namespace torin_log {

class ErrorRecordText {
  public:
    ErrorRecordText(const ErrorRecordText&) = delete;
    ErrorRecordText& operator=(const ErrorRecordText&) = delete;

    // Under the lock: the record with `time_stamp`, naming its packet at the
    // 1-based `location` of `packet_file` (0: no packet); its length.
    size_t Complete(std::string_view time_stamp, int32_t location, const char* packet_file);
    // After Complete: the same record naming its packet at another place;
    // its length.
    size_t NamePacket(int32_t location, const char* packet_file);
    // The record's bytes, after Complete.
    const char* bytes() const { return buffer_; }
    // Asks for the opening's bytes to be brought into the cache of the
    // thread that completes the record.
    void Prefetch() const {
        for (size_t at = 0; at < closing_at_; at += 64) __builtin_prefetch(buffer_ + at);
    }

  protected:
    ErrorRecordText() = default;
    ~ErrorRecordText() = default;

    // On the writer's thread, once the derived record is made.
    void LayOutBeforeLock();

  private:
    static constexpr size_t kCapacity = kRecordBufferSize;

    // The opening into `room` bytes at `out`: its length, or kPartDoesNotFit.
    virtual size_t LayOutOpening(char* out, size_t room) = 0;
    // The closing lines into `room` bytes at `out`: their length, or
    // kPartDoesNotFit.
    virtual size_t LayOutClosing(char* out, size_t room, int32_t location,
                                 const char* packet_file) = 0;
    // The whole record, terminated, as LayOutSysError or LayOutBizError lay
    // it out; its length.
    virtual size_t LayOutWhole(char* buffer, size_t capacity, std::string_view time_stamp,
                               int32_t location, const char* packet_file) = 0;

    // The record with its time stamp, the one in the buffer or the one kept.
    size_t Finish(int32_t location, const char* packet_file);
    void KeepStamp(std::string_view time_stamp);

    // Where the closing lines begin; 0 once the record is laid out whole.
    size_t closing_at_ = 0;
    // The time stamp of a record laid out whole.
    char stamp_[64];
    size_t stamp_length_ = 0;
    char buffer_[kCapacity];
};

// The text of an error record of `Fields`, laid out by `Whole` and in the
// parts `Opening` and `Closing` (record_layout.h).
template <class Fields, size_t (*Opening)(char*, size_t, const Fields&),
          size_t (*Closing)(char*, size_t, const Fields&),
          size_t (*Whole)(char*, size_t, std::string_view, const Fields&)>
class ErrorTextOf final : public ErrorRecordText {
  public:
    // Laid out at once but for the time stamp and the closing lines; the
    // texts `fields` points to must stay as they are until the record is
    // written.
    explicit ErrorTextOf(const Fields& fields) : fields_(fields) { LayOutBeforeLock(); }
    const Fields& fields() const { return fields_; }

  private:
    size_t LayOutOpening(char* out, size_t room) override { return Opening(out, room, fields_); }
    size_t LayOutClosing(char* out, size_t room, int32_t location,
                         const char* packet_file) override {
        fields_.packet_location = location;
        fields_.packet_file = packet_file;
        return Closing(out, room, fields_);
    }
    size_t LayOutWhole(char* buffer, size_t capacity, std::string_view time_stamp, int32_t location,
                       const char* packet_file) override {
        fields_.packet_location = location;
        fields_.packet_file = packet_file;
        return Whole(buffer, capacity, time_stamp, fields_);
    }

    Fields fields_;
};

using SysErrorText =
    ErrorTextOf<SysErrorFields, LayOutSysErrorOpening, LayOutSysErrorClosing, LayOutSysError>;
using BizErrorText =
    ErrorTextOf<BizErrorFields, LayOutBizErrorOpening, LayOutBizErrorClosing, LayOutBizError>;

}  // namespace torin_log

#endif
