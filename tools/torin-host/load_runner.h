// A concurrent load: N threads each writing M records of one kind at once,
// timed from the first thread's start to the last thread's end.
#ifndef TORIN_HOST_LOAD_RUNNER_H
#define TORIN_HOST_LOAD_RUNNER_H

#include <cstdint>

#include "record_commands.h"

namespace torin_host {

struct LoadResult {
    int64_t written = 0;   // calls that returned 1
    int64_t failed = 0;    // calls that returned anything else
    int last_failure = 0;  // the result of a failed call, when there was one
    double seconds = 0;

    double RecordsPerSecond() const;
};

// Runs `threads` threads that each call `write` `records` times; the threads
// start together. Each thread works on its own copy of `write`.
LoadResult RunLoad(ILogService* log, const RecordWrite& write, int threads, int64_t records);

}  // namespace torin_host

#endif
