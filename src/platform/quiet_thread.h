// A thread the service starts for a while inside the host's process: it
// takes none of the process's signals (they stay with the host's own
// threads, as if the service had started none), and a failure to start it
// is an answer, not an exception.
#ifndef TORIN_LOG_PLATFORM_QUIET_THREAD_H
#define TORIN_LOG_PLATFORM_QUIET_THREAD_H

#include <functional>
#include <thread>

namespace torin_log::platform {

// Starts `body` on `*thread`. False when no thread could be started.
bool StartQuietThread(std::thread* thread, std::function<void()> body);

}  // namespace torin_log::platform

#endif
