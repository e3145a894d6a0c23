// Starting a program on Windows with chosen standard handles, for the
// tests' child processes.
#ifndef TORIN_TESTS_SUPPORT_WIN32_PROCESS_START_H
#define TORIN_TESTS_SUPPORT_WIN32_PROCESS_START_H

#include <windows.h>

#include <string>
#include <vector>

namespace torin_test::win32 {

// `arguments` as one command line, quoted so that the C runtime of the
// started program splits it back into the same words.
std::string CommandLine(const std::vector<std::string>& arguments);

// Runs `command_line` with `input`, `output` and `error` as its standard
// handles, in `directory` (null: this process's), and waits for it to end.
// False when it cannot be started; otherwise *exit_code is its exit code.
// The handles need not be inheritable: the child gets inheritable copies.
bool RunAndWait(const std::string& command_line, HANDLE input, HANDLE output, HANDLE error,
                const char* directory, DWORD* exit_code);

// An exit code that is an exception status (an access violation and the
// like) rather than a status the program chose.
bool IsExceptionStatus(DWORD exit_code);

}  // namespace torin_test::win32

#endif
