// A fresh directory under the Windows temporary directory for one test,
// removed with everything in it afterwards. Paths use backslashes and end
// with one, as the plug-in builds them.
#ifndef TORIN_TESTS_WIN32_SCRATCH_DIRECTORY_H
#define TORIN_TESTS_WIN32_SCRATCH_DIRECTORY_H

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace torin_win32_test {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        char temp[MAX_PATH + 1];
        DWORD length = GetTempPathA(sizeof(temp), temp);
        std::string base =
            length > 0 && length < sizeof(temp) ? std::string(temp, length) : std::string(".\\");
        for (unsigned attempt = 0; path_.empty() && attempt < 1000; ++attempt) {
            std::string candidate = base + "torin-" + std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(GetTickCount() + attempt) + "\\";
            if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
        }
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Ends with '\'; empty when no directory could be made.
    const std::string& path() const { return path_; }

    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(path_ + name, std::ios::binary) << content;
    }

  private:
    std::string path_;
};

// The directory of the running program, ending with '\': where a host looks
// for its plug-ins and where the DLLs of this build lie.
inline std::string ProgramDirectory() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string program(path, length < sizeof(path) ? length : 0);
    return program.substr(0, program.find_last_of("\\/") + 1);
}

}  // namespace torin_win32_test

#endif
