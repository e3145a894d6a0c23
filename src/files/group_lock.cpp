#include "files/group_lock.h"

#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace torin_log {

namespace {

// A holder's batch takes a few microseconds: a waiter spins about that long
// before it sleeps, and yields between the spins so that a holder that shares
// its core gets on.
constexpr int kSpinRounds = 64;
constexpr int kPausesPerRound = 32;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

GroupLock::Waiter::State GroupLock::Waiter::Wait() {
    for (int round = 0; round < kSpinRounds; ++round) {
        for (int i = 0; i < kPausesPerRound; ++i) {
            const int state = state_.load(std::memory_order_acquire);
            if (state != kWaiting) return static_cast<State>(state);
            Pause();
        }
        if (round >= kSpinRounds / 2) std::this_thread::yield();
    }
    // Going to sleep: a waker that still finds kWaiting ends the wait with
    // one compare-and-swap and touches the waiter no more; one that finds
    // kParked sets the state under the parking mutex and wakes the thread.
    Parking* parking = new (parking_storage_) Parking;
    parking_ = parking;
    int expected = kWaiting;
    if (state_.compare_exchange_strong(expected, kParked, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
        std::unique_lock<std::mutex> lock(parking->mutex);
        parking->woken.wait(lock,
                            [this] { return state_.load(std::memory_order_acquire) != kParked; });
        expected = state_.load(std::memory_order_acquire);
    }
    // The waker let the mutex go before this thread could take it back.
    parking->~Parking();
    parking_ = nullptr;
    return static_cast<State>(expected);
}

void GroupLock::Waiter::Wake(State state) {
    int expected = kWaiting;
    if (state_.compare_exchange_strong(expected, state, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
        return;  // it was spinning: it may be gone already
    }
    // Parked: the waiter returns only after it took the mutex, which this
    // holds until it is done with the waiter.
    Parking& parking = *parking_;
    std::lock_guard<std::mutex> lock(parking.mutex);
    state_.store(state, std::memory_order_release);
    parking.woken.notify_one();
}

bool GroupLock::Join(Waiter& waiter) {
    uintptr_t word = word_.load(std::memory_order_relaxed);
    for (;;) {
        if (word == kFree) {
            if (word_.compare_exchange_weak(word, kHeld, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
                return true;
            }
            continue;
        }
        waiter.next_ = reinterpret_cast<Waiter*>(word & ~kHeld);
        const uintptr_t pushed = reinterpret_cast<uintptr_t>(&waiter) | kHeld;
        if (word_.compare_exchange_weak(word, pushed, std::memory_order_release,
                                        std::memory_order_relaxed)) {
            break;
        }
    }
    return waiter.Wait() == Waiter::kOwner;
}

void GroupLock::TakeArrivals() {
    const uintptr_t word = word_.exchange(kHeld, std::memory_order_acquire);
    // The word holds the newest arrival first.
    Waiter* oldest_first = nullptr;
    Waiter* last = nullptr;
    for (Waiter* waiter = reinterpret_cast<Waiter*>(word & ~kHeld); waiter != nullptr;) {
        Waiter* older = waiter->next_;
        if (last == nullptr) last = waiter;
        waiter->next_ = oldest_first;
        oldest_first = waiter;
        waiter = older;
    }
    if (oldest_first == nullptr) return;
    if (queue_tail_ != nullptr) {
        queue_tail_->next_ = oldest_first;
    } else {
        queue_head_ = oldest_first;
    }
    queue_tail_ = last;
}

GroupLock::Waiter* GroupLock::TakeQueued() {
    if (queue_head_ == nullptr && word_.load(std::memory_order_relaxed) != kHeld) TakeArrivals();
    Waiter* first = queue_head_;
    if (first == nullptr || !first->serve_) return nullptr;
    queue_head_ = first->next_;
    if (queue_head_ == nullptr) queue_tail_ = nullptr;
    return first;
}

void GroupLock::Release() {
    for (;;) {
        if (Waiter* next = queue_head_) {
            queue_head_ = next->next_;
            if (queue_head_ == nullptr) queue_tail_ = nullptr;
            next->Wake(Waiter::kOwner);
            return;
        }
        uintptr_t expected = kHeld;
        if (word_.compare_exchange_strong(expected, kFree, std::memory_order_release,
                                          std::memory_order_relaxed)) {
            return;
        }
        TakeArrivals();
    }
}

}  // namespace torin_log
