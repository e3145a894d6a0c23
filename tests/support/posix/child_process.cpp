// RunInChild on fork.
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace torin_test {

ChildResult RunInChild(const std::function<void()>& body) {
    ChildResult result;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return result;
    // Text still buffered here would be duplicated by fork, and the child's own flush would send
    // it into the pipe as output of `body`.
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return result;
    }
    if (child == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[1]);
        body();
        std::fflush(stdout);
        // _exit skips the exit handlers inherited from the parent; it does not flush stdio either,
        // hence the flush before it.
        _exit(0);
    }
    // While the parent held a write end, read would never report the end of the output.
    close(pipe_ends[1]);
    char buffer[4096];
    ssize_t got;
    // Reading comes before waitpid: a child that fills the pipe blocks until someone reads, and
    // would never exit.
    while ((got = read(pipe_ends[0], buffer, sizeof(buffer))) != 0) {
        if (got > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return result;
    }
    result.exited = WIFEXITED(status);
    if (result.exited) result.exit_code = WEXITSTATUS(status);
    return result;
}

const char* InheritedScratchDirectory() {
    return nullptr;  // a forked child shares the parent's directory object
}

}  // namespace torin_test
