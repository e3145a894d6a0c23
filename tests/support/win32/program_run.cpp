// RunProgram on CreateProcess.
#include "support/program_run.h"

#include <windows.h>

#include <memory>

#include "support/configuration_helpers.h"
#include "support/test_environment.h"
#include "support/win32/process_start.h"

namespace torin_test {

namespace {

// Writing uses CREATE_ALWAYS, which empties a file left by an earlier run; reading needs the file
// to exist. Failure gives INVALID_HANDLE_VALUE, not null.
HANDLE OpenSpoolFile(const std::string& path, bool write) {
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Compacts the text in place, which works because `kept` never overtakes `at`. The four characters
// a, \r, \n, b become three; a \r without a \n after it stays.
std::string AsText(std::string text) {
    size_t kept = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        text[kept++] = text[at];
    }
    text.resize(kept);
    return text;
}

}  // namespace

// The standard streams go through files rather than pipes, so a child with much output cannot
// block while this process waits for it. When the child cannot be run or ends with an exception
// status, run.status keeps its initial value.
ProgramRun RunProgram(const ProgramCall& call) {
    std::string in_path = call.spool_directory + "\\stdin";
    std::string out_path = call.spool_directory + "\\stdout";
    std::string err_path = call.spool_directory + "\\stderr";
    WriteFile(in_path, call.input);
    HANDLE in = OpenSpoolFile(in_path, false);
    HANDLE out = OpenSpoolFile(out_path, true);
    HANDLE err = OpenSpoolFile(err_path, true);

    ProgramRun run;
    {
        // The child is started with this process's environment.
        std::vector<std::unique_ptr<ScopedEnvironment>> changes;
        // The changes live until the end of this block, so they outlast the child's run. A
        // variable without a value is passed as null.
        for (const auto& [name, value] : call.environment) {
            changes.push_back(std::make_unique<ScopedEnvironment>(
                name.c_str(), value ? value->c_str() : nullptr));
        }
        DWORD exit_code = 0;
        // The order matters: exit_code is looked at only after RunAndWait has returned true and
        // filled it.
        if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
            err != INVALID_HANDLE_VALUE && !call.arguments.empty() &&
            win32::RunAndWait(win32::CommandLine(call.arguments), in, out, err,
                              call.directory.c_str(), &exit_code) &&
            !win32::IsExceptionStatus(exit_code)) {
            run.status = static_cast<int>(exit_code);
        }
    }
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    run.out = AsText(ReadFile(out_path));
    run.err = AsText(ReadFile(err_path));
    return run;
}

}  // namespace torin_test
