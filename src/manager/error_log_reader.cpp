// The error-log reader: counts the system error records of the error log
// that match up to three keys, parses one of them completely and reads its
// packet back from the packet file. The callers hold the mutex of biz_file.
#include "manager/error_log_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "manager/error_log_records.h"
#include "manager/error_log_window.h"
#include "platform/file_system.h"

namespace torin_log {

namespace {

// A count reads the error log in blocks of this size.
constexpr size_t kWalkReadSize = size_t{1} << 20;
// Reading one record asks for this much at a time.
constexpr size_t kRecordReadSize = 8 * 1024;
constexpr size_t kWindowCapacity = kWalkReadSize + kRecordKeep;

int32_t ClampOffset(uint64_t offset) {
    return static_cast<int32_t>(std::min<uint64_t>(offset, INT32_MAX));
}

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

bool SamePath(const char* left, const char* right) {
    if (left == nullptr || right == nullptr) return left == right;
    return std::strcmp(left, right) == 0;
}

// One record read through the file object's window, a little at a time.
class SingleRecord {
  public:
    SingleRecord(FILE* stream, char* buffer)
        : window_(stream, buffer, kWindowCapacity, kRecordReadSize) {}
    // False when the file is closed, memory ran out or no record begins at
    // `offset`.
    bool Read(uint32_t offset) {
        return window_.Start(offset) && ReadRecordText(window_, offset, false, &record_);
    }
    const RecordText& record() const { return record_; }
    uint64_t FindEnd() { return FindRecordEnd(window_, record_).position; }

  private:
    StreamWindow window_;
    RecordText record_{};
};

bool KeyMatches(int32_t key, int32_t value) {
    return key == 0 || key == value;
}

}  // namespace

char* CErrorLogReader::Window() {
    if (!window_) window_.reset(static_cast<char*>(std::malloc(kWindowCapacity)));
    return window_.get();
}

bool CErrorLogReader::IsTimeStampLine(const char* line) {
    return line != nullptr && IsTimeStampText(line, std::strlen(line));
}

SummaryRecord* CErrorLogReader::ParseSummaryAt(CLogFile& error_log, uint32_t offset) {
    SingleRecord single(error_log.stream, Window());
    if (!single.Read(offset)) return nullptr;
    const RecordText& record = single.record();
    if (!ParseSummaryText(record.text, record.length, &summary_record)) return nullptr;
    summary_record.next_offset = ClampOffset(single.FindEnd());
    return &summary_record;
}

DetailRecord* CErrorLogReader::ParseDetailAt(CLogFile& error_log, uint32_t offset) {
    SingleRecord single(error_log.stream, Window());
    if (!single.Read(offset)) return nullptr;
    const RecordText& record = single.record();

    DetailRecord& detail = detail_record;
    if (!ReplaceText(time_line_, detail.time_line, record.first_line, record.first_line_length)) {
        return nullptr;
    }

    // Each label is searched from the end of the one before; a text runs
    // from the end of its label to the start of the next label searched.
    const char* text = record.text;
    size_t length = record.length;
    const char* end = text + length;
    auto find = [&](size_t from, const char* label) {
        return FindLabel(text, length, from, label);
    };
    auto value = [&](size_t label) { return label + kLabelLength; };

    size_t error_no = find(0, kErrorNoLabel);
    if (error_no == kNoLabel) return nullptr;
    detail.err_no = ReadNumber(text + value(error_no), end);
    size_t error_info = find(value(error_no), kErrorInfoLabel);
    if (error_info == kNoLabel) return nullptr;
    size_t system_errno = find(value(error_info), kSystemErrnoLabel);
    if (system_errno == kNoLabel) return nullptr;
    detail.sys_err_no = ReadNumber(text + value(system_errno), end);
    if (!ReplaceText(err_info_, detail.err_info, text + value(error_info),
                     system_errno - value(error_info))) {
        return nullptr;
    }
    size_t system_errinfo = find(value(system_errno), kSystemErrinfoLabel);
    if (system_errinfo == kNoLabel) return nullptr;
    size_t location = find(value(system_errinfo), kLocationLabel);
    if (location == kNoLabel) return nullptr;
    if (!ReplaceText(sys_err_info_, detail.sys_err_info, text + value(system_errinfo),
                     location - value(system_errinfo))) {
        return nullptr;
    }
    size_t function_id = find(value(location), kFunctionIdLabel);
    if (function_id == kNoLabel) return nullptr;
    detail.function_no = ReadNumber(text + value(function_id), end);
    if (!ReplaceText(location_text_, detail.location_text, text + value(location),
                     function_id - value(location))) {
        return nullptr;
    }
    size_t file_name = find(value(function_id), kFileNameLabel);
    if (file_name == kNoLabel) return nullptr;
    // The packet file the record names, up to the end of its line; a fetch
    // reads the packet only from that file.
    size_t file_name_end = value(file_name);
    while (file_name_end < length && text[file_name_end] != '\n') ++file_name_end;
    char* packet_file_name = nullptr;
    if (!ReplaceText(packet_file_name_, packet_file_name, text + value(file_name),
                     file_name_end - value(file_name))) {
        return nullptr;
    }

    // The packet's place is searched from the start of the record.
    size_t packet_location = find(0, kPacketLocationLabel);
    if (packet_location == kNoLabel) return nullptr;
    detail.packet_location = ReadNumber(text + value(packet_location), end);
    size_t packet_length = find(0, kPacketLengthLabel);
    if (packet_length == kNoLabel) return nullptr;
    detail.packet_length = ReadNumber(text + value(packet_length), end);
    return &detail;
}

int32_t CErrorLogReader::CountMatches(CLogFile& error_log, int32_t function_id, int32_t err_no,
                                      int32_t sys_err_no) {
    match_offsets.clear();
    counted_ = false;

    if (error_log.stream != nullptr) {
        char* buffer = Window();
        if (buffer == nullptr) return 0;
        StreamWindow window(error_log.stream, buffer, kWindowCapacity, kWalkReadSize);
        // Every record is visited; one that is not a system error record
        // (a business error record, a damaged one) is stepped over.
        RecordStart next = window.Start(0) ? FirstRecordFrom(window, 0) : RecordStart{0, false};
        try {
            while (next.found && next.position <= UINT32_MAX) {
                RecordText record;
                if (!ReadRecordText(window, next.position, true, &record)) break;
                if (ParseSummaryText(record.text, record.length, &summary_record) &&
                    KeyMatches(function_id, summary_record.function_no) &&
                    KeyMatches(err_no, summary_record.err_no) &&
                    KeyMatches(sys_err_no, summary_record.sys_err_no)) {
                    match_offsets.push_back(static_cast<uint32_t>(record.start));
                }
                next = FindRecordEnd(window, record);
                summary_record.next_offset = ClampOffset(next.position);
            }
        } catch (const std::bad_alloc&) {
            // No room for the offsets: the count gives nothing.
            match_offsets.clear();
            return 0;
        }
    }

    query_keys[0] = function_id;
    query_keys[1] = err_no;
    query_keys[2] = sys_err_no;
    counted_path_ = CopyText(error_log.GetPath());
    counted_ = true;
    return match_count();
}

DetailRecord* CErrorLogReader::GetMatch(CLogFile& error_log, int32_t function_id, int32_t err_no,
                                        int32_t sys_err_no, int32_t index) {
    // The stored offsets serve only the count they came from: same keys and
    // the same error log (a new day or a rollover replaces the file).
    bool same_count = counted_ && query_keys[0] == function_id && query_keys[1] == err_no &&
                      query_keys[2] == sys_err_no &&
                      SamePath(counted_path_.get(), error_log.GetPath());
    if (!same_count) CountMatches(error_log, function_id, err_no, sys_err_no);
    if (index < 0 || index >= match_count()) return nullptr;
    return ParseDetailAt(error_log, match_offsets[static_cast<size_t>(index)]);
}

int32_t CErrorLogReader::AvailablePacketBytes(CLogFile& packet_file, int32_t location,
                                              int32_t length) {
    FILE* stream = packet_file.stream;
    if (stream == nullptr || location <= 0 || length <= 0) return 0;
    bool measured = platform::SeekStream(stream, 0, SEEK_END);
    int64_t file_size = measured ? platform::StreamPosition(stream) : -1;
    int64_t first = int64_t{location} - 1;
    if (file_size <= first) return 0;
    return static_cast<int32_t>(std::min<int64_t>(length, file_size - first));
}

int32_t CErrorLogReader::ReadPacket(CLogFile& packet_file, void* buffer, int32_t location,
                                    int32_t length) {
    if (buffer == nullptr || length <= 0) return 0;
    FILE* stream = packet_file.stream;
    if (stream == nullptr) {
        static_cast<char*>(buffer)[0] = '\0';
        return 0;
    }
    if (location <= 0) return 0;
    if (!platform::SeekStream(stream, int64_t{location} - 1, SEEK_SET)) return 0;
    size_t total = 0;
    size_t wanted = static_cast<size_t>(length);
    while (total < wanted) {
        size_t got = std::fread(static_cast<char*>(buffer) + total, 1, wanted - total, stream);
        total += got;
        if (got == 0) break;
    }
    return static_cast<int32_t>(total);
}

}  // namespace torin_log
