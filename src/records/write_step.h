// The write step every record writer shares, run under the lock of the
// record's file group by whichever thread holds it (see group_commit.h): the
// file-ready checks, the packet, the record's bytes handed to its files, the
// copies of main-log records.
//
// Record bytes are appended to their files and reach the system when the
// batch they belong to is flushed, all of a file's records in one write
// call; a record counts as cut when that write did not take all its bytes.
// Packets are written at once, so that a packet is in its file before the
// record that names it.
#ifndef TORIN_LOG_RECORDS_WRITE_STEP_H
#define TORIN_LOG_RECORDS_WRITE_STEP_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/log_file_set.h"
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
    CLogFile* files_[kMaxFiles] = {};
    size_t count_ = 0;
};

class WriteStep {
  public:
    // One record's step: `cut` is the record's flag, set when its bytes do
    // not all reach their files.
    WriteStep(LogFileSet& files, const RecordOptions& options, BatchFiles& batch, bool* cut)
        : files_(files), options_(options), batch_(batch), cut_(cut) {}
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

    // Writes `length` packet bytes to the packet file and returns the 1-based
    // position of its first byte, where the bytes really landed (the end of
    // the write as the system reports it, less the length, plus one: right
    // even when another process appends to the same packet file or it was
    // emptied meanwhile). A length of 0 gives the file's size plus one. 0
    // when the
    // record must name no packet: no bytes, a negative length, no packet
    // file object or no open packet file; a packet file of 2 GiB or more,
    // whose positions the record's signed 32-bit Packet Location cannot hold
    // (the packet is then not written); a write that did not get every byte
    // to the file, because the next packet lands right after the bytes that
    // did and a fetch at this position would return those.
    int32_t WritePacket(const void* bytes, int32_t length);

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
    // Writes an error record at once, with one Write and one Flush (error
    // records are not batched: the index of the error log's records and the
    // packet positions are taken write by write), and notes it in that index:
    // a system error record with its keys (`keys`, offset left to this
    // call), any other record with null. The record is cut when not every
    // byte reached the system.
    void WriteErrorRecord(CBizLogFile& error_log, const char* record, size_t length,
                          const IndexedRecord* keys);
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
    bool* cut_;
};

}  // namespace torin_log

#endif
