// The write step every record writer shares: the lock of the record's file
// group, the file-ready checks, one Write and one Flush per file, the copies
// of main-log records and the result.
//
// A WriteStep holds the mutex of its group's main file from construction to
// destruction; the writers use no other lock. A record counts as short when
// Write took fewer bytes than the record or the Flush after it failed (the
// stream only meets a full disk when it flushes).
#ifndef TORIN_LOG_RECORDS_WRITE_STEP_H
#define TORIN_LOG_RECORDS_WRITE_STEP_H

#include <cstddef>
#include <cstdint>

#include "files/log_file_set.h"
#include "records/record_options.h"

namespace torin_log {

class WriteStep {
  public:
    // Takes the lock of `group_file`, the main file of the record's group
    // (log_file, biz_file or bizx_file).
    WriteStep(LogFileSet& files, const RecordOptions& options, CLogFile& group_file)
        : files_(files), options_(options), lock_(group_file.mutex) {}
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;

    // The file-ready check of `kind`: false when the file cannot be written.
    bool Prepare(int kind) { return files_.PrepareFile(kind); }

    // The packet file and then the error log made ready, for the error
    // records. A packet file object that does not exist is passed over (no
    // packet is written then); false when a file cannot be made ready.
    bool PrepareErrorLog();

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

    // Writes a main-log record to `main_log` (".log") and, when `copy_level` is 3 or 2 and
    // the copy option is set, the same bytes to ".err" or ".warning" (a copy
    // file that cannot be made ready is left out). 1, or 3001 when any of the
    // writes was short.
    int WriteToMainLog(CLogFile& main_log, const char* record, size_t length, int32_t copy_level);

    // One Write and one Flush of the whole record; true when every byte
    // reached the operating system. When the file ends inside a line (an
    // earlier record was cut short), a line feed goes first, so that the
    // record begins a line of its own.
    static bool WriteWhole(CLogFile& file, const char* record, size_t length);
    // WriteWhole into the error log, noting the record in the index of the
    // error log's records: a system error record with its keys (`keys`,
    // offset left to this call), any other record with null.
    static bool WriteErrorRecord(CBizLogFile& error_log, const char* record, size_t length,
                                 const IndexedRecord* keys);
    // One Write and one Flush of `length` bytes as they are (packets).
    static bool WriteBlock(CLogFile& file, const char* bytes, size_t length);

    // A level that asks for no copy.
    static constexpr int32_t kNoCopy = -1;

  private:
    LogFileSet& files_;
    const RecordOptions& options_;
    TORIN2::CAutoMutex lock_;
};

}  // namespace torin_log

#endif
