// The routing table of the writers of the main log and the business
// exception log: for one row (writer, level, thresholds, the state of the
// files), the result, the files that hold the record and the counters.
#ifndef TORIN_TESTS_SUPPORT_WRITE_ROUTING_H
#define TORIN_TESTS_SUPPORT_WRITE_ROUTING_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/event_log_capture.h"
#include "support/writer_fixture.h"

namespace torin_test {

enum class Writer { kEvent, kUndefinedEvent, kEventText, kBizExceptionToLog, kBizException };

enum class Condition {
    kNormal,
    kNoLogFile,       // the main file object does not exist yet
    kLogUnavailable,  // ".log" cannot be opened
    kErrUnavailable,  // ".err" cannot be opened
    kLogFull,         // ".log" refuses bytes
    kErrFull,         // ".err" refuses bytes
    kWarningFull,     // ".warning" refuses bytes
    kBizxFull,        // ".bizx" refuses bytes
    kHeadTooLong,     // the definition's texts overflow the event buffer
};

struct RouteCase {
    const char* name;
    Writer writer;
    int level;
    int default_level;
    bool seperate_err_info;
    Condition condition;
    int expected_result;
    // Files that hold the record, byte for byte the same; the others stay
    // empty or absent.
    std::vector<std::string> written_to;
    bool counted;
    int run_phase = 0;
    // The business exceptions' own threshold (the service's default).
    int bizlog_level = 1;
    // A line the record holds, when the row names one.
    const char* holds_line = nullptr;
};

void PrintTo(const RouteCase& c, std::ostream* out);
// The test name of a row: its name.
std::string RouteName(const ::testing::TestParamInfo<RouteCase>& info);

class WriteRouting : public WriterTest {
  protected:
    // Brings the files into the row's state, writes with the row's writer
    // and checks the result, the files and the counters.
    void CheckRoute(const RouteCase& c);

  private:
    void MakeUnopenable(const std::string& extension);
    void MakeFull(const std::string& extension);
    int Write(const RouteCase& c);

    EventLogCapture event_log_;
};

}  // namespace torin_test

#endif
