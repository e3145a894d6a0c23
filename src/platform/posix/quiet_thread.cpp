#include "platform/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <exception>

namespace torin_log::platform {

bool StartQuietThread(std::thread* thread, std::function<void()> body) {
    // A new thread starts with its creator's signal mask: every signal is
    // blocked around its creation, and the creator's mask restored.
    sigset_t all, previous;
    sigfillset(&all);
    if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
    bool started = true;
    try {
        *thread = std::thread(std::move(body));
    } catch (const std::exception&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

}  // namespace torin_log::platform
