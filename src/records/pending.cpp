// Placeholder definitions until the record writers land.
#include "plugin/log_service.h"

namespace torin_log {
// None of these definitions reads its arguments, so the parameters stay unnamed. A call touches no
// buffer or file and returns 0 for every input, null pointers included, and the variadic values
// are left unread.
int CLog::WriteEvent(const char*, int, ...) { return 0; }
int CLog::WriteSysError(RequestPacket*, const char*, int, const char*, int, const char*) { return 0; }
int CLog::WriteEventText(const char*, int, LogTextArg*, LogTextArg*, LogTextArg*, LogTextArg*,
                         LogTextArg*, LogTextArg*, LogTextArg*, LogTextArg*, LogTextArg*,
                         LogTextArg*) {
    return 0;
}
int CLog::WriteBizException(int, const char*, int, const char*, int, const char*, int) { return 0; }
int CLog::WriteBizError(RequestPacket*, BizErrorInfo*) { return 0; }
int CLog::WriteSysErrorData(const void*, int, int, const char*, int, const char*, int,
                            const char*) {
    return 0;
}
}  // namespace torin_log
