// The error-log reader's parse of one record: all its fields, read through
// a small window from where it begins.
#include <cstdlib>
#include <cstring>

#include "query/error_log_reader.h"
#include "query/error_log_window.h"
#include "query/record_bounds.h"

namespace torin_log {

namespace {

// Replaces `held` (and `field`, its view in detail_record) with a copy of
// `length` bytes. False when the copy cannot be allocated; the old text stays.
bool ReplaceText(OwnedText& held, char*& field, const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    held.reset(copy);
    field = copy;
    return true;
}

// One record read through the reader's window, a little at a time.
class SingleRecord {
  public:
    SingleRecord(const ErrorLogSnapshot& snapshot, char* buffer)
        : window_(snapshot.File(), snapshot.identity.size, buffer, kWindowCapacity,
                  kRecordReadSize) {}
    // False when the file is closed, memory ran out or no record begins at
    // `offset`.
    bool Read(uint32_t offset) {
        return window_.Start(offset) && ReadRecordText(window_, offset, false, &record_);
    }
    const RecordText& record() const { return record_; }

  private:
    FileWindow window_;
    RecordText record_{};
};

}  // namespace

char* CErrorLogReader::Window() {
    if (!window_) window_ = NewWindowBuffer();
    return window_.get();
}

DetailRecord* CErrorLogReader::ParseDetailAt(const ErrorLogSnapshot& snapshot, uint32_t offset) {
    SingleRecord single(snapshot, Window());
    if (!single.Read(offset)) return nullptr;
    const RecordText& record = single.record();
    const char* text = record.text;
    const size_t length = record.length;
    RecordLabels at;
    if (!FindRecordLabels(text, length, &at)) return nullptr;

    // A number follows its label; a text runs from the end of its label to
    // the start of the next label, line feed included. The "File Name"
    // value runs to the end of its line.
    const char* end = text + length;
    auto value = [&](size_t label) { return label + kLabelLength; };
    auto number = [&](size_t label) { return ReadNumber(text + value(label), end); };
    auto copy = [&](OwnedText& held, char*& field, size_t label, size_t next) {
        return ReplaceText(held, field, text + value(label), next - value(label));
    };
    size_t file_name_end = value(at.file_name);
    while (file_name_end < length && text[file_name_end] != '\n') ++file_name_end;

    DetailRecord& detail = detail_record;
    char* packet_file_name = nullptr;
    if (!ReplaceText(time_line_, detail.time_line, record.first_line, record.first_line_length) ||
        !copy(err_info_, detail.err_info, at.error_info, at.system_errno) ||
        !copy(sys_err_info_, detail.sys_err_info, at.system_errinfo, at.location) ||
        !copy(location_text_, detail.location_text, at.location, at.function_id) ||
        !copy(packet_file_name_, packet_file_name, at.file_name, file_name_end)) {
        return nullptr;
    }
    detail.err_no = number(at.error_no);
    detail.sys_err_no = number(at.system_errno);
    detail.function_id = number(at.function_id);
    detail.packet_location = number(at.packet_location);
    detail.packet_length = number(at.packet_length);
    return &detail;
}

}  // namespace torin_log
