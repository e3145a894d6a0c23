// Log file objects: one open file each, appended to in whole records.
//
// A file object is closed (no stream, no path) or open (stream, path and size
// together). It takes no lock itself: writers hold the lock of the file's
// group (log_file for ".log"/".err"/".warning", biz_file for ".biz"/".bin",
// bizx_file for ".bizx") around PrepareFile, Write and Flush: the group_lock
// of the group's main file, through which records/group_commit.h writes.
#ifndef TORIN_LOG_FILES_LOG_FILE_H
#define TORIN_LOG_FILES_LOG_FILE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "files/error_log_index.h"
#include "files/file_mode.h"
#include "files/group_lock.h"
#include "platform/owned_text.h"
#include "torin_os/os.h"

namespace torin_log {

// File kinds, the argument of PrepareFile and the naming routine.
enum LogFileKind : int {
    kKindLog = 0,      // ".log" main log
    kKindBiz = 1,      // ".biz" error log
    kKindBin = 2,      // ".bin" packet file
    kKindBizx = 3,     // ".bizx" business exception log
    kKindErr = 4,      // ".err" copies of Error records
    kKindWarning = 5,  // ".warning" copies of Warning records
};
inline constexpr int kFileKindCount = 6;

class CLogFile {
  public:
    // The service always constructs without a path.
    explicit CLogFile(const char* path = nullptr);
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Opens `path` for appending ("ab+"), continuing an existing file or
    // creating it with `create_mode`. The descriptor is not inherited by
    // child processes. Returns the stream, or
    // null; the first failure of the object's lifetime is reported to the
    // event log.
    FILE* Open(const char* path);
    // True when no file was open or it closed cleanly; closed afterwards.
    bool Close();
    // Appends `length` bytes at the end; the count written (0 when closed).
    // A record of up to the buffer's size (more than the longest record) is
    // only copied: it reaches the file at Flush, in one write call.
    int Write(const void* data, int length);
    // Pushes buffered bytes to the operating system. False when they did not
    // all get there (a full disk); bytes that failed are dropped, never
    // written later inside another record, and `size` is re-read from the
    // file. True when no file is open.
    bool Flush();
    // Appends a whole record for the next flush, as Write and Flush of it
    // would, but leaves the bytes in the write buffer, so that the records
    // of a batch reach the system in one write call. The flush that hands
    // them over (Flush, or the Close of a rollover) sets `*cut` when not all
    // of them got there; so does Append itself when the file is closed. A
    // record that ends inside a line (an earlier one was cut) is preceded by
    // a line feed. `cut` must stay valid until the next flush, and so must
    // the record's bytes, unchanged, when `stays` is true: a record appended
    // alone is then written from where it lies, without being copied.
    void Append(const char* record, size_t length, bool* cut, bool stays = false);
    // A whole record written at once, as Append and Flush of it would: the
    // bytes go to the system from where they lie, in one write call, when
    // nothing else waits to be written and the file ends with a line; else
    // through Append and Flush. Sets `*cut` when not all of them got there.
    void WriteNow(const char* record, size_t length, bool* cut);
    // How many bytes Write or Append take now without handing anything to
    // the system (Append needs one more for a line feed); 0 when closed.
    size_t BufferRoom() const;
    // Forgets the bytes written or appended since the last flush, which were
    // not handed to the system (the flags of the appended records stay as
    // they are), and puts `size` and `ends_inside_line` back to the values
    // they had before: `old_size` and `old_inside_line`.
    void DropPending(int64_t old_size, bool old_inside_line);
    // The path of the open file, or null.
    const char* GetPath() const { return path_; }
    // size + 1 while open (where the next byte will lie, 1-based), else 0.
    // The 32-bit value wraps for files past 4 GiB; `size` itself does not.
    uint32_t GetPosition() const;
    // Right after a Flush that wrote: where that write ended, as the system
    // tells it for this object's descriptor. With other processes appending
    // to the same file that is still the end of this object's bytes, while
    // `size` only counts them; `size` becomes it (also when the file was
    // emptied meanwhile). -1 when closed or unknown.
    int64_t EndOfLastWrite();
    // Before a record that is written at once (nothing pending): brings
    // `size` and `ends_inside_line` to the file's real end, which another
    // process sharing the file may have moved, or left inside a line when
    // it was killed in the middle of a record. One fstat; the last byte is
    // read only when the size is not what this object left. True when the
    // end was where this object left it.
    bool FollowFileEnd();

    // The stream of the open file, or null: for a reader that opens the same
    // file (query/error_log_snapshot.cpp).
    FILE* GetStream() const { return stream_; }
    bool IsOpen() const { return stream_ != nullptr; }
    // Successful opens so far: a new number names a new opening.
    uint32_t GetOpenCount() const { return open_count_; }
    // The permission bits a file gets when Open creates it (files/file_mode.h).
    void SetCreateMode(uint32_t mode) { create_mode_ = mode; }

    // The members below are read and written by the writers under the
    // group's lock (records/write_step.cpp, records/group_commit.cpp).
    // The bytes the file holds as this object knows them.
    int64_t size = 0;
    // True when the file's last byte is not a line feed: a record was cut
    // short there (by a full disk, or by the process ending in the middle of
    // a write) and the next bytes would continue its line. Found at Open and
    // kept by Write. The writers of text records then begin their next record
    // with a line feed, so that it starts a line of its own and the error-log
    // reader finds it.
    bool ends_inside_line = false;
    // The lock of the file's group (kinds 0, 1 and 3; unused in the others).
    GroupLock group_lock;

  private:
    friend struct LogFileTestPeer;

    char* path_ = nullptr;
    FILE* stream_ = nullptr;
    uint32_t create_mode_ = kDefaultFileMode;
    // Failed opens so far: the first one is reported.
    uint32_t open_failures_ = 0;
    uint32_t open_count_ = 0;
    // Bytes written and not yet flushed, in the object's own buffer, which
    // holds the longest record whole: Write copies into it and Flush hands
    // it to the operating system in one call, past the stream's own buffer
    // (which only serves reading). Allocated at the first open, kept for
    // the object's lifetime; without it Write hands its bytes over at once.
    char* write_buffer_ = nullptr;
    size_t write_pending_ = 0;

    // Where each appended record ends in the write buffer, and its flag.
    struct PendingRecord {
        size_t end;
        bool* cut;
    };
    static constexpr size_t kMaxPendingRecords = 64;

    // Hands the buffered bytes to the operating system; false when not all
    // of them got there, with the flag of every appended record that did
    // not get out whole set.
    bool WritePending();
    // After a failed write or flush: drops what is still buffered and
    // re-reads `size` from the file by reopening it.
    void DiscardUnwritten();

    // Copies the record kept in place, if any, into the empty write buffer.
    void BufferKeptRecord();

    PendingRecord pending_records_[kMaxPendingRecords];
    size_t pending_record_count_ = 0;
    // The one pending record Append kept in place (the write buffer is then
    // empty), or null.
    const char* kept_ = nullptr;
    size_t kept_length_ = 0;
};

// A file object of a group of its own (kinds 0 and 3).
class CBaseLogFile : public CLogFile {
  public:
    CBaseLogFile();
    ~CBaseLogFile() override;
};

// The error log (kind 1): the index of the records
// written since it was opened.
class CBizLogFile : public CLogFile {
  public:
    CBizLogFile();
    ~CBizLogFile() override;

    // The index of the open file, made when the first record after an open
    // is about to be written; null when closed, out of memory, or the index
    // is off. Called under the lock, before the record is written.
    WrittenRecords* IndexOfOpenFile(size_t capacity);

    // The index of the current opening, or null: readers copy the pointer
    // under the group's lock.
    std::shared_ptr<WrittenRecords> IndexOfThisOpening() const {
        return written_opening_ == GetOpenCount() ? written_ : nullptr;
    }

    // The index's state as the last error record left it, for a query to
    // read without the lock (a sequence lock: odd while a writer is
    // between BeginRecord and EndRecord, so a reader that saw the same even
    // number before and after its look saw no record half written).
    struct Published {
        std::atomic<uint32_t> sequence{0};
        std::atomic<uint32_t> opening{0};
        std::atomic<const WrittenRecords*> index{nullptr};
        std::atomic<size_t> count{0};
        std::atomic<uint64_t> end{0};
        std::atomic<bool> lost{false};
        std::atomic<size_t> cuts{0};
    };
    const Published& GetPublished() const { return published_; }
    // Around the writing of one error record, under the lock: no system
    // call, a few stores.
    void BeginRecord();
    void EndRecord();

  private:
    friend struct LogFileTestPeer;

    // The index of the current opening (or of an earlier one: compare
    // written_opening_ with the open count). Used under the lock.
    std::shared_ptr<WrittenRecords> written_;
    uint32_t written_opening_ = 0;
    Published published_;
};

}  // namespace torin_log

#endif
