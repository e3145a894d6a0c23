#include "manager/log_manager.h"

#include <new>

#include "platform/interface_call.h"
#include "platform/query_interface.h"

namespace torin_log {

CLogManager::CLogManager(ILogService* owner, LogFileSet& files, RecordOptions& options,
                         const FileSizeLimits& limits, LevelCounters& counters)
    : owner(owner), files(files), options(options), limits(limits), counters(counters) {
    if (owner != nullptr) owner->AddRef();
    AddCommand(0, GetFuncList, "GetFuncList");
    AddCommand(1, SetLevel, "SetLevel");
    AddCommand(2, GetLogInfo, "GetLogInfo");
    AddCommand(3, GetLogCount, "GetLogCount");
    AddCommand(4, GetBizLogs, "GetBizLogs");
    AddCommand(5, GetLogByIndex, "GetLogByIndex");
}

CLogManager::~CLogManager() {
    if (owner != nullptr) {
        owner->Release();
        owner = nullptr;
    }
    commands.clear();
}

int CLogManager::QueryInterface(const char* id, IKnown** object) {
    return AnswerQueryInterface(id, object,
                                {{torin::kManagerId, this}, {torin::kLogServiceId, owner}},
                                {/*clear_first=*/false, /*add_ref=*/true});
}

int CLogManager::AddCommand(uint32_t id, CommandHandler handler, const char* name) {
    try {
        // Adding an id again replaces its handler and name.
        CommandEntry& entry = commands[id];
        entry.handler = handler;
        entry.name = CopyText(name);
    } catch (const std::bad_alloc&) {
        // The command is missing from the table; its id is answered as unknown.
    }
    return 1;
}

CommandHandler CLogManager::FindHandler(uint32_t id) const {
    // Unlike operator[], find adds no empty entry for an unknown id.
    auto found = commands.find(id);
    return found == commands.end() ? nullptr : found->second.handler;
}

int CLogManager::HandleRequest(ManagementRequest* request, ManagementResponse* response) {
    // A request or response object that throws fails the request.
    return platform::InterfaceCall(-1, [&] {
        if (request == nullptr) return -1;
        uint32_t id = static_cast<uint32_t>(request->GetInt("function_id"));
        CommandHandler handler = FindHandler(id);
        if (handler == nullptr) return -1;
        return handler(this, request, response);
    });
}

int CLogManager::OnEvent(int code, int, int) {
    return platform::InterfaceCall(0, [&] {
        if (code == 1 && owner != nullptr) counters.run_phase.store(1, std::memory_order_relaxed);
        return 1;
    });
}

}  // namespace torin_log
