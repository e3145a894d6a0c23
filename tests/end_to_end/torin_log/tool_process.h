// torin-log started in the foreground of a test, in its own working
// directory, with its standard output in a file, a pipe or a pseudo-terminal;
// stopped by its process id.
#ifndef TORIN_TESTS_END_TO_END_TORIN_LOG_TOOL_PROCESS_H
#define TORIN_TESTS_END_TO_END_TORIN_LOG_TOOL_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace torin_log_test {

enum class OutputTo { kFile, kPipe, kTerminal };

class ToolProcess {
  public:
    // `out_path` is the file of standard output with kFile; standard error
    // goes to `err_path`. With `ignore_sigpipe` the program starts with
    // SIGPIPE ignored, as services are started.
    ToolProcess(const std::string& directory, const std::vector<std::string>& arguments,
                const std::string& out_path, const std::string& err_path,
                OutputTo output = OutputTo::kFile, bool ignore_sigpipe = false);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // SIGTERM, then its exit status (-1 when it did not exit by itself).
    int Stop();
    void Pause();   // SIGSTOP
    void Resume();  // SIGCONT
    // Its exit status once it ended by itself within `limit`.
    std::optional<int> WaitForExit(std::chrono::seconds limit);
    // kPipe, kTerminal: all it writes until it ends.
    std::string ReadOutput();
    // What it wrote once `part` is among it, or `limit` passed.
    std::string ReadOutputUntil(const std::string& part, std::chrono::seconds limit);
    // kPipe: the reading end closed, as a reader that went away does.
    void CloseOutput();

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    int output_ = -1;  // the pipe's reading end or the terminal's master side
};

// Waits up to `limit` for `done` to hold.
template <class Condition>
bool WaitFor(Condition done, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace torin_log_test

#endif
