// The service in a process that forks: a child copies the service's locks in
// whatever state the other threads held them, and its first record would
// wait for ever on a lock no thread of the child will release. The fork
// handlers take every lock of the service before the fork and release them
// in the parent and in the child, so a child finds the service as between
// two records and may write before it execs.
#ifndef TORIN_LOG_PLUGIN_FORK_GUARD_H
#define TORIN_LOG_PLUGIN_FORK_GUARD_H

namespace torin_log {

// Registers the handlers once per process; later calls do nothing.
void RegisterForkGuard();

}  // namespace torin_log

#endif
