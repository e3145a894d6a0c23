#include "platform/interface_call.h"

namespace torin_log::platform {

// Windows threads cannot be cancelled from another thread.
NoCancellation::NoCancellation() : previous_(0) {}

NoCancellation::~NoCancellation() = default;

}  // namespace torin_log::platform
