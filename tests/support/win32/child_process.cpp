// RunInChild on Windows: the child is this test program again, told through
// its environment which test, which call of RunInChild and which directory.
#include "support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/test_environment.h"
#include "support/win32/process_start.h"

namespace torin_test {

namespace {

// The number of the call whose body the child runs, the parent's scratch
// directory and the file that takes the body's standard output.
constexpr char kCallVariable[] = "TORIN_TEST_CHILD_CALL";
constexpr char kDirectoryVariable[] = "TORIN_TEST_CHILD_DIRECTORY";
constexpr char kOutputVariable[] = "TORIN_TEST_CHILD_OUTPUT";

// The calls of RunInChild made so far in the current test, from 1.
int NextCallNumber() {
    static const ::testing::TestInfo* counted_test = nullptr;
    static int calls = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != counted_test) {
        counted_test = test;
        calls = 0;
    }
    return ++calls;
}

[[noreturn]] void RunBodyHere(const std::function<void()>& body) {
    std::fflush(stdout);
    const char* output_path = std::getenv(kOutputVariable);
    int output = output_path != nullptr
                     ? _open(output_path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600)
                     : -1;
    if (output < 0 || _dup2(output, 1) != 0) std::_Exit(125);
    _close(output);
    // The bytes as written, as a pipe from a forked child would carry them.
    _setmode(1, _O_BINARY);
    body();
    std::fflush(stdout);
    std::_Exit(0);
}

void SetVariable(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());  // "" removes it
}

std::string TemporaryFile() {
    char directory[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof(directory), directory);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(directory, "tlc", 0, path) == 0) {
        return "";
    }
    return path;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
    ChildResult result;
    int number = NextCallNumber();
    const char* wanted = std::getenv(kCallVariable);
    if (wanted != nullptr && std::atoi(wanted) == number) RunBodyHere(body);

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char program[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
    std::string output_path = TemporaryFile();
    std::string directory = WorkingDirectory();
    if (test == nullptr || length == 0 || length > MAX_PATH || output_path.empty() ||
        directory.empty()) {
        return result;
    }
    std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    SetVariable(kCallVariable, std::to_string(number));
    SetVariable(kDirectoryVariable, directory);
    SetVariable(kOutputVariable, output_path);
    // Until the body runs, the child's own test output is diagnostics: it
    // goes to the parent's standard error.
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD exit_code = 0;
    bool ran = win32::RunAndWait(win32::CommandLine({program, filter}), nullptr, errors, errors,
                                 nullptr, &exit_code);
    for (const char* name : {kCallVariable, kDirectoryVariable, kOutputVariable}) {
        SetVariable(name, "");
    }
    result.output = ReadFile(output_path);
    DeleteFileA(output_path.c_str());
    if (ran && !win32::IsExceptionStatus(exit_code)) {
        result.exited = true;
        result.exit_code = static_cast<int>(exit_code);
    }
    return result;
}

const char* InheritedScratchDirectory() {
    return std::getenv(kDirectoryVariable);
}

}  // namespace torin_test
