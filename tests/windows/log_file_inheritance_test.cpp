// A log file's handle stays in the host: a child process the host starts,
// even one that inherits handles, does not hold it, and so cannot keep a
// full piece from being deleted at rollover.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "files/log_file.h"
#include "scratch_directory.h"

namespace {

using torin_win32_test::ProgramDirectory;
using torin_win32_test::ScratchDirectory;

// Starts handle_probe with every inheritable handle of this process and
// gives its exit status: 0 when it holds `handle` to the file at `path`.
DWORD Probe(HANDLE handle, const std::string& path) {
    std::string line = "\"" + ProgramDirectory() + "handle_probe.exe\" " +
                       std::to_string(reinterpret_cast<uintptr_t>(handle)) + " \"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << line << ": error " << GetLastError();
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

TEST(LogFileHandle, IsNotInheritedByChildProcesses) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    std::string path = scratch.path() + "App_0.log";
    torin_log::CLogFile file;
    ASSERT_NE(file.Open(path.c_str()), nullptr);
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.GetStream())));
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);

    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(handle, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    EXPECT_EQ(Probe(handle, path), 1u) << "the child holds the log file";

    // The probe does see an inherited copy of the same file.
    HANDLE inheritable = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &inheritable, 0,
                                TRUE, DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(Probe(inheritable, path), 0u);
    CloseHandle(inheritable);

    // Once the object lets go, the piece can be deleted.
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "error " << GetLastError();
}

}  // namespace
