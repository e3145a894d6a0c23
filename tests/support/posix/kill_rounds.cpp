/*
 * Parent and child share one pipe: the child writes fixed-size reports, and the parent puts them
 * together again, kills the child and drains what is left. The parent closes its write end before
 * reading, so that the drain can end, and waits for the child last to learn how it ended.
 */
#include "support/kill_rounds.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace torin_test {

bool ReportCall(int report_fd, uint32_t thread, uint32_t index) {
    const ReportedCall call{thread, index};
    for (;;) {
        const ssize_t written = write(report_fd, &call, sizeof(call));
        if (written < 0 && errno == EINTR) continue;
        return written == static_cast<ssize_t>(sizeof(call));
    }
}

KilledRound RunAndKill(const std::function<void(int report_fd)>& write_until_killed,
                       size_t before_kill, std::chrono::microseconds delay) {
    KilledRound result;
    int ends[2];
    if (pipe(ends) != 0) return result;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        write_until_killed(ends[1]);
        // Reached only when the callback returns; unless the SIGKILL still comes first, the round
        // then has `killed` false.
        _exit(6);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return result;
    }
    // Bytes of a report that has not fully arrived: with 8-byte reports, 20 bytes read give two
    // reports and leave 4 for the next read.
    std::vector<char> pending;
    auto read_some = [&]() {
        char buffer[4096];
        ssize_t got = read(ends[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;
        pending.insert(pending.end(), buffer, buffer + got);
        size_t taken = 0;
        for (; pending.size() - taken >= sizeof(ReportedCall); taken += sizeof(ReportedCall)) {
            ReportedCall call;
            std::memcpy(&call, pending.data() + taken, sizeof(call));
            result.reported.push_back(call);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
        return true;
    };
    // Also ends when the pipe closes early, so fewer than `before_kill` reports may have come in.
    while (result.reported.size() < before_kill && read_some()) {
    }
    std::this_thread::sleep_for(delay);
    // The child has not been waited for yet, so its process id still belongs to it even if it has
    // already ended.
    kill(child, SIGKILL);
    // What is still in the pipe was reported before the kill.
    while (read_some()) {
    }
    close(ends[0]);
    while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
    result.killed = WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL;
    return result;
}

}  // namespace torin_test
