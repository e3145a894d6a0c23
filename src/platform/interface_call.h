// The frame of every call the host makes into the service: the calling
// thread cannot be cancelled while the call runs, and no exception leaves it.
//
// A host thread stopped by pthread_cancel inside a call would leave locks
// held and records queued on its stack for other threads to write; the call
// holds cancellation off for its length instead (as the C library's syslog
// does) and restores the thread's own state on return, so a cancellation
// asked for meanwhile takes effect at the thread's next cancellation point
// outside the service. Windows has no cancellation: there only the exception
// guard remains.
#ifndef TORIN_LOG_PLATFORM_INTERFACE_CALL_H
#define TORIN_LOG_PLATFORM_INTERFACE_CALL_H

namespace torin_log::platform {

// Holds the calling thread's cancellation off from construction to
// destruction.
class NoCancellation {
  public:
    NoCancellation();
    ~NoCancellation();
    NoCancellation(const NoCancellation&) = delete;
    NoCancellation& operator=(const NoCancellation&) = delete;

  private:
    int previous_;
};

// Runs `body` as one interface call: its result, or `failure` when anything
// in it threw (a host callback, an allocation).
template <typename Result, typename Body>
Result InterfaceCall(Result failure, Body&& body) noexcept {
    const NoCancellation no_cancellation;
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace torin_log::platform

#endif
