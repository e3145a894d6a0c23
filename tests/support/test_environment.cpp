#include "support/test_environment.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"

namespace torin_test {

namespace {

std::atomic<time_t> fixed_now{0};

time_t FixedClock() { return fixed_now.load(); }

}  // namespace

ScratchDirectory::ScratchDirectory() {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) previous_ = cwd;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/torin_log_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    if (made == nullptr) {
        ADD_FAILURE() << "cannot create a scratch directory";
        return;
    }
    path_ = made;
    if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
}

ScratchDirectory::~ScratchDirectory() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        // Nothing more to do: the test is over.
    }
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string ScratchDirectory::LogPath(const std::string& name) const {
    return path_ + "/log/" + name;
}

void SetTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm broken = {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    broken.tm_isdst = -1;
    return mktime(&broken);
}

void SetClock(time_t now) {
    fixed_now.store(now);
    torin_log::platform::SetClockForTesting(FixedClock);
}

void AdvanceClock(time_t seconds) { fixed_now.fetch_add(seconds); }

time_t ClockNow() { return fixed_now.load(); }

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
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

ServiceTest::ServiceTest() {
    SetTimeZone("UTC");
    SetClock(LocalTime(2017, 1, 12, 9, 5, 7));
}

ServiceTest::~ServiceTest() { torin_log::platform::SetClockForTesting(nullptr); }

}  // namespace torin_test
