// A writer child killed with SIGKILL at a random moment (POSIX only): the
// child reports every call that returned through a pipe, and the parent
// kills it once enough reports came in and a further delay has passed.
#ifndef TORIN_TESTS_SUPPORT_KILL_ROUNDS_H
#define TORIN_TESTS_SUPPORT_KILL_ROUNDS_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace torin_test {

// One call of the child that returned 1: the writing thread and its index.
struct ReportedCall {
    uint32_t thread;
    uint32_t index;
};

// In the child: reports a returned call; false when the pipe is gone. Safe
// from several threads at once (each report is one write of 8 bytes, which
// a pipe takes whole).
bool ReportCall(int report_fd, uint32_t thread, uint32_t index);

struct KilledRound {
    bool killed = false;  // ended by the SIGKILL
    int status = 0;
    std::vector<ReportedCall> reported;
};

// Forks a child that runs `write_until_killed(report_fd)` (which must not
// return), waits for `before_kill` reports and `delay` more, kills the
// child and collects every report it made before the kill.
KilledRound RunAndKill(const std::function<void(int report_fd)>& write_until_killed,
                       size_t before_kill, std::chrono::microseconds delay);

}  // namespace torin_test

#endif
