// ILogService: what the host's components write through.
//
// The host obtains the one service object from the get-instance entry of a
// LogServiceInfo (see plugin.h). Every operation may be called from any thread;
// each returns a torin::WriteResult code:
//   1     written, or dropped by the level threshold
//   0     nothing written (missing argument, file not ready)
//   3001  a write to ".log", ".err" or ".warning" was short (disk full)
//   3003  the record's file object does not exist yet (before start-up)
//   3007  the catalogue event's time stamp or definition block did not fit
// Texts are NUL-terminated bytes in the host's code page; the caller keeps
// ownership of everything it passes except LogTextArg holders and filter
// objects given to RegisterFilter.
#ifndef TORIN_LOG_SERVICE_H
#define TORIN_LOG_SERVICE_H

#include "torin/known.h"
#include "torin/log_types.h"
#include "torin/packets.h"

class ILogService : public IKnown {
  public:
    // Catalogue event `event_no` with printf-style values matching the
    // definition's format. Takes the lock of the main log.
    virtual int WriteEvent(const char* location, int event_no, ...) = 0;
    // Stores `filter` under the filter argument whose "fid" is `fid`; takes
    // over the caller's reference. 1 stored, 0 not (caller keeps it).
    virtual int RegisterFilter(IKnown* filter, const char* fid) = 0;
    // System error record with the packet of `packet` (function id from packet
    // part 5, index 0). Takes the lock of the error log.
    virtual int WriteSysError(RequestPacket* packet, const char* location, int err_no,
                              const char* err_info, int sys_err_no, const char* sys_err_info) = 0;
    // Catalogue event with up to ten text values; every holder passed is
    // released before the call returns, whatever the result.
    virtual int WriteEventText(const char* location, int event_no, LogTextArg* a1, LogTextArg* a2,
                               LogTextArg* a3, LogTextArg* a4, LogTextArg* a5, LogTextArg* a6,
                               LogTextArg* a7, LogTextArg* a8, LogTextArg* a9, LogTextArg* a10) = 0;
    // Business exception record (".bizx", or ".log" with AddBizExToLog).
    virtual int WriteBizException(int level, const char* location, int err_no, const char* err_info,
                                  int sys_err_no, const char* sys_err_info, int function_id) = 0;
    // Business error record; `packet` may be null, `info` is required.
    virtual int WriteBizError(RequestPacket* packet, BizErrorInfo* info) = 0;
    // System error record from raw packet bytes.
    virtual int WriteSysErrorData(const void* bytes, int length, int function_id,
                                  const char* location, int err_no, const char* err_info,
                                  int sys_err_no, const char* sys_err_info) = 0;

  protected:
    ~ILogService() = default;
};

#endif
