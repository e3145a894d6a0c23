/*
 * Builds a command line from separate words and runs it as a child process with three chosen
 * standard handles, blocking until the child ends. RunAndWait takes the finished line from
 * CommandLine, and its exit code can then go to IsExceptionStatus, which tells a crash from a
 * normal exit.
 */
#include "support/win32/process_start.h"

namespace torin_test::win32 {

namespace {

std::string Quoted(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
    // Backslashes are plain characters unless a quote follows them; before
    // a quote (an inner one, or the closing one) each is doubled.
    std::string quoted = "\"";
    for (size_t at = 0;; ++at) {
        size_t backslashes = 0;
        for (; at < word.size() && word[at] == '\\'; ++at) ++backslashes;
        if (at == word.size()) {
            quoted.append(backslashes * 2, '\\');
            break;
        }
        if (word[at] == '"') {
            // One backslash more than the doubled ones escapes the quote itself: a"b becomes
            // "a\"b".
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += word[at];
    }
    return quoted + "\"";
}

// Null stands for both no handle and a failed copy, so the caller closes only what is not null.
HANDLE InheritableCopy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

}  // namespace

std::string CommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& word : arguments) line += (line.empty() ? "" : " ") + Quoted(word);
    return line;
}

bool RunAndWait(const std::string& command_line, HANDLE input, HANDLE output, HANDLE error,
                const char* directory, DWORD* exit_code) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritableCopy(input);
    startup.hStdOutput = InheritableCopy(output);
    startup.hStdError = InheritableCopy(error);
    std::string line = command_line;  // CreateProcessA may write into it
    PROCESS_INFORMATION process = {};
    bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  directory, &startup, &process) != 0;
    // The child has its own handles by now. Copies left open here would be inherited by children
    // started later and would keep the files open.
    for (HANDLE copy : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (copy != nullptr) CloseHandle(copy);
    }
    if (!started) return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    bool told = GetExitCodeProcess(process.hProcess, exit_code) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return told;
}

// Error statuses of Windows have the two top bits set, as in 0xC0000005 for an access violation.
bool IsExceptionStatus(DWORD exit_code) {
    return exit_code >= 0xC0000000u;
}

}  // namespace torin_test::win32
