// RunProgram on fork and execv.
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/test_environment.h"

namespace torin_test {

// Files rather than pipes carry the three streams, so the parent can simply wait: however much the
// program prints, it does not block on an unread pipe.
ProgramRun RunProgram(const ProgramCall& call) {
    std::string in_path = call.spool_directory + "/stdin";
    std::string out_path = call.spool_directory + "/stdout";
    std::string err_path = call.spool_directory + "/stderr";
    WriteFile(in_path, call.input);
    // execv wants mutable char pointers, so the words are copied; `argv` points into them, and
    // they must stay unchanged until the call.
    std::vector<std::string> words = call.arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // An empty call is treated like a failed fork, leaving the status at -1.
    pid_t child = words.empty() ? -1 : fork();
    if (child == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(call.directory.c_str()) != 0) {
            // Setup failures end with 126 and a failed execv with 127, which the caller sees as
            // the exit status.
            _exit(126);
        }
        // Set in the child, so the parent's environment stays as it was.
        for (const auto& [name, value] : call.environment) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = ReadFile(out_path);
    run.err = ReadFile(err_path);
    return run;
}

}  // namespace torin_test
