#include "support/test_environment.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/child_process.h"

namespace torin_test {

namespace {

namespace fs = std::filesystem;

// Removes `path` and what it holds, each entry tried once. The service may
// still hold files open (on Windows they cannot be removed then), and
// fs::remove_all of MinGW's library was seen to list such a directory again
// and again for minutes: names are read first, then removed.
void RemoveTree(const fs::path& path) {
    std::error_code failure;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, failure), end; !failure && it != end;
         it.increment(failure)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        std::error_code ignored;
        if (fs::is_directory(fs::symlink_status(entry, ignored))) {
            RemoveTree(entry);
        } else {
            fs::remove(entry, ignored);
        }
    }
    fs::remove(path, failure);
}

// Atomic, so a thread reading the clock while a test moves it gets the old time or the new one,
// never a mixture.
std::atomic<time_t> fixed_now{0};

time_t FixedClock() {
    return fixed_now.load();
}

// A new directory "torin_log_test_XXXXXX" in the temporary directory (TMPDIR
// on POSIX), or "" when none can be made.
std::string MakeScratchDirectory() {
    std::error_code failure;
    fs::path base = fs::temp_directory_path(failure);
    if (failure) return "";
    std::random_device seed;
    std::mt19937 random(seed());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "torin_log_test_";
        // sizeof counts the terminating zero, so the index runs over the 36 letters and digits, 0
        // to 35.
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof(kLetters) - 1)];
        fs::path made = base / name;
        // A directory that already has this name gives false without an error code, and another
        // name is drawn; a real error ends the search at once.
        if (fs::create_directory(made, failure)) return made.string();
        if (failure) return "";
    }
    return "";
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    std::error_code failure;
    previous_ = fs::current_path(failure).string();
    // A child that runs again the test that started it (see RunInChild)
    // works in its parent's directory.
    if (const char* parents = InheritedScratchDirectory()) {
        path_ = parents;
        // The child only borrows the directory, so its destructor leaves the removal to the
        // parent.
        owned_ = false;
    } else {
        path_ = MakeScratchDirectory();
    }
    if (path_.empty()) {
        ADD_FAILURE() << "cannot create a scratch directory";
        return;
    }
    if (!ChangeDirectory(path_)) ADD_FAILURE() << "cannot enter " << path_;
}

ScratchDirectory::~ScratchDirectory() {
    // Nothing more to do when going back fails: the test is over.
    if (!previous_.empty()) ChangeDirectory(previous_);
    if (!path_.empty() && owned_) {
        RemoveTree(path_);
    }
}

std::string ScratchDirectory::LogPath(const std::string& name) const {
    return path_ + torin_log::platform::kLogDirectory + name;
}

void SetTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm broken = {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // -1 lets mktime work out from the zone whether daylight time applies.
    broken.tm_isdst = -1;
    return mktime(&broken);
}

void SetClock(time_t now) {
    // Stored before FixedClock is installed, so the first reading already gives `now`.
    // AdvanceClock changes only the value and relies on this installation.
    fixed_now.store(now);
    torin_log::platform::SetClockForTesting(FixedClock);
}

void AdvanceClock(time_t seconds) {
    fixed_now.fetch_add(seconds);
}

time_t ClockNow() {
    return fixed_now.load();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    std::error_code failure;
    // Does not follow links, so a link whose target is missing still counts as existing.
    fs::file_status status = fs::symlink_status(path, failure);
    return !failure && status.type() != fs::file_type::not_found;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::directory_iterator entry(directory, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        names.push_back(entry->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeDirectory(const std::string& path) {
    std::error_code failure;
    return fs::create_directory(path, failure) && !failure;
}

std::string WorkingDirectory() {
    std::error_code failure;
    fs::path current = fs::current_path(failure);
    return failure ? "" : current.string();
}

bool ChangeDirectory(const std::string& path) {
    std::error_code failure;
    fs::current_path(path, failure);
    return !failure;
}

ServiceTest::ServiceTest() {
    // The zone comes first, since LocalTime converts through it.
    SetTimeZone("UTC0");
    SetClock(LocalTime(2017, 1, 12, 9, 5, 7));
}

ServiceTest::~ServiceTest() {
    torin_log::platform::SetClockForTesting(nullptr);
}

}  // namespace torin_test
