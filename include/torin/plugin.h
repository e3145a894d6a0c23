// The plug-in's one export.
//
// GetLogServiceInfo(0, &info) describes "com.corvane.torin.log",
// GetLogServiceInfo(1, &info) "com.corvane.torin.bizlog"; both lead to the
// same service object. Returns 1 when `info` was filled, 0 for any other index
// or a null record. The host provides the record's memory.
#ifndef TORIN_PLUGIN_H
#define TORIN_PLUGIN_H

#include <cstdint>

#include "torin/log_service.h"

struct LogServiceInfo {
    const char* identifier;
    uint32_t version;
    int (*init_entry)(void*, void*);  // start-up; 0 done (or done before), -1 failed
    void* (*get_instance_entry)();    // the service object, an ILogService*
    int (*aux_entry)(void*);          // returns 0
    const char* build_time;           // "Mmm dd yyyy hh:mm:ss"
};

#if defined(_WIN32)
#define TORIN_LOG_EXPORT __declspec(dllexport)
#else
#define TORIN_LOG_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TORIN_LOG_EXPORT int GetLogServiceInfo(int index, LogServiceInfo* info);

// Name of the export, for dlsym/GetProcAddress.
inline constexpr const char kGetLogServiceInfoName[] = "GetLogServiceInfo";

#endif
