// A service ready for its writers, as start-up leaves it: the six file
// objects exist (unopened), files are named for "App-Svr-1-7", and events are
// defined directly in the catalogue.
#ifndef TORIN_TESTS_SUPPORT_WRITER_FIXTURE_H
#define TORIN_TESTS_SUPPORT_WRITER_FIXTURE_H

#include <string>

#include "plugin/log_service.h"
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

    // Defines catalogue event `no`; a null text leaves the field missing.
    void Define(int no, int level, const char* format, const char* description = "Disk full",
                const char* module = "IO", const char* effect = "Stops",
                const char* stratage = "Retry");

    torin_log::CLog* log_ = nullptr;
};

}  // namespace torin_test

#endif
