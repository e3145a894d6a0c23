// GroupLock: the lock of a file group, built so that a writer who finds it
// taken can hand its record to the holder instead of waiting for its own
// turn at the file (group commit).
//
// The lock is one word: free, held, or held with a stack of arrivals. Taking
// a free lock is one compare-and-swap and releasing a lock nobody asked for
// is another, so a writer without contention pays what a mutex costs and
// nothing more. A thread that finds the lock held pushes a Waiter (on its own
// stack) onto the word and waits on it. The holder, when it releases, takes
// the arrivals in the order they came, and hands the lock to the first of
// them; that thread (a writer) may take more of the queued waiters and serve
// them itself, completing each once its work is done. A waiter that only
// wants the lock (the error-log queries) is handed it in its turn.
//
// Everything a holder does to the queue (`TakeQueued`) it does while it holds
// the lock; waiters in the queue belong to the holder until it completes or
// hands the lock to them.
#ifndef TORIN_LOG_FILES_GROUP_LOCK_H
#define TORIN_LOG_FILES_GROUP_LOCK_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace torin_log {

class GroupLock {
  public:
    // A waiter costs nothing to make: it only becomes one when its thread
    // joins a queue.
    class Waiter {
      public:
        // `serve` false: the waiter wants to hold the lock itself and has
        // no work a holder could do for it.
        explicit Waiter(bool serve) : serve_(serve) {}
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

        bool serve() const { return serve_; }

      private:
        friend class GroupLock;
        enum State : int { kWaiting, kOwner, kDone, kParked };
        // Returns once a holder completed the waiter or handed it the lock;
        // spins a while first, since a holder's turn at the file is short,
        // and only then sleeps (kParked).
        State Wait();
        void Wake(State state);

        // Where a waiter's thread sleeps when its spin ran out, made in the
        // waiter's own storage only then and ended when the wait ends (no
        // per-thread object: thread-local objects with destructors in a DLL
        // can hang a thread's exit on Windows).
        struct Parking {
            std::mutex mutex;
            std::condition_variable woken;
        };

        const bool serve_;
        Waiter* next_ = nullptr;
        std::atomic<int> state_{kWaiting};
        Parking* parking_ = nullptr;
        alignas(Parking) unsigned char parking_storage_[sizeof(Parking)];
    };

    GroupLock() = default;
    GroupLock(const GroupLock&) = delete;
    GroupLock& operator=(const GroupLock&) = delete;

    // Takes the lock when it is free; one compare-and-swap.
    bool TryAcquire() {
        uintptr_t expected = kFree;
        return word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }
    // Joins the queue of a held lock (or takes the lock if it came free)
    // and returns once `waiter` was completed by a holder (false) or holds
    // the lock (true).
    bool Join(Waiter& waiter);
    // Holder only: the first queued waiter that a holder may serve, taken
    // off the queue, or null when the queue is empty or begins with a waiter
    // that wants the lock itself. Looks at the arrivals too.
    Waiter* TakeQueued();
    // Holder only: hands the lock to the first queued waiter, or frees it.
    void Release();
    // Holder only: `waiter`, taken with TakeQueued, is done; its thread
    // goes on.
    static void Complete(Waiter& waiter) { waiter.Wake(Waiter::kDone); }

    // Returns once the calling thread holds the lock, waiting its turn.
    void Acquire() {
        if (!TryAcquire()) {
            Waiter waiter(false);
            Join(waiter);
        }
    }
    // In the child of a fork made while the forking thread held the lock:
    // no other thread lives on, so the waiters queued meanwhile are gone
    // with them (their records are the parent's to write), and the lock is
    // free.
    void ResetInChild() {
        queue_head_ = nullptr;
        queue_tail_ = nullptr;
        word_.store(kFree, std::memory_order_release);
    }

    // Holds the lock from construction to destruction, waiting its turn.
    class Holder {
      public:
        explicit Holder(GroupLock& lock) : lock_(lock) { lock_.Acquire(); }
        ~Holder() { lock_.Release(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

      private:
        GroupLock& lock_;
    };

  private:
    static constexpr uintptr_t kFree = 0;
    static constexpr uintptr_t kHeld = 1;  // alone, or the low bit beside the arrivals

    // Moves the arrivals to the end of the queue, in the order they came.
    void TakeArrivals();

    std::atomic<uintptr_t> word_{kFree};
    // The queue: arrivals taken off the word, oldest first. Holder only.
    Waiter* queue_head_ = nullptr;
    Waiter* queue_tail_ = nullptr;
};

}  // namespace torin_log

#endif
