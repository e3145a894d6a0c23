#include <cstdio>

#include "config/configuration_state.h"

namespace torin_log {

void ReportConfigurationError(const char* message) {
    std::printf("ERROR[log]: %s\n", message);
    // The host may end or redirect the process soon after; the message must
    // not wait in a buffer.
    std::fflush(stdout);
}

}  // namespace torin_log
