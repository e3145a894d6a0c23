// torin_os on Win32: directories on GetFileAttributesA/CreateDirectoryA,
// listings on FindFirstFileA/FindNextFileA, the last error, local time and
// the mutex.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "scratch_directory.h"
#include "torin_os/os.h"

namespace {

using torin_win32_test::ScratchDirectory;

// Every entry of the listing of `pattern`: name -> flag byte at offset 268.
std::map<std::string, int> List(std::string pattern) {
    // ConvertDir rewrites the characters in place, so the pattern is taken by value and the
    // caller's string keeps its slashes.
    TORIN2::ConvertDir(&pattern[0]);
    std::map<std::string, int> entries;
    void* listing = TORIN2::OpenDir(pattern.c_str());
    EXPECT_NE(listing, nullptr) << pattern;
    if (listing == nullptr) return entries;
    unsigned char record[TORIN2::kDirEntrySize];
    while (TORIN2::ReadDir(listing, record)) {
        // The record starts with the name as a terminated string. Keying by name makes the order
        // in which the system lists entries irrelevant.
        entries[reinterpret_cast<const char*>(record)] = record[TORIN2::kDirEntryFlagOffset];
    }
    TORIN2::CloseDir(listing);
    return entries;
}

TEST(TorinOsDirectories, CreateDirMakesWhatIsDirSees) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string log = scratch.path() + "log\\";
    EXPECT_FALSE(TORIN2::IsDir(log.c_str()));
    EXPECT_EQ(TORIN2::CreateDir(log.c_str()), 0);
    EXPECT_TRUE(TORIN2::IsDir(log.c_str()));
    EXPECT_NE(TORIN2::CreateDir(log.c_str()), 0) << "it exists already";

    scratch.WriteFile("plain.log", "x");
    EXPECT_FALSE(TORIN2::IsDir((scratch.path() + "plain.log").c_str())) << "a file is no directory";
    EXPECT_FALSE(TORIN2::IsDir(nullptr));
    EXPECT_NE(TORIN2::CreateDir((scratch.path() + "missing\\log\\").c_str()), 0)
        << "no parents are made";
}

TEST(TorinOsDirectories, ListingFlagsDirectoriesOnly) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    scratch.WriteFile("2017-01-12-App.log", "one");
    scratch.WriteFile("App_3.biz", "");
    // A directory named like a log file: the flag has to come from the entry's attributes, not
    // from its extension.
    ASSERT_TRUE(CreateDirectoryA((scratch.path() + "App_4.log").c_str(), nullptr));

    // The listing includes "." and "..", both flagged as directories, so code that walks it has to
    // expect them.
    std::map<std::string, int> expected = {
        {".", 1}, {"..", 1}, {"2017-01-12-App.log", 0}, {"App_3.biz", 0}, {"App_4.log", 1}};
    EXPECT_EQ(List(scratch.path() + "*"), expected);
}

TEST(TorinOsDirectories, ConvertDirMakesForwardSlashesFitForFindFirstFile) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    scratch.WriteFile("a.log", "");
    std::string pattern = scratch.path() + "*";
    for (char& c : pattern) {
        if (c == '\\') c = '/';
    }
    std::string converted = pattern;
    TORIN2::ConvertDir(&converted[0]);
    EXPECT_EQ(converted, scratch.path() + "*");
    // List converts its own copy, so this call still starts from the pattern with forward slashes.
    EXPECT_EQ(List(pattern).count("a.log"), 1u);
}

TEST(TorinOsDirectories, MissingDirectoryGivesNoListingAndItsError) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string pattern = scratch.path() + "log\\*";
    EXPECT_EQ(TORIN2::OpenDir(pattern.c_str()), nullptr);
    // The missing part is the directory holding the wildcard, hence "path not found" and not "file
    // not found". The error is read directly after OpenDir, before another call can replace it.
    EXPECT_EQ(TORIN2::GetErrorNo(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(TORIN2::OpenDir(nullptr), nullptr);
    unsigned char record[TORIN2::kDirEntrySize];
    EXPECT_FALSE(TORIN2::ReadDir(nullptr, record));
    // Nothing to compare here: the call passes by returning at all.
    TORIN2::CloseDir(nullptr);
}

TEST(TorinOsErrors, GetErrorNoIsTheThreadsLastError) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    // Mode "ab+" creates a missing file but not a missing directory, so the open fails and leaves
    // a Win32 error behind.
    FILE* file = std::fopen((scratch.path() + "missing\\x.log").c_str(), "ab+");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(TORIN2::GetErrorNo(), ERROR_PATH_NOT_FOUND);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(TORIN2::GetErrorNo(), 5);
}

TEST(TorinOsTime, LocalTimeFollowsTheTimeZone) {
    struct Case {
        const char* zone;
        int hour;
        int day;
    };
    // 2017-01-12 09:05:07 UTC
    const time_t moment = 1484211907;
    // The offset in TZ is what must be added to local time to reach UTC, so its sign looks
    // reversed. From 09:05 UTC, "CST-8" gives 9 + 8 = 17, "EST5" gives 9 - 5 = 4, and "XYZ-16"
    // gives 25, which is 1 o'clock on the 13th.
    for (const Case& c :
         {Case{"UTC0", 9, 12}, Case{"CST-8", 17, 12}, Case{"EST5", 4, 12}, Case{"XYZ-16", 1, 13}}) {
        ASSERT_EQ(_putenv_s("TZ", c.zone), 0);
        // Setting the variable alone is not enough: _tzset makes the C runtime read TZ again. The
        // last zone stays set for the rest of the process.
        _tzset();
        struct tm result {};
        ASSERT_EQ(TORIN2::localtime_r(&moment, &result), &result) << c.zone;
        // tm_year counts from 1900 and tm_mon from 0, so 117 and 0 mean January 2017.
        EXPECT_EQ(result.tm_year, 117) << c.zone;
        EXPECT_EQ(result.tm_mon, 0) << c.zone;
        EXPECT_EQ(result.tm_mday, c.day) << c.zone;
        EXPECT_EQ(result.tm_hour, c.hour) << c.zone;
        EXPECT_EQ(result.tm_min, 5) << c.zone;
        EXPECT_EQ(result.tm_sec, 7) << c.zone;
    }
    struct tm unused {};
    EXPECT_EQ(TORIN2::localtime_r(nullptr, &unused), nullptr);
    EXPECT_EQ(TORIN2::localtime_r(&moment, nullptr), nullptr);
}

TEST(TorinOsMutex, SerialisesThreads) {
    TORIN2::CThreadMutex mutex;
    long counter = 0;  // deliberately not atomic: only the mutex keeps it right
    const int kThreads = 4;
    const int kRounds = 50000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                // Holds the mutex until the end of this round, covering both the read and the
                // write of counter.
                TORIN2::CAutoMutex hold(&mutex);
                long seen = counter;
                // Giving up the processor between read and write invites other threads into the
                // gap. Were the lock not exclusive, their increments would be overwritten and the
                // total would fall short of 4 * 50000 = 200000.
                if (i % 1000 == 0) std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

}  // namespace
