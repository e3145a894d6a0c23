// Starting the service the way a host starts it, for tests, benchmarks and
// fuzzers alike: the catalogue is a file in the working directory, and the
// service gets its "plugin" and "pub" sections through Configure, which
// starts it once both have been handled.
#ifndef TORIN_TESTS_SUPPORT_HOST_START_H
#define TORIN_TESTS_SUPPORT_HOST_START_H

#include <string>
#include <vector>

#include "plugin/log_service.h"

namespace torin_test {

// One event of the catalogue document, with the fields the writers read; a
// null text leaves its attribute out (the head cache is not used here).
using CatalogueEntry = torin_log::CatalogueEvent;

// What the host hands over.
struct HostStart {
    std::vector<CatalogueEntry> events;
    // The catalogue's file name in the working directory ("cfgfile").
    std::string catalogue_file = "log.xml";
    // More attributes of the "plugin" section's <args>, as XML text, such
    // as `max_file_size="1" total_file_size="50"`.
    std::string plugin_arguments;
    // The "pub" section's AppInfo: the application name is
    // "<AppName>-<SvrName>-<AppID>-<SvrID>".
    std::string app_name = "App";
    std::string server_name = "Svr";
    std::string app_id = "1";
    std::string server_id = "7";
};

// The catalogue document of `events`.
std::string CatalogueDocument(const std::vector<CatalogueEntry>& events);

// Writes the catalogue, hands the service both sections and returns it
// started; null, with the reason in `*error` when given, when a section is
// refused or the service did not start.
torin_log::CLog* StartServiceAsHost(const HostStart& start, std::string* error = nullptr);

}  // namespace torin_test

#endif
