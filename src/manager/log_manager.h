// CLogManager: the service's management object. It dispatches management
// requests by their "function_id" to the six commands and takes the host's
// start notification. The commands reach the parts of the service they use.
#ifndef TORIN_LOG_MANAGER_LOG_MANAGER_H
#define TORIN_LOG_MANAGER_LOG_MANAGER_H

#include <atomic>
#include <cstdint>
#include <map>

#include "files/log_file_set.h"
#include "platform/owned_text.h"
#include "query/error_log_reader.h"
#include "records/level_counters.h"
#include "records/record_options.h"
#include "torin/log_service.h"
#include "torin/manager.h"

namespace torin_log {

class CLogManager;

using CommandHandler = int (*)(CLogManager* manager, ManagementRequest* request,
                               ManagementResponse* response);

struct CommandEntry {
    CommandHandler handler = nullptr;
    OwnedText name;
};

class CLogManager final : public IManager {
  public:
    // `owner` is the service the manager answers for in QueryInterface.
    CLogManager(ILogService* owner, LogFileSet& files, RecordOptions& options,
                const FileSizeLimits& limits, LevelCounters& counters);

    int QueryInterface(const char* id, IKnown** object) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // The command's result, or -1 (response untouched) for an unknown id.
    int HandleRequest(ManagementRequest* request, ManagementResponse* response) override;
    int Reserved(void*) override { return 1; }
    // Code 1 (start notification) moves event counting to the second row.
    int OnEvent(int code, int first, int second) override;
    virtual ~CLogManager();

    int AddCommand(uint32_t id, CommandHandler handler, const char* name);
    CommandHandler FindHandler(uint32_t id) const;
    // The lock every query holds while it reads the error log.
    TORIN2::CThreadMutex* query_lock() { return &error_log_reader.query_mutex; }

  private:
    // The commands read the parts of the service; the tests reach them
    // through LogManagerTestPeer (tests/support/log_manager_peer.h).
    friend int GetFuncList(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend int SetLevel(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend int GetLogInfo(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend int GetLogCount(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend int GetBizLogs(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend int GetLogByIndex(CLogManager*, ManagementRequest*, ManagementResponse*);
    friend struct LogManagerTestPeer;

    std::map<uint32_t, CommandEntry> commands;
    ILogService* owner;
    // The parts of the service the commands read, and SetLevel changes.
    LogFileSet& files;
    RecordOptions& options;
    const FileSizeLimits& limits;
    LevelCounters& counters;
    // Reads the error log and the packet file for the query commands, under
    // the lock of biz_file.
    CErrorLogReader error_log_reader;
};

// The command handlers, in the order of the command table.
int GetFuncList(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);
int SetLevel(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);
int GetLogInfo(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);
int GetLogCount(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);
int GetBizLogs(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);
int GetLogByIndex(CLogManager* manager, ManagementRequest* request, ManagementResponse* response);

}  // namespace torin_log

#endif
