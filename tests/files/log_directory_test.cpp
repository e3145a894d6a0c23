// Where the log directory is: "log" below the working directory by default,
// the configured directory below it when relative, as it is when absolute.
#include "files/log_directory.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/file_system.h"
#include "support/test_environment.h"

namespace {

using torin_log::ComposeLogDirectory;
using torin_log::SetLogDirectory;
using torin_log::platform::kPathSeparator;
using torin_test::WorkingDirectory;

// Sets the log directory with SetLogDirectory, then checks what ComposeLogDirectory and
// LogDirectoryPath::Build make of it. Neither takes the directory as an argument: both work from
// the value set last, so each test sets it first. Build also creates the directory on disk, and
// both return false when the path is too long.
class LogDirectoryTest : public torin_test::ServiceTest {};

TEST_F(LogDirectoryTest, RelativeBelowTheWorkingDirectoryAbsoluteAsItIs) {
    const std::string cwd = WorkingDirectory();
    const std::string sep(1, kPathSeparator);
    // Built from the working directory so that it is absolute on Windows too, where a full path
    // starts with a drive or share.
    const std::string absolute = cwd + sep + "elsewhere";
    struct Case {
        const char* name;
        std::string value;  // "-": not set
        std::string path;
        // For a default or relative directory this is the working directory; for an absolute one
        // it is the directory exactly as set, closing "/" included.
        std::string base;
    } cases[] = {
        {"not set", "-", cwd + sep + "log" + sep, cwd},
        {"empty", "", cwd + sep + "log" + sep, cwd},
        {"relative", "logs/app", cwd + sep + "logs/app" + sep, cwd},
        {"relative, closed", "logs/", cwd + sep + "logs/", cwd},
        {"absolute", absolute, absolute + sep, absolute},
        {"absolute, closed", absolute + "/", absolute + "/", absolute + "/"},
    };
    for (const Case& c : cases) {
        SetLogDirectory(c.value == "-" ? nullptr : c.value.c_str());
        char path[torin_log::kLogPathCapacity];
        char base[torin_log::kLogPathCapacity];
        ASSERT_TRUE(ComposeLogDirectory(path, sizeof(path), base, sizeof(base))) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
    }
}

TEST_F(LogDirectoryTest, APathThatDoesNotFitIsRefusedNotCut) {
    // The name alone fills the buffer and leaves no room for the terminating zero, let alone the
    // working directory.
    const std::string long_name(torin_log::kLogPathCapacity, 'd');
    SetLogDirectory(long_name.c_str());
    char path[torin_log::kLogPathCapacity];
    EXPECT_FALSE(ComposeLogDirectory(path, sizeof(path)));
    torin_log::LogDirectoryPath file;
    EXPECT_FALSE(file.Build("App_0.log", torin_log::kDefaultFileMode));
    EXPECT_TRUE(torin_test::ListDirectory(scratch_.path()).empty());
}

TEST_F(LogDirectoryTest, BuildCreatesTheConfiguredDirectoryOnly) {
    SetLogDirectory("records");
    torin_log::LogDirectoryPath file;
#ifndef _WIN32
    // With a zero umask the mode bits seen on disk are those Build asked for.
    const mode_t old_umask = umask(0);
#endif
    const bool built = file.Build("App_0.log", 0600);
#ifndef _WIN32
    // Restored before the first ASSERT, which leaves the test on failure and would pass the zero
    // umask on to later tests. That is why the result of Build is kept and checked further down.
    umask(old_umask);
    // The configured directory gets the mode's bits, as "log" does.
    struct stat info {};
    ASSERT_EQ(stat((scratch_.path() + "/records").c_str(), &info), 0);
    // 0600 becomes 0700: a directory needs the execute bit to be entered. The mask drops the file
    // type bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
#endif
    ASSERT_TRUE(built);
    EXPECT_EQ(file.text(),
              WorkingDirectory() + kPathSeparator + "records" + kPathSeparator + "App_0.log");
    EXPECT_TRUE(torin_test::FileExists(scratch_.path() + "/records"));
    EXPECT_FALSE(torin_test::FileExists(scratch_.path() + "/log"));
}

}  // namespace
