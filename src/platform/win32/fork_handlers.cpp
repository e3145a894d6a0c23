/*
 * Accepts the handlers and ignores them, as nothing here forks.
 */
#include "platform/fork_handlers.h"

namespace torin_log::platform {

void RegisterForkHandlers(void (*)(), void (*)(), void (*)()) {}

}  // namespace torin_log::platform
