#include "platform/fork_handlers.h"

#include <pthread.h>

namespace torin_log::platform {

void RegisterForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) {
    // Fails only without memory; the process then forks as it did before.
    pthread_atfork(prepare, parent, child);
}

}  // namespace torin_log::platform
