// CLog: the one service object, the ILogService façade over the parts of
// the service, each declared in the folder that owns it: the settings and the
// event catalogue (config/), the log-file set (files/), the level counters
// and the record writers (records/), the management object (manager/).
//
// Parts that configuration or management change while writers run are
// atomics (numbers, flags, file-object pointers) or AtomicText (texts), so the
// writers read them without a lock. Everything a writer changes is guarded by
// the lock of its file group (see files/log_file.h). The parts are the
// service's own; the tests reach them through LogServiceTestPeer
// (tests/support/log_service_peer.h).
#ifndef TORIN_LOG_PLUGIN_LOG_SERVICE_H
#define TORIN_LOG_PLUGIN_LOG_SERVICE_H

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "config/catalogue.h"
#include "config/log_settings.h"
#include "config/sections.h"
#include "files/log_file_set.h"
#include "records/filter.h"
#include "records/level_counters.h"
#include "records/record_writer.h"
#include "torin/config.h"
#include "torin/log_service.h"

namespace torin_log {

class CLogIoC;
class CLogManager;

// The reset of the service for tests (plugin/service_reset.cpp).
void ResetLogServiceForTests();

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

    // The first filter argument whose fid equals `fid`, or null.
    FilterArgument* FindFilterArgument(const char* fid) { return filter_arguments.Find(fid); }
    // The parts the configuration and the start-up fill.
    ConfigurationTargets ConfigurationParts() {
        return ConfigurationTargets{settings, files, filter_arguments, catalogue, config_server};
    }
    // The management object, null when it could not be allocated.
    CLogManager* management() const { return manager; }

    // What a fork must find free and hold across it: the queries' lock, the
    // locks of the file groups and the filter set's, in the order the
    // service nests them, and the texts writers read beside their
    // replacement.
    struct ForkHolds {
        TORIN2::CThreadMutex* query = nullptr;
        GroupLock* groups[LogFileSet::kGroupCount] = {};
        size_t group_count = 0;
        TORIN2::CThreadMutex* filters = nullptr;
        static constexpr size_t kTextCount = 5;
        AtomicText* texts[kTextCount] = {};
    };
    ForkHolds HoldsForFork();

  private:
    friend struct LogServiceTestPeer;  // tests/support/log_service_peer.h
    friend void ResetLogServiceForTests();

    LogSettings settings;
    EventCatalogue catalogue;
    LogFileSet files{settings};
    LevelCounters counters;
    FilterArgumentList filter_arguments;
    CLogManager* manager = nullptr;
    CLogIoC* ioc = nullptr;
    std::atomic<ConfigServer*> config_server{nullptr};
    CFilter* filter_set = nullptr;

    // Does every write of the interface above.
    RecordWriter writer_{files, settings, counters};
};

// The one service object, created on the first call (null when it cannot be).
CLog* GetLogServiceInstance();
// The service object if it exists, without creating it.
CLog* ExistingLogService();
// Hold and release the lock of the service object's creation (around a fork).
void HoldServiceCreation();
void ReleaseServiceCreation();
// Start-up (once per process): creates the file objects, loads the catalogue,
// scans old pieces, and only then hands the file objects to the writers.
// 0 done (or entered before), -1 no configuration maker or catalogue.
int InitLogService(void* first, void* second);
int InitBizLogService(void* first, void* second);
int LogServiceAux(void* argument);
void* GetLogServiceInstanceEntry();

}  // namespace torin_log

#endif
