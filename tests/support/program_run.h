// Runs a built program the way a user starts it: a process of its own, in a
// chosen working directory and environment, with a file as its standard
// input and its output and errors collected.
#ifndef TORIN_TESTS_SUPPORT_PROGRAM_RUN_H
#define TORIN_TESTS_SUPPORT_PROGRAM_RUN_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torin_test {

struct ProgramCall {
    std::vector<std::string> arguments;  // the program's path first
    std::string directory;               // its working directory
    std::string input;                   // its standard input
    // Changes to this process's environment: a value of nullopt removes the
    // variable.
    std::map<std::string, std::optional<std::string>> environment;
    // Where the files of standard input, output and error are kept.
    std::string spool_directory;
};

struct ProgramRun {
    int status = -1;  // the exit status, -1 when it did not exit by itself
    // As text: on Windows, the C runtime's "\r\n" line ends read as "\n".
    std::string out;
    std::string err;
};

ProgramRun RunProgram(const ProgramCall& call);

}  // namespace torin_test

#endif
