// CLogManager: the service's management object. It dispatches management
// requests by their "function_id" to the six commands, takes the host's start
// notification, and carries the file-naming state of the log files.
#ifndef TORIN_LOG_MANAGER_LOG_MANAGER_H
#define TORIN_LOG_MANAGER_LOG_MANAGER_H

#include <atomic>
#include <cstdint>
#include <map>

#include "files/log_file.h"
#include "manager/error_log_reader.h"
#include "plugin/atomic_text.h"
#include "plugin/owned_text.h"
#include "torin/manager.h"

namespace torin_log {

class CLog;
class CLogManager;

using CommandHandler = int (*)(CLogManager* manager, ManagementRequest* request,
                               ManagementResponse* response);

struct CommandEntry {
    CommandHandler handler = nullptr;
    OwnedText name;
};

// Longest file name of a kind, and longest file-name prefix (characters).
inline constexpr size_t kFileNameCapacity = 1024;
inline constexpr size_t kFilePrefixMaxLength = 127;

class CLogManager final : public IManager {
  public:
    explicit CLogManager(CLog* owner);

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

    std::map<uint32_t, CommandEntry> commands;
    CLog* owner;
    // Reads the error log and the packet file for the query commands, under
    // the lock of biz_file.
    CErrorLogReader error_log_reader;

    // File-naming state. file_names and last_day are indexed by file kind and
    // only used under the lock of the kind's file group.
    char file_names[kFileKindCount][kFileNameCapacity] = {};
    // The application name as it prefixes every file name; replaced by
    // Configure while writers read it.
    AtomicText file_prefix{""};
    int32_t last_day[kFileKindCount] = {-1, -1, -1, -1, -1, -1};
    // The whole date (yyyymmdd) for which each kind's date-mode name was last
    // composed, -1 before the first; a new date, not only a new day of the
    // month, makes a new name.
    int32_t last_date[kFileKindCount] = {-1, -1, -1, -1, -1, -1};
    std::atomic<bool> is_piece{false};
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
