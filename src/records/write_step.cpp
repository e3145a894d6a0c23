#include "records/write_step.h"

#include <cstdint>

#include "platform/local_time.h"
#include "torin/log_types.h"

namespace torin_log {

bool WriteStep::WriteBlock(CLogFile& file, const char* bytes, size_t length) {
    const int expected = static_cast<int>(length);
    const bool whole = file.Write(bytes, expected) == expected;
    // Flush even after a short write, so that what the stream still holds
    // does not reach the file later inside another record.
    const bool flushed = file.Flush();
    return whole && flushed;
}

std::string_view WriteStep::TimeStamp() const {
    // PrepareFile's look at the clock, which its date check used.
    return LastLocalTime().line.view();
}

void WriteStep::WriteWhole(CLogFile& file, const char* record, size_t length, bool stays) {
    // After a record cut short the file ends inside its line; without the
    // line feed this record would continue that line, and the error-log
    // reader, which finds records by their first line, would take the two
    // for one. Append puts the line feed in the same write call.
    file.Append(record, length, cut_, stays);
    batch_.Add(file);
}

bool WriteStep::PrepareErrorLog() {
    if (files_.bin_file.load(std::memory_order_acquire) != nullptr && !Prepare(kKindBin)) {
        return false;
    }
    return Prepare(kKindBiz);
}

bool WriteStep::WriteWholeNow(CLogFile& file, const char* record, size_t length) {
    // The line feed is buffered with the record: still one write call.
    if (file.ends_inside_line) file.Write("\n", 1);
    return WriteBlock(file, record, length);
}

void WriteStep::WriteErrorRecord(CBizLogFile& error_log, const char* record, size_t length,
                                 const IndexedRecord* keys) {
    // Another process may have appended since this one wrote; a record of
    // its that it never finished must not swallow this one. The index,
    // which counts this object's bytes only, no longer knows the offsets.
    const bool end_kept = error_log.FollowFileEnd();
    WrittenRecords* index = error_log.IndexOfOpenFile(files_.limits().error_index_capacity());
    if (!end_kept && index != nullptr && index->end() != static_cast<uint64_t>(error_log.size)) {
        index->Lose();
    }
    const size_t lead = error_log.ends_inside_line ? 1 : 0;
    error_log.BeginRecord();
    const bool whole = WriteWholeNow(error_log, record, length);
    if (index != nullptr) {
        if (whole) {
            index->Add(lead, length, keys);
        } else {
            index->Lose();
        }
    }
    error_log.EndRecord();
    if (!whole) *cut_ = true;
}

int32_t WriteStep::WritePacket(const void* bytes, int32_t length) {
    CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    if (bytes == nullptr || length < 0 || packet_file == nullptr) return 0;
    // GetPosition() wraps past 4 GiB, onto the places of earlier packets;
    // the size itself does not.
    if (packet_file->GetPath() == nullptr || packet_file->size >= INT32_MAX) return 0;
    if (length == 0) return static_cast<int32_t>(packet_file->size + 1);
    const int64_t expected = packet_file->size;
    if (!WriteBlock(*packet_file, static_cast<const char*>(bytes), static_cast<size_t>(length))) {
        return 0;
    }
    // The one extra call per packet: where this write ended.
    const int64_t end = packet_file->EndOfLastWrite();
    if (end < length || end - length >= INT32_MAX) return 0;
    const int64_t start = end - length;
    if (start < expected) {
        // The file was emptied or replaced: this packet lies where earlier
        // records' packets were, and a fetch of those must not return it.
        CBizLogFile* error_log = files_.biz_file.load(std::memory_order_acquire);
        WrittenRecords* index =
            error_log != nullptr
                ? error_log->IndexOfOpenFile(files_.limits().error_index_capacity())
                : nullptr;
        if (index != nullptr)
            index->AddPacketCut(packet_file->GetPath(), static_cast<uint64_t>(start));
    }
    return static_cast<int32_t>(start + 1);
}

void WriteStep::WriteToMainLog(CLogFile& main_log, const char* record, size_t length,
                               int32_t copy_level) {
    WriteWhole(main_log, record, length, true);
    if (!options_.seperate_err_info.load(std::memory_order_relaxed)) return;
    int copy_kind;
    if (copy_level == torin::kLevelError) {
        copy_kind = kKindErr;
    } else if (copy_level == torin::kLevelWarning) {
        copy_kind = kKindWarning;
    } else {
        return;
    }
    CLogFile* copy_file = files_.FileOfKind(copy_kind);
    if (copy_file == nullptr || !Prepare(copy_kind)) return;
    WriteWhole(*copy_file, record, length, true);
}

}  // namespace torin_log
