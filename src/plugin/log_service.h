// CLog: the one service object and the central data of the log service.
//
// Fields that configuration or management change while writers run are
// atomics (numbers, flags, file-object pointers) or AtomicText (texts), so the
// writers read them without a lock. Everything a writer changes is guarded by
// the mutex of its file group (see files/log_file.h).
#ifndef TORIN_LOG_PLUGIN_LOG_SERVICE_H
#define TORIN_LOG_PLUGIN_LOG_SERVICE_H

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>

#include "files/log_file.h"
#include "plugin/atomic_text.h"
#include "plugin/owned_text.h"
#include "records/event_head_cache.h"
#include "torin/config.h"
#include "torin/log_service.h"

namespace torin_log {

class CFilter;
class CLogIoC;
class CLogManager;

// One "filter" element of the plug-in arguments. The list only grows; a
// reader walks it without a lock through the atomic links.
struct FilterArgument {
    OwnedText sid;
    OwnedText fid;
    int32_t mode = 1;
    std::atomic<FilterArgument*> next{nullptr};
};

class FilterArgumentList {
  public:
    FilterArgumentList() = default;
    ~FilterArgumentList();
    FilterArgumentList(const FilterArgumentList&) = delete;
    FilterArgumentList& operator=(const FilterArgumentList&) = delete;

    FilterArgument* first() const { return head_.load(std::memory_order_acquire); }
    // Appends `argument` (taking ownership) at the end.
    void Append(FilterArgument* argument);

  private:
    std::atomic<FilterArgument*> head_{nullptr};
    FilterArgument* tail_ = nullptr;  // appenders only
};

// One event of the catalogue.
struct EventDefinition {
    int32_t no = 0;
    OwnedText module;
    OwnedText description;
    OwnedText location;
    OwnedText effect;
    OwnedText stratage;
    int32_t level = 0;
    OwnedText format;
    // The fixed blocks of the event's records; used and changed only under
    // the lock of log_file.
    mutable EventHeadCache head_cache;
};

inline constexpr uint32_t kNoPieceNumber = 0x200000;  // also the wrap of piece numbers
inline constexpr uint32_t kNoSizeLimit = 0xFFFFFFFFu;
inline constexpr size_t kRecordBufferSize = 20000;  // system and business error records
inline constexpr size_t kEventBufferSize = 8096;    // events and business exceptions

class CLog final : public ILogService {
  public:
    CLog();

    int QueryInterface(const char* id, IKnown** object) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    int WriteEvent(const char* location, int event_no, ...) override;
    int RegisterFilter(IKnown* filter, const char* fid) override;
    int WriteSysError(RequestPacket* packet, const char* location, int err_no, const char* err_info,
                      int sys_err_no, const char* sys_err_info) override;
    int WriteEventText(const char* location, int event_no, LogTextArg* a1, LogTextArg* a2,
                       LogTextArg* a3, LogTextArg* a4, LogTextArg* a5, LogTextArg* a6,
                       LogTextArg* a7, LogTextArg* a8, LogTextArg* a9, LogTextArg* a10) override;
    int WriteBizException(int level, const char* location, int err_no, const char* err_info,
                          int sys_err_no, const char* sys_err_info, int function_id) override;
    int WriteBizError(RequestPacket* packet, BizErrorInfo* info) override;
    int WriteSysErrorData(const void* bytes, int length, int function_id, const char* location,
                          int err_no, const char* err_info, int sys_err_no,
                          const char* sys_err_info) override;

    virtual ~CLog();
    // Inserts `filter` into the filter set directly.
    virtual int AddFilter(const char* name, IKnown* filter, uint32_t mask);

    // ---- internal operations ----
    // True when the file of `kind` may be written now (opened, reopened or
    // rolled over as needed). Called under the lock of the kind's group.
    bool PrepareFile(int kind);
    // Recomposes the current name of `kind` when needed; true when it changed.
    bool ComposeFileName(int kind, bool full);
    // Start-up scan of the log directory in piece mode.
    void ScanOldLogFiles();
    // The first filter argument whose fid equals `fid`, or null.
    FilterArgument* FindFilterArgument(const char* fid);
    // The file object of `kind`, or null (before start-up or for a bad kind).
    CLogFile* FileOfKind(int kind) const;

    FilterArgumentList filter_arguments;
    CLogManager* manager = nullptr;
    CLogIoC* ioc = nullptr;
    std::atomic<ConfigServer*> config_server{nullptr};
    CFilter* filter_set = nullptr;
    std::atomic<CLogFile*> bin_file{nullptr};
    std::atomic<CBaseLogFile*> log_file{nullptr};
    std::atomic<CBizLogFile*> biz_file{nullptr};
    std::atomic<CBaseLogFile*> bizx_file{nullptr};
    std::atomic<int32_t> default_level{1};
    std::atomic<int32_t> bizlog_level{1};
    std::atomic<uint32_t> max_file_size{kNoSizeLimit};
    std::atomic<uint32_t> total_file_size{0};
    std::atomic<uint32_t> piece_count{0};
    // Current piece number per file kind; used under the kind's group lock
    // (and by the start-up scan before any writer runs).
    uint32_t sequence[kFileKindCount] = {kNoPieceNumber, kNoPieceNumber, kNoPieceNumber,
                                         kNoPieceNumber, kNoPieceNumber, kNoPieceNumber};
    // Filled once by the start-up, read-only afterwards. Writers look into it
    // only once catalogue_ready is set, so a record written while the
    // start-up is still loading never reads the map being filled.
    std::map<int32_t, EventDefinition> catalogue;
    std::atomic<bool> catalogue_ready{false};
    std::atomic<int32_t> run_phase{0};
    // Written under the lock of log_file, read by GetLogInfo without it.
    std::atomic<int32_t> event_counts[2][7] = {};
    AtomicText app_name{""};
    AtomicText catalogue_path;
    // Used only under the lock of biz_file.
    char record_buffer[kRecordBufferSize];
    std::atomic<bool> first_open_pending{true};
    std::atomic<bool> add_biz_ex_to_log{false};
    std::atomic<CLogFile*> err_file{nullptr};
    std::atomic<CLogFile*> warning_file{nullptr};
    std::atomic<bool> seperate_err_info{false};
};

// The one service object, created on the first call (null when it cannot be).
CLog* GetLogServiceInstance();
// The service object if it exists, without creating it.
CLog* ExistingLogService();
// Hold and release the lock of the service object's creation (around a fork).
void HoldServiceCreation();
void ReleaseServiceCreation();
// Start-up: creates the file objects, loads the catalogue, scans old pieces.
// 0 done (or entered before), -1 no configuration maker or catalogue.
int InitLogService(void* first, void* second);
int InitBizLogService(void* first, void* second);
int LogServiceAux(void* argument);
void* GetLogServiceInstanceEntry();

}  // namespace torin_log

#endif
