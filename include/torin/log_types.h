// Identifiers, level numbers, result codes and the argument records of the
// log service. Everything here is part of the binary interface with the host.
#ifndef TORIN_LOG_TYPES_H
#define TORIN_LOG_TYPES_H

#include <cstdint>

namespace torin {

// Interface identifiers, compared exactly.
inline constexpr const char kLogServiceId[] = "com.corvane.torin.log";
inline constexpr const char kBizLogServiceId[] = "com.corvane.torin.bizlog";
inline constexpr const char kManagerId[] = "com.corvane.torin.Manager";
inline constexpr const char kIoCId[] = "com.corvane.torin.IoC";

// Version carried by both service descriptions.
inline constexpr uint32_t kLogServiceVersion = 20090303;

// Levels of catalogue events and business exceptions.
enum LogLevel : int32_t {
    kLevelDebug = 0,
    kLevelEvent = 1,
    kLevelWarning = 2,
    kLevelError = 3,
    kLevelCrushed = 4,
    kLevelImportantEvent = 5,
    kLevelUnknown = 6,
};

// Results of the writing operations.
enum WriteResult : int32_t {
    kWriteNothing = 0,      // nothing written: missing argument or file not ready
    kWriteOk = 1,           // written, or dropped by a level threshold
    kWriteShort = 3001,     // a write to ".log", ".err" or ".warning" was short
    kWriteNoFile = 3003,    // the record's file object does not exist yet
    kWriteNoBuffer = 3006,  // internal: no buffer to format into
    kWriteTooLong = 3007,   // time stamp or event block does not fit the buffer
};

// Results of Configure.
inline constexpr int kConfigureOk = 1;
inline constexpr int kConfigureError = -1;

}  // namespace torin

// A text argument of WriteEventText. The caller allocates the holder with
// `new` and its text with malloc; ownership passes to the service with the
// call, which frees the text with free() and deletes the holder.
struct LogTextArg {
    char* text;
};

// The fields of a business error record. The caller keeps ownership; texts
// may be null. The writer uses at most 16 characters of the code fields and
// 500 of the others.
struct BizErrorInfo {
    const char* company_errid;
    const char* location;
    const char* error_code;
    int biz_errno;
    const char* biz_errinfo;
    const char* biz_errextinfo;
    const char* plat_code;
    const char* plat_info;
};

#endif
