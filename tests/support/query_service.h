// Starting the service for the tests of the error-log queries: an empty
// catalogue, the plug-in arguments given, and the application "App",
// service "Svr", ids 1 and 7 (file prefix "App-Svr-1-7").
#ifndef TORIN_TESTS_SUPPORT_QUERY_SERVICE_H
#define TORIN_TESTS_SUPPORT_QUERY_SERVICE_H

#include <string>

namespace torin_test {

inline constexpr char kQueryServicePrefix[] = "App-Svr-1-7";

// Configures the service as a host does, with `args` as the attributes of
// the "args" element; a test failure when anything is printed or refused.
void StartQueryService(const std::string& args = "");

}  // namespace torin_test

#endif
