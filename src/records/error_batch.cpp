/*
 * Decides for each error record whether it waits in the files' buffers with others or goes out by
 * itself. Add names a packet by the place it is expected to take, Begin notes the state of both
 * files before the first kept record, and Write sends the packets before the records, so that
 * wrong places can still be replaced in pending text. WriteAlone is reached only when nothing is
 * kept, which preserves the order of the records. Both paths extend the index, or make it lose its
 * place when a record is cut.
 */
#include "records/error_batch.h"

#include "platform/local_time.h"
#include "records/write_step.h"

namespace torin_log {

// Places count from 1 so that 0 can mean "no packet": with 1000 bytes in the file the answer is
// 1001. An empty packet (length 0) still gets a place, though it adds no bytes.
int32_t ErrorBatch::ExpectedLocation(const ErrorRecordToWrite& record) const {
    const CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    if (record.packet == nullptr || record.packet_length < 0 || packet_file == nullptr) return 0;
    // GetPosition() wraps past 4 GiB, onto the places of earlier packets;
    // the size itself does not.
    if (packet_file->GetPath() == nullptr || packet_file->size >= INT32_MAX) return 0;
    return static_cast<int32_t>(packet_file->size + 1);
}

void ErrorBatch::Add(const ErrorRecordToWrite& record) {
    CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    auto packet_bytes = [&record](int32_t location) {
        return location != 0 ? static_cast<size_t>(record.packet_length) : size_t{0};
    };
    // A location names an open packet file.
    auto packet_fits = [&](int32_t location) {
        return packet_bytes(location) == 0 || packet_bytes(location) <= packet_file->BufferRoom();
    };
    // The size already counts the packets kept earlier in the batch, so each record gets its own
    // place.
    int32_t location = ExpectedLocation(record);
    // Any of these ends the current batch: it is full, it belongs to another error log, or the
    // packet file's buffer has no room left. Writing can change the packet file's size, so the
    // place is worked out again.
    if (count_ > 0 &&
        (count_ == kMaxKept || error_log_ != &record.error_log || !packet_fits(location))) {
        Write();
        location = ExpectedLocation(record);
    }
    // Nothing is kept here: had the packet not fitted beside kept ones, the batch was just
    // written. It is too large even for the room there is now.
    if (!packet_fits(location)) {
        WriteAlone(record);
        return;
    }
    const char* packet_path = packet_file != nullptr ? packet_file->GetPath() : nullptr;
    const TimeStampLine& stamp = LastLocalTime().line;
    size_t length = record.text.Complete(stamp.view(), location, packet_path);
    // The extra byte is for the line feed that goes before the record when the log ends inside a
    // line. The text is already complete here, so if writing the batch moved the packet's place,
    // only the packet's name is put in again.
    if (count_ > 0 && length + 1 > record.error_log.BufferRoom()) {
        Write();
        const int32_t moved = ExpectedLocation(record);
        if (moved != location) {
            location = moved;
            length = record.text.NamePacket(location, packet_path);
        }
    }
    if (length + 1 > record.error_log.BufferRoom()) {
        WriteAlone(record);
        return;
    }
    // Must come before the packet is written to the buffer: Begin takes the packet file's size as
    // the base from which all places in the batch are measured.
    if (count_ == 0) Begin(record.error_log);
    const size_t bytes = packet_bytes(location);
    if (bytes > 0) {
        packet_file->Write(record.packet, static_cast<int>(bytes));
        packet_bytes_ += static_cast<int64_t>(bytes);
    }
    Kept& kept = kept_[count_++];
    kept.text = &record.text;
    kept.indexed = record.keys != nullptr;
    if (kept.indexed) kept.keys = *record.keys;
    kept.cut = record.cut;
    // Read before Append, which can change whether the log ends inside a line.
    kept.lead = record.error_log.ends_inside_line;
    kept.length = static_cast<uint32_t>(length);
    kept.packet_start = location != 0 ? location - 1 : -1;
    record.error_log.Append(record.text.bytes(), length, record.cut);
}

namespace {

// Before records written in one write call: another process may have
// appended since this one wrote, and a record of its that it never finished
// must not swallow the first of them (one fstat). The index, which counts
// this object's bytes only, no longer knows the offsets then. The index of
// the open file, or null.
WrittenRecords* FollowErrorLogEnd(CBizLogFile& error_log, size_t index_capacity) {
    // The end is followed first, because the index is then compared with the size that results. An
    // index whose end still equals that size is kept even when the end was not.
    const bool end_kept = error_log.FollowFileEnd();
    WrittenRecords* index = error_log.IndexOfOpenFile(index_capacity);
    if (!end_kept && index != nullptr && index->end() != static_cast<uint64_t>(error_log.size)) {
        index->Lose();
    }
    return index;
}

}  // namespace

void ErrorBatch::Begin(CBizLogFile& error_log) {
    error_log_ = &error_log;
    index_ = FollowErrorLogEnd(error_log, files_.limits().error_index_capacity());
    packet_file_ = files_.bin_file.load(std::memory_order_acquire);
    packet_base_ = packet_file_ != nullptr ? packet_file_->size : 0;
    packet_bytes_ = 0;
    // Taken after the log's end was followed and before the first Append, so they describe the log
    // without this batch. NamePacketsAgain goes back to them.
    old_size_ = error_log.size;
    old_inside_line_ = error_log.ends_inside_line;
    error_log.BeginRecord();
}

void ErrorBatch::Write() {
    if (count_ == 0) return;
    if (packet_bytes_ > 0) {
        const bool whole = packet_file_->Flush();
        // The one extra call of the batch: where its packets' write ended.
        const int64_t end = whole ? packet_file_->EndOfLastWrite() : -1;
        // With a base of 1000 and packets of 200 and 300 bytes, a write that ended at 1700 began
        // at 1200, so both packets lie 200 bytes further on than their records say.
        const int64_t start = end - packet_bytes_;
        if (!whole || end < packet_bytes_) {
            NamePacketsAgain(-1);
        } else if (start != packet_base_) {
            // Below the expected place, the file was emptied or replaced:
            // these packets lie where earlier records' packets were, and a
            // fetch of those must not return them.
            if (start < packet_base_ && index_ != nullptr) {
                index_->AddPacketCut(packet_file_->GetPath(), static_cast<uint64_t>(start));
            }
            NamePacketsAgain(start);
        }
    }
    // Only now may the records go out, since their packet places are settled. The cut flags are
    // read after this call, because the write is what sets them.
    error_log_->Flush();
    if (index_ != nullptr) {
        for (size_t i = 0; i < count_; ++i) {
            const Kept& kept = kept_[i];
            // After a cut record the index can't tell where the next one begins, so it loses its
            // place instead of adding a wrong length.
            if (*kept.cut) {
                index_->Lose();
            } else {
                index_->Add(kept.lead ? 1 : 0, kept.length, kept.indexed ? &kept.keys : nullptr);
            }
        }
    }
    error_log_->EndRecord();
    count_ = 0;
}

void ErrorBatch::NamePacketsAgain(int64_t start) {
    CBizLogFile& error_log = *error_log_;
    // The records still wait in the log's buffer. They are dropped and appended again in the same
    // order, with the lead and length of each taken anew.
    error_log.DropPending(old_size_, old_inside_line_);
    const char* packet_path = packet_file_ != nullptr ? packet_file_->GetPath() : nullptr;
    for (size_t i = 0; i < count_; ++i) {
        Kept& kept = kept_[i];
        int32_t location = 0;
        if (kept.packet_start >= 0 && start >= 0) {
            // The distance from the base stays the same, only the start moves. With base 1000, a
            // packet expected at 1200 and a real start of 1200, it lies at 1400 and is named 1401.
            // A place beyond the 32-bit range becomes 0, no packet.
            const int64_t at = start + (kept.packet_start - packet_base_);
            if (at >= 0 && at < INT32_MAX) location = static_cast<int32_t>(at + 1);
        }
        kept.lead = error_log.ends_inside_line;
        kept.length = static_cast<uint32_t>(kept.text->NamePacket(location, packet_path));
        error_log.Append(kept.text->bytes(), kept.length, kept.cut);
    }
}

void ErrorBatch::WriteAlone(const ErrorRecordToWrite& record) {
    // The packet goes first because the record's text needs the place it really got.
    const int32_t location = WritePacketAlone(record.packet, record.packet_length);
    const CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    const size_t length =
        record.text.Complete(LastLocalTime().line.view(), location,
                             packet_file != nullptr ? packet_file->GetPath() : nullptr);
    WriteRecordAlone(record.error_log, record.text.bytes(), length, record.keys, record.cut);
}

int32_t ErrorBatch::WritePacketAlone(const void* bytes, int32_t length) {
    CLogFile* packet_file = files_.bin_file.load(std::memory_order_acquire);
    if (bytes == nullptr || length < 0 || packet_file == nullptr) return 0;
    if (packet_file->GetPath() == nullptr || packet_file->size >= INT32_MAX) return 0;
    if (length == 0) return static_cast<int32_t>(packet_file->size + 1);
    const int64_t expected = packet_file->size;
    if (!WriteStep::WriteBlock(*packet_file, static_cast<const char*>(bytes),
                               static_cast<size_t>(length))) {
        return 0;
    }
    // Where this write ended, on the append descriptor.
    const int64_t end = packet_file->EndOfLastWrite();
    // An end smaller than the packet can't be right, and a start this high has no 32-bit place.
    // The record then names no packet, even though the bytes were written.
    if (end < length || end - length >= INT32_MAX) return 0;
    const int64_t start = end - length;
    // A start below the size known before the write means the file was emptied or replaced, so the
    // index is told, as in Write.
    if (start < expected) {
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

void ErrorBatch::WriteRecordAlone(CBizLogFile& error_log, const char* bytes, size_t length,
                                  const IndexedRecord* keys, bool* cut) {
    WrittenRecords* index = FollowErrorLogEnd(error_log, files_.limits().error_index_capacity());
    // Read before the write, which can change it. The index counts this line feed apart from the
    // record's own length.
    const size_t lead = error_log.ends_inside_line ? 1 : 0;
    error_log.BeginRecord();
    const bool whole = WriteStep::WriteWholeNow(error_log, bytes, length);
    if (index != nullptr) {
        if (whole) {
            index->Add(lead, length, keys);
        } else {
            index->Lose();
        }
    }
    error_log.EndRecord();
    if (!whole) *cut = true;
}

}  // namespace torin_log
