// Error records in batches: the holder of the error log's lock keeps back
// the error records of its batch with their packets, then writes all the
// packets in one write call on the packet file's append descriptor, asks
// once where that write ended (the one descriptor-position call of the
// batch: right even when another process appends to the same packet file,
// since the system puts one write's bytes together), and writes all the
// records in one write call on the error log, extending the error log's
// index for each record that got out whole.
//
// Each record is completed (error_record_text.h) when it is kept, naming the
// place its packet will have if the packet file ends where this process left
// it; when the write shows that it did not (another process appended, the
// file was emptied), the kept records name the real places before any of
// them is written. A packet write that did not get every byte out leaves
// every record of the batch naming no packet: which packets got out whole
// is not known once the file is reopened. A record cut by the error log's
// write, and those after it, are cut (group_commit.h).
//
// Kept records are written before the file-ready check closes the packet
// file or the error log (BeforeFileChange, see WriteStep::PrepareErrorLog), before a record that
// does not fit the files' buffers, and when the holder's batch ends. A packet larger than the
// packet file's buffer goes alone, with its record, as do records of a file that has no buffer.
#ifndef TORIN_LOG_RECORDS_ERROR_BATCH_H
#define TORIN_LOG_RECORDS_ERROR_BATCH_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/log_file_set.h"
#include "records/error_record_text.h"

namespace torin_log {

// One error record to write: the error log, the packet (null: none), the
// record's text, the index keys (null: not a system error record) and the
// record's cut flag.
struct ErrorRecordToWrite {
    CBizLogFile& error_log;
    const void* packet;
    int32_t packet_length;
    ErrorRecordText& text;
    const IndexedRecord* keys;
    bool* cut;
};

class ErrorBatch {
  public:
    explicit ErrorBatch(LogFileSet& files) : files_(files) {}
    ErrorBatch(const ErrorBatch&) = delete;
    ErrorBatch& operator=(const ErrorBatch&) = delete;

    // After the file-ready check of the packet file and the error log:
    // keeps the record and its packet for the batch's write, or writes it
    // at once when it cannot be kept.
    void Add(const ErrorRecordToWrite& record);
    // Writes the kept packets, then the kept records, and extends the index.
    void Write();
    // At the end of the holder's batch.
    void WriteKept() {
        if (count_ > 0) Write();
    }

  private:
    struct Kept {
        ErrorRecordText* text;
        bool* cut;
        IndexedRecord keys;
        int64_t packet_start;  // where its packet was expected (0-based), or -1
        uint32_t length;       // the record's bytes (at most the buffer's)
        bool indexed;
        bool lead;  // a line feed before the record
    };
    static constexpr size_t kMaxKept = 64;

    // Where the packet of `record` will begin (1-based) if kept now; 0 when
    // the record names no packet.
    int32_t ExpectedLocation(const ErrorRecordToWrite& record) const;
    // Before the first kept record: the error log's end followed, its index.
    void Begin(CBizLogFile& error_log);
    // The kept records naming their packets again, from `start` on (-1: no
    // packets).
    void NamePacketsAgain(int64_t start);
    // The record and its packet written alone, each at once.
    void WriteAlone(const ErrorRecordToWrite& record);
    int32_t WritePacketAlone(const void* bytes, int32_t length);
    void WriteRecordAlone(CBizLogFile& error_log, const char* bytes, size_t length,
                          const IndexedRecord* keys, bool* cut);

    // Every group's batch makes one, most of them never used: only the
    // count is set before the first kept record (Begin sets the rest).
    LogFileSet& files_;
    size_t count_ = 0;
    Kept kept_[kMaxKept];
    CBizLogFile* error_log_;
    WrittenRecords* index_;
    CLogFile* packet_file_;
    int64_t packet_base_;  // the packet file's size before the batch
    int64_t packet_bytes_;
    int64_t old_size_;  // the error log's before the batch
    bool old_inside_line_;
};

}  // namespace torin_log

#endif
