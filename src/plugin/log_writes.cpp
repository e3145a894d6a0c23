// The writes and filter calls of ILogService, handed to the parts that do
// them: the catalogue finds the event, the record writer writes it.
#include "platform/interface_call.h"
#include "plugin/log_service.h"

namespace torin_log {

namespace {

// What a call that failed inside (a host object threw, memory ran out)
// returns: nothing was written.
constexpr int kFailed = torin::kWriteNothing;

// The main log, then the event's definition (null when the catalogue has
// none). In that order: the start-up hands the main log to the writers after
// the catalogue is complete, so a main log found here comes with every
// definition, and none is ever written in the undefined form while the
// start-up ends.
struct FoundEvent {
    CBaseLogFile* main_log;
    const CatalogueEvent* definition;
};
FoundEvent FindEvent(const LogFileSet& files, const EventCatalogue& catalogue, int event_no) {
    CBaseLogFile* main_log = files.log_file.load(std::memory_order_acquire);
    if (main_log == nullptr) return FoundEvent{nullptr, nullptr};
    return FoundEvent{main_log, catalogue.Find(event_no)};
}

}  // namespace

int CLog::WriteEvent(const char* location, int event_no, ...) {
    va_list values;
    va_start(values, event_no);
    const int result = platform::InterfaceCall(kFailed, [&]() -> int {
        const FoundEvent found = FindEvent(files, catalogue, event_no);
        return writer_.WriteEventValues(location, event_no, found.main_log, found.definition,
                                        &values);
    });
    va_end(values);
    return result;
}

int CLog::WriteEventText(const char* location, int event_no, LogTextArg* a1, LogTextArg* a2,
                         LogTextArg* a3, LogTextArg* a4, LogTextArg* a5, LogTextArg* a6,
                         LogTextArg* a7, LogTextArg* a8, LogTextArg* a9, LogTextArg* a10) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        const FoundEvent found = FindEvent(files, catalogue, event_no);
        return writer_.WriteEventTexts(location, event_no, found.main_log, found.definition,
                                       {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
    });
}

int CLog::WriteSysError(RequestPacket* packet, const char* location, int err_no,
                        const char* err_info, int sys_err_no, const char* sys_err_info) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        if (packet == nullptr) return torin::kWriteNothing;
        PacketPart* part = packet->GetPart(5);
        const int function_id = part != nullptr ? part->GetIntAt(0) : 0;
        int length = 0;
        const void* bytes = packet->GetBytes(&length);
        if (bytes == nullptr) return torin::kWriteNothing;
        return writer_.WriteSysErrorData(bytes, length, function_id, location, err_no, err_info,
                                         sys_err_no, sys_err_info);
    });
}

int CLog::WriteSysErrorData(const void* bytes, int length, int function_id, const char* location,
                            int err_no, const char* err_info, int sys_err_no,
                            const char* sys_err_info) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        return writer_.WriteSysErrorData(bytes, length, function_id, location, err_no, err_info,
                                         sys_err_no, sys_err_info);
    });
}

int CLog::WriteBizException(int level, const char* location, int err_no, const char* err_info,
                            int sys_err_no, const char* sys_err_info, int function_id) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        return writer_.WriteBizException(level, location, err_no, err_info, sys_err_no,
                                         sys_err_info, function_id);
    });
}

int CLog::WriteBizError(RequestPacket* packet, BizErrorInfo* info) {
    return platform::InterfaceCall(kFailed,
                                   [&]() -> int { return writer_.WriteBizError(packet, info); });
}

int CLog::RegisterFilter(IKnown* filter, const char* fid) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        FilterArgument* argument = FindFilterArgument(fid);
        if (argument == nullptr || filter_set == nullptr || filter == nullptr) return 0;
        return filter_set->Insert(argument->fid.get(), filter,
                                  static_cast<uint32_t>(argument->mode));
    });
}

int CLog::AddFilter(const char* name, IKnown* filter, uint32_t mask) {
    return platform::InterfaceCall(kFailed, [&]() -> int {
        if (filter_set == nullptr) return 0;
        return filter_set->Insert(name, filter, mask);
    });
}

}  // namespace torin_log
