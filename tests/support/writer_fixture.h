// A service ready for its writers, started as a host starts it: the six file
// objects exist (unopened), files are named for "App-Svr-1-7", and the
// catalogue holds the events the test defines.
#ifndef TORIN_TESTS_SUPPORT_WRITER_FIXTURE_H
#define TORIN_TESTS_SUPPORT_WRITER_FIXTURE_H

#include <deque>
#include <string>
#include <vector>

#include "plugin/log_service.h"
#include "support/host_start.h"
#include "support/test_environment.h"

namespace torin_test {

// The application name of the writer tests; also the file-name prefix.
inline constexpr char kWriterAppName[] = "App-Svr-1-7";

class WriterTest : public ServiceTest {
  protected:
    WriterTest();

    // The name of today's file of `extension` (".log", ".biz", ...) in date
    // mode, and its full path.
    static std::string FileName(const std::string& extension);
    std::string PathOf(const std::string& extension) const;
    // The content of that file ("" when it does not exist).
    std::string Read(const std::string& extension) const;
    bool Exists(const std::string& extension) const;

    // Defines catalogue event `no`; a null text leaves the field missing. The
    // service starts again with the grown catalogue, so a test defines its
    // events before anything else.
    void Define(int no, int level, const char* format, const char* description = "Disk full",
                const char* module = "IO", const char* effect = "Stops",
                const char* stratage = "Retry");

    torin_log::CLog* log_ = nullptr;

  private:
    // A fresh service, started with the events defined so far.
    void Start();
    const char* Keep(const char* text);

    std::vector<CatalogueEntry> events_;
    std::deque<std::string> texts_;  // what the entries point to
};

}  // namespace torin_test

#endif
