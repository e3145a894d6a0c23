/*
 * Saves the thread's cancel state while disabling it and restores exactly that, so a nested
 * guard's end leaves cancellation disabled.
 */
#include "platform/interface_call.h"

#include <pthread.h>

namespace torin_log::platform {

NoCancellation::NoCancellation() : previous_(PTHREAD_CANCEL_ENABLE) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_);
}

NoCancellation::~NoCancellation() {
    int ignored = 0;
    pthread_setcancelstate(previous_, &ignored);
}

}  // namespace torin_log::platform
