/*
 * Runs kToolProgram as a child process and hands its output and exit status to the tests. The
 * constructor forks it. The parent then works through pid_, positive until the child is reaped,
 * and output_, the reading side of a pipe or terminal. Stop and WaitForExit both reap the child,
 * set pid_ to -1 and keep the result in status_, which later calls return. output_ outlives the
 * child, so the rest of its output can still be read after Stop.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "tool_fixture.h"

namespace torin_log_test {

ToolProcess::ToolProcess(const std::string& directory, const std::vector<std::string>& arguments,
                         const std::string& out_path, const std::string& err_path, OutputTo output,
                         bool ignore_sigpipe) {
    std::vector<std::string> words = {kToolProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int child_out = -1;
    if (output == OutputTo::kPipe) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        output_ = ends[0];
        child_out = ends[1];
    } else if (output == OutputTo::kTerminal) {
        output_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (output_ < 0 || grantpt(output_) != 0 || unlockpt(output_) != 0) return;
        child_out = open(ptsname(output_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The terminal as it is: no line feed made "\r\n" on the way.
        termios mode;
        if (child_out >= 0 && tcgetattr(child_out, &mode) == 0) {
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(child_out, TCSANOW, &mode);
        }
    }
    pid_ = fork();
    if (pid_ == 0) {
        if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
        int out = output == OutputTo::kFile
                      ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                      : child_out;
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both files are opened before chdir, so relative paths mean the test's directory. dup2
        // leaves close-on-exec off on 1 and 2, so these survive execv.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end open, ReadOutput would never see the end of the output.
    if (child_out >= 0) close(child_out);
}

ToolProcess::~ToolProcess() {
    Stop();
    if (output_ >= 0) close(output_);
}

int ToolProcess::Stop() {
    if (pid_ <= 0) return status_;
    // A child stopped by Pause would leave SIGTERM pending and waitpid blocked, so it is continued
    // first.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

void ToolProcess::Pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void ToolProcess::Resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

std::optional<int> ToolProcess::WaitForExit(std::chrono::seconds limit) {
    if (pid_ <= 0) return status_;
    int status = 0;
    // WNOHANG gives 0 while the child runs. After a timeout pid_ is kept, so Stop can still end
    // it.
    bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return std::nullopt;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

std::string ToolProcess::ReadOutput() {
    std::string text;
    char block[4096];
    for (;;) {
        ssize_t got = read(output_, block, sizeof(block));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the end, or EIO once the terminal's last user closed it
        text.append(block, static_cast<size_t>(got));
    }
    return text;
}

std::string ToolProcess::ReadOutputUntil(const std::string& part, std::chrono::seconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{output_, POLLIN, 0};
        // Waits at most 50 ms, so the deadline is checked even when the child writes nothing.
        if (poll(&readable, 1, 50) <= 0) continue;
        char block[4096];
        ssize_t got = read(output_, block, sizeof(block));
        if (got <= 0) break;
        text.append(block, static_cast<size_t>(got));
    }
    return text;
}

void ToolProcess::CloseOutput() {
    if (output_ >= 0) close(output_);
    output_ = -1;
}

}  // namespace torin_log_test
