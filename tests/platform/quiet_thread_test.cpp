// The threads the service starts for a while inside the host's process
// take none of the process's signals: a signal sent to the process must
// reach one of the host's own threads, whose handlers and masks the host
// chose.
#include "platform/quiet_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#endif

namespace {

TEST(QuietThread, RunsItsBodyAndBlocksEverySignalOnlyThere) {
#if !defined(_WIN32)
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
#endif
    std::atomic<bool> ran{false};
    std::atomic<int> unblocked{-1};
    std::thread thread;
    ASSERT_TRUE(torin_log::platform::StartQuietThread(&thread, [&] {
#if !defined(_WIN32)
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        int open = 0;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGCHLD, SIGALRM, SIGPIPE}) {
            if (!sigismember(&mask, signal)) ++open;
        }
        unblocked = open;
#else
        unblocked = 0;
#endif
        ran = true;
    }));
    thread.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(unblocked, 0);
#if !defined(_WIN32)
    // The starting thread's own mask is as it was.
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1, SIGCHLD}) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
#endif
}

}  // namespace
