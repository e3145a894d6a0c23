/*
 * Starts the service with the given plug-in arguments; a null result becomes a non-fatal failure
 * showing the error.
 */
#include "support/query_service.h"

#include <gtest/gtest.h>

#include "support/host_start.h"

namespace torin_test {

void StartQueryService(const std::string& args) {
    HostStart start;
    start.plugin_arguments = args;
    std::string error;
    EXPECT_NE(StartServiceAsHost(start, &error), nullptr) << error;
}

}  // namespace torin_test
