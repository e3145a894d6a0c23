// The write step every record writer shares, run under the lock of the
// record's file group by whichever thread holds it (see group_commit.h): the
// file-ready checks, the packet, the record's bytes handed to its files, the
// copies of main-log records.
//
// Record bytes are appended to their files and reach the system when the
// batch they belong to is flushed, all of a file's records in one write
// call (a record alone in its batch is written at once, from where it
// lies); a record counts as cut when that write did not take all its bytes.
// Error records and their packets are kept back and written in their own
// batch (error_batch.h), each packet in its file before the record that
// names it.
#ifndef TORIN_LOG_RECORDS_WRITE_STEP_H
#define TORIN_LOG_RECORDS_WRITE_STEP_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/log_file_set.h"
#include "records/error_batch.h"
#include "records/record_options.h"

namespace torin_log {

// The files a batch appended to, flushed together when the batch ends.
class BatchFiles {
  public:
    void Add(CLogFile& file) {
        for (size_t i = 0; i < count_; ++i) {
            if (files_[i] == &file) return;
        }
        if (count_ < kMaxFiles) {
            files_[count_++] = &file;
        } else {
            file.Flush();  // cannot happen: a group has three files
        }
    }
    void FlushAll() {
        for (size_t i = 0; i < count_; ++i) files_[i]->Flush();
        count_ = 0;
    }

  private:
    static constexpr size_t kMaxFiles = 4;
    CLogFile* files_[kMaxFiles];  // the first count_ of them
    size_t count_ = 0;
};

class WriteStep {
  public:
    // One record's step: `cut` is the record's flag, set when its bytes do
    // not all reach their files.
    // `alone`: the record is its batch's only one, and its bytes go to the
    // system at once instead of at the batch's flush.
    WriteStep(LogFileSet& files, const RecordOptions& options, BatchFiles& batch,
              ErrorBatch& errors, bool* cut, bool alone = false)
        : files_(files),
          options_(options),
          batch_(batch),
          errors_(errors),
          cut_(cut),
          alone_(alone) {}
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;

    // The file-ready check of `kind`: false when the file cannot be written.
    bool Prepare(int kind) { return files_.PrepareFile(kind); }

    // The packet file and then the error log made ready, for the error
    // records. A packet file object that does not exist is passed over (no
    // packet is written then); false when a file cannot be made ready.
    bool PrepareErrorLog();

    // The record's time-stamp line, after Prepare: the time its date check
    // saw, so that every record lands in the file of its own date and the
    // stamps of a file never go backwards.
    std::string_view TimeStamp() const;

    // Appends a main-log record to `main_log` (".log") and, when `copy_level`
    // is 3 or 2 and the copy option is set, the same bytes to ".err" or
    // ".warning" (a copy file that cannot be made ready is left out); the
    // record is cut when any of them is.
    // The record's bytes stay where they are until the batch is flushed.
    void WriteToMainLog(CLogFile& main_log, const char* record, size_t length, int32_t copy_level);

    // Appends the whole record to `file`. When the file ends inside a line
    // (an earlier record was cut short), a line feed goes first, so that the
    // record begins a line of its own. `stays`: the bytes stay where they
    // are, unchanged, until the batch is flushed (see CLogFile::Append).
    void WriteWhole(CLogFile& file, const char* record, size_t length, bool stays = false);
    // Writes an error record and its packet (error_batch.h): kept for the
    // batch's write, noted in the error log's index once written. The
    // record is cut when not every byte reached the system.
    void WriteErrorRecord(CBizLogFile& error_log, const void* packet, int32_t packet_length,
                          ErrorRecordText& text, const IndexedRecord* keys) {
        errors_.Add(ErrorRecordToWrite{error_log, packet, packet_length, text, keys, cut_});
    }
    // One Write and one Flush of the whole record, a line feed first when
    // the file ends inside a line; true when every byte reached the system.
    static bool WriteWholeNow(CLogFile& file, const char* record, size_t length);
    // One Write and one Flush of `length` bytes as they are (packets).
    static bool WriteBlock(CLogFile& file, const char* bytes, size_t length);

    // A level that asks for no copy.
    static constexpr int32_t kNoCopy = -1;

  private:
    LogFileSet& files_;
    const RecordOptions& options_;
    BatchFiles& batch_;
    ErrorBatch& errors_;
    bool* cut_;
    const bool alone_;
};

}  // namespace torin_log

#endif
