// LogFileSet: the six log-file objects of the service and the state that
// names them (current names, piece numbers, dates), with the file-ready check
// every writer runs before it writes.
//
// The file-object pointers are published once by PublishFiles (the start-up)
// and read by writers without a lock. Everything else is used under the lock
// of the kind's file group (see log_file.h), or by the start-up scan before
// any writer runs.
#ifndef TORIN_LOG_FILES_LOG_FILE_SET_H
#define TORIN_LOG_FILES_LOG_FILE_SET_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "files/log_file.h"
#include "platform/atomic_text.h"
#include "platform/local_time.h"

namespace torin_log {

inline constexpr uint32_t kNoPieceNumber = 0x200000;  // also the wrap of piece numbers
inline constexpr uint32_t kNoSizeLimit = 0xFFFFFFFFu;
// Longest file name of a kind, and longest file-name prefix (characters).
inline constexpr size_t kFileNameCapacity = 1024;
inline constexpr size_t kFilePrefixMaxLength = 127;

// The size settings the file set obeys, and the mode of the files it
// creates. The configuration owns them and changes them while writers run;
// the file set only reads them.
struct FileSizeLimits {
    std::atomic<uint32_t> max_file_size{kNoSizeLimit};
    std::atomic<uint32_t> total_file_size{0};  // megabytes; 0: date mode
    std::atomic<uint32_t> piece_count{0};
    std::atomic<uint32_t> file_mode{kDefaultFileMode};  // "file_mode" (files/file_mode.h)
    // The memory of the error-log index ("error_index_size").
    std::atomic<size_t> error_index_bytes{kDefaultErrorLogIndexBytes};

    // The index's limit in records.
    size_t error_index_capacity() const {
        return ErrorLogIndexCapacity(error_index_bytes.load(std::memory_order_relaxed));
    }
};

// Told by the file-ready check before it closes a file (a new day, a full
// piece, a name that changed), while the file still holds what was written
// to it: a writer that keeps records back hands them over here.
class BeforeFileChange {
  public:
    virtual void BeforeChange() = 0;

  protected:
    ~BeforeFileChange() = default;
};

class LogFileSet {
  public:
    explicit LogFileSet(const FileSizeLimits& limits) : limits_(limits) {}
    ~LogFileSet();
    LogFileSet(const LogFileSet&) = delete;
    LogFileSet& operator=(const LogFileSet&) = delete;

    // The six file objects, without names; the writers open the files. An
    // object that cannot be allocated stays null. Writers reach them only
    // once PublishFiles has handed them over.
    struct NewFiles {
        CBaseLogFile* bizx;
        CLogFile* bin;
        CBaseLogFile* log;
        CBizLogFile* biz;
        CLogFile* warning;
        CLogFile* err;
    };
    static NewFiles CreateFiles();
    // Hands `files` to the writers (the start-up, once the scan has set the
    // piece numbers the names are composed from).
    void PublishFiles(const NewFiles& files);
    // True when the file of `kind` may be written now (opened, reopened or
    // rolled over as needed). Called under the lock of the kind's group;
    // `before_change`, when given, is told before a file is closed.
    bool PrepareFile(int kind, BeforeFileChange* before_change = nullptr) {
        CLogFile* file = FileOfKind(kind);
        if (file == nullptr) return false;
        // The one look at the clock: the date check and the time stamp of
        // the record about to be written (LastLocalTime) use this conversion.
        const LocalTimeNow& now = CurrentLocalTime();
        // Full: the open file holds at least the limit (a closed file never
        // is; all bits set is no limit), compared as 64 bits, so a file past
        // 4 GiB stays full.
        const uint32_t limit = limits_.max_file_size.load(std::memory_order_relaxed);
        const bool full =
            file->IsOpen() && limit != kNoSizeLimit && file->size >= static_cast<int64_t>(limit);
        // The common case of date mode, as ComposeFileName decides it,
        // without the call: an open file, not full, whose name was composed
        // for today. It ends here, without touching the file system.
        if (!full && now.converted && last_date_[kind] == now.date &&
            limits_.total_file_size.load(std::memory_order_relaxed) == 0 &&
            file->GetPath() != nullptr) {
            return true;
        }
        return PrepareFileAnew(kind, *file, full, before_change);
    }
    // Recomposes the current name of `kind` when needed; true when it
    // changed. A piece rollover closes the file, telling `before_change`.
    bool ComposeFileName(int kind, bool full, BeforeFileChange* before_change = nullptr);
    // Start-up scan of the log directory in piece mode.
    void ScanOldLogFiles();
    // The file object of `kind`, or null (before start-up or for a bad kind).
    CLogFile* FileOfKind(int kind) const {
        switch (kind) {
            case kKindLog:
                return log_file.load(std::memory_order_acquire);
            case kKindBiz:
                return biz_file.load(std::memory_order_acquire);
            case kKindBin:
                return bin_file.load(std::memory_order_acquire);
            case kKindBizx:
                return bizx_file.load(std::memory_order_acquire);
            case kKindErr:
                return err_file.load(std::memory_order_acquire);
            case kKindWarning:
                return warning_file.load(std::memory_order_acquire);
            default:
                return nullptr;
        }
    }
    // The locks of the file groups (their main files' group_lock: log_file,
    // biz_file, bizx_file) of the objects that exist, in the order the
    // service nests them; returns how many it put in `locks`.
    static constexpr size_t kGroupCount = 3;
    size_t GroupLocks(GroupLock* (&locks)[kGroupCount]) const;
    // The name the writers will give the file of `kind` when they first
    // write to it now: date mode, today's name; piece mode, the piece they
    // continue (the newest one the start-up scan found). "" in date mode
    // with pieces, where that name holds the time of the first write.
    // Called under the lock of the kind's group.
    void ComingFileName(int kind, char* name, size_t capacity) const;
    // The size settings this set obeys.
    const FileSizeLimits& limits() const { return limits_; }
    // The current name of `kind` ("" before its first); read under the lock
    // of the kind's group.
    const char* FileName(int kind) const { return file_names_[kind]; }

    std::atomic<CLogFile*> bin_file{nullptr};
    std::atomic<CBaseLogFile*> log_file{nullptr};
    std::atomic<CBizLogFile*> biz_file{nullptr};
    std::atomic<CBaseLogFile*> bizx_file{nullptr};
    std::atomic<CLogFile*> err_file{nullptr};
    std::atomic<CLogFile*> warning_file{nullptr};

    // The application name as it prefixes every file name; replaced by
    // Configure while writers read it.
    AtomicText file_prefix{""};
    // Every file prefix the service has used while running, one a line
    // (the newest kMaxUsedPrefixes): files keep the name they were opened
    // with until the next day or rollover, so a record's packet file may
    // carry an earlier prefix than the current one.
    AtomicText used_prefixes{""};
    static constexpr int kMaxUsedPrefixes = 16;
    // Sets the file prefix and adds it to the used ones. Configuration only.
    void SetFilePrefix(const char* prefix);
    // Piece names in date mode (a "max_file_size" was configured).
    std::atomic<bool> is_piece{false};
    // True until the first file of the process has been opened: failing
    // that one ends the process.
    std::atomic<bool> first_open_pending{true};

  private:
    friend struct LogFileSetTestPeer;  // tests/support/log_file_set_peer.h

    // PrepareFile past its common case: the name recomposed, the file
    // closed, opened or rolled over as needed.
    bool PrepareFileAnew(int kind, CLogFile& file, bool full, BeforeFileChange* before_change);

    const FileSizeLimits& limits_;
    // Current piece number per file kind.
    uint32_t sequence_[kFileKindCount] = {kNoPieceNumber, kNoPieceNumber, kNoPieceNumber,
                                          kNoPieceNumber, kNoPieceNumber, kNoPieceNumber};
    // Current name per file kind.
    char file_names_[kFileKindCount][kFileNameCapacity] = {};
    int32_t last_day_[kFileKindCount] = {-1, -1, -1, -1, -1, -1};
    // The whole date (yyyymmdd) for which each kind's date-mode name was last
    // composed, -1 before the first; a new date, not only a new day of the
    // month, makes a new name.
    int32_t last_date_[kFileKindCount] = {-1, -1, -1, -1, -1, -1};
};

}  // namespace torin_log

#endif
