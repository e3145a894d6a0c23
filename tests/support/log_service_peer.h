// For tests, benchmarks and fuzzers only: the parts of the service object,
// which the service keeps to itself.
#ifndef TORIN_TESTS_SUPPORT_LOG_SERVICE_PEER_H
#define TORIN_TESTS_SUPPORT_LOG_SERVICE_PEER_H

#include <atomic>

#include "plugin/log_service.h"

namespace torin_log {

// Each accessor returns the service's own member, not a copy, so what a test stores through it
// changes the running service. The references are valid only while the CLog lives, and a null log
// is not checked for.
struct LogServiceTestPeer {
    static LogSettings& settings(CLog* log) { return log->settings; }
    static EventCatalogue& catalogue(CLog* log) { return log->catalogue; }
    static LogFileSet& files(CLog* log) { return log->files; }
    static LevelCounters& counters(CLog* log) { return log->counters; }
    static FilterArgumentList& filter_arguments(CLog* log) { return log->filter_arguments; }
    // Returning a reference to the pointer itself lets a test replace the object as well as use
    // it; the same holds for ioc and filter_set.
    static CLogManager*& manager(CLog* log) { return log->manager; }
    static CLogIoC*& ioc(CLog* log) { return log->ioc; }
    static std::atomic<ConfigServer*>& config_server(CLog* log) { return log->config_server; }
    static CFilter*& filter_set(CLog* log) { return log->filter_set; }
    // Read-only views for checks.
    static const CLogManager* manager(const CLog* log) { return log->manager; }
    // Overloads for a const CLog are chosen by the argument's type, which keeps const fixture
    // methods from changing settings.
    static const LogSettings& settings(const CLog* log) { return log->settings; }
    static const EventCatalogue& catalogue(const CLog* log) { return log->catalogue; }
    static const LogFileSet& files(const CLog* log) { return log->files; }
    static const FilterArgumentList& filter_arguments(const CLog* log) {
        return log->filter_arguments;
    }
};

}  // namespace torin_log

#endif
