// Handlers the C library runs around fork(), for a process that forks while
// other threads hold the service's locks. Windows has no fork: nothing is
// registered there.
#ifndef TORIN_LOG_PLATFORM_FORK_HANDLERS_H
#define TORIN_LOG_PLATFORM_FORK_HANDLERS_H

namespace torin_log::platform {

// Registers `prepare` (run in the forking thread before the fork), `parent`
// and `child` (run after it in each process). The C library forgets them
// when the plug-in is unloaded.
void RegisterForkHandlers(void (*prepare)(), void (*parent)(), void (*child)());

}  // namespace torin_log::platform

#endif
