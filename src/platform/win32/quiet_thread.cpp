#include "platform/quiet_thread.h"

#include <exception>

namespace torin_log::platform {

// Windows delivers no signals to threads: the thread is started as it is.
bool StartQuietThread(std::thread* thread, std::function<void()> body) {
    try {
        *thread = std::thread(std::move(body));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace torin_log::platform
