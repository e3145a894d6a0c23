// For tests only: the core library's reset of the process-wide service.
// Not part of the plug-in.
#ifndef TORIN_TESTS_SUPPORT_SERVICE_RESET_H
#define TORIN_TESTS_SUPPORT_SERVICE_RESET_H

namespace torin_log {

// Destroys the service object (the next GetLogServiceInstance creates a new
// one) and clears the start-up flags, as if the process had just begun. No
// other thread may use the service meanwhile.
void ResetLogServiceForTests();

}  // namespace torin_log

#endif
