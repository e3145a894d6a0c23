// Shared helpers of the tests: a scratch working directory, a fixed clock and
// time zone, and reading files back.
#ifndef TORIN_TESTS_SUPPORT_TEST_ENVIRONMENT_H
#define TORIN_TESTS_SUPPORT_TEST_ENVIRONMENT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace torin_test {

// A fresh temporary directory that becomes the working directory for the
// object's lifetime; removed with its contents afterwards.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& path() const { return path_; }
    // path() + "/log/" + name, with the platform's separators.
    std::string LogPath(const std::string& name) const;

  private:
    std::string path_;
    std::string previous_;
    bool owned_ = true;  // removed afterwards
};

// Sets the process's time zone, in the form both the C libraries of POSIX
// and Windows read: "UTC0", "CST-8" (8 hours east of UTC, no daylight time).
void SetTimeZone(const char* zone);

// The calendar time of a local date and time in the current time zone.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

// The service's clock: fixed at `now` until changed.
void SetClock(time_t now);
void AdvanceClock(time_t seconds);
time_t ClockNow();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Names in `directory` (no "." or ".."), sorted.
std::vector<std::string> ListDirectory(const std::string& directory);
// Creates the directory `path`; false when it exists or cannot be made.
bool MakeDirectory(const std::string& path);
// Cuts or extends the file at `path` to `size` bytes; extended bytes read as
// zeros and, where the file system allows, take no space.
bool ResizeFile(const std::string& path, uint64_t size);
// The process's working directory as the system spells it ("" on failure),
// and entering another one.
std::string WorkingDirectory();
bool ChangeDirectory(const std::string& path);

// The usual fixture of a test of the service: a scratch working directory,
// time zone UTC and the clock at 2017-01-12 09:05:07.
class ServiceTest : public ::testing::Test {
  protected:
    ServiceTest();
    ~ServiceTest() override;
    ScratchDirectory scratch_;
};

}  // namespace torin_test

#endif
