/*
 * Keeps, for each function id, a growing list of entry positions that readers can walk while a
 * writer appends. Add() passes here when the id changes or a segment is full; Insert then finds or
 * makes the list and NewSegment extends it. Segments are never moved, so a reader holding a list
 * needs no lock. The first failure ends the adding for good and fixes end() at the entry that was
 * not taken.
 */
#include "files/function_lists.h"

#include <new>

namespace torin_log {

namespace {

// The small segment that holds position `index` (below kSmallPositions,
// segment k starting at first * (2^k - 1)).
size_t SmallSegmentOf(size_t index, size_t first) {
    // With `first` 16, positions 0 to 15 have rank 1 (segment 0), 16 to 47 ranks 2 and 3 (segment
    // 1), and 48 rank 4 (segment 2).
    const size_t rank = index / first + 1;
    size_t segment = 0;
    while ((rank >> (segment + 1)) != 0) ++segment;
    return segment;
}

}  // namespace

FunctionLists::List::~List() {
    for (uint32_t* segment : small_) delete[] segment;
    if (big_ == nullptr) return;
    // Big segments are filled in order, so the first null ends them; NewSegment keeps one spare
    // null entry for this.
    for (size_t index = 0; big_[index] != nullptr; ++index) delete[] big_[index];
    delete[] big_;
}

uint32_t FunctionLists::List::at(size_t index) const {
    if (index < kSmallPositions) {
        const size_t segment = SmallSegmentOf(index, kFirstSegment);
        return small_[segment][index - kFirstSegment * ((size_t{1} << segment) - 1)];
    }
    const size_t big = index - kSmallPositions;
    return big_[big / kBigSegment][big % kBigSegment];
}

// Steps back from the end, which is enough because positions are added in ascending order.
size_t FunctionLists::List::LengthBelow(size_t bound) const {
    size_t length = this->length();
    while (length > 0 && at(length - 1) >= bound) --length;
    return length;
}

FunctionLists::FunctionLists(size_t capacity) : capacity_(capacity) {
    slots_.reset(new (std::nothrow) std::atomic<List*>[kSlots]());
    if (!slots_ || capacity == 0) GiveUp(0);
}

FunctionLists::~FunctionLists() {
    if (!slots_) return;
    for (size_t slot = 0; slot < kSlots; ++slot)
        delete slots_[slot].load(std::memory_order_relaxed);
}

size_t FunctionLists::SlotOf(int32_t function_id) {
    // Fibonacci hashing onto the table's 2^11 slots.
    static_assert(kSlots == 2048, "the hash takes 11 bits");
    return (static_cast<uint32_t>(function_id) * 2654435769u) >> 21;
}

const FunctionLists::List* FunctionLists::Find(int32_t function_id) const {
    if (!slots_) return nullptr;
    // Ends at a match or an empty slot; there is always an empty one, as Insert fills at most half
    // of the table.
    for (size_t slot = SlotOf(function_id);; slot = (slot + 1) % kSlots) {
        const List* list = slots_[slot].load(std::memory_order_acquire);
        if (list == nullptr || list->function_id_ == function_id) return list;
    }
}

FunctionLists::List* FunctionLists::Insert(int32_t function_id) {
    size_t slot = SlotOf(function_id);
    for (;; slot = (slot + 1) % kSlots) {
        List* list = slots_[slot].load(std::memory_order_relaxed);
        if (list == nullptr) break;
        if (list->function_id_ == function_id) return list;
    }
    if (functions_ == kMaxFunctions) return nullptr;
    List* list = new (std::nothrow) List(function_id);
    if (list == nullptr) return nullptr;
    ++functions_;
    // Readers find it only now, with its function id set.
    slots_[slot].store(list, std::memory_order_release);
    return list;
}

bool FunctionLists::NewSegment(List* list, size_t length) {
    size_t size = List::kBigSegment;
    uint32_t** place;
    if (length < List::kSmallPositions) {
        const size_t segment = SmallSegmentOf(length, List::kFirstSegment);
        size = List::kFirstSegment << segment;
        place = &list->small_[segment];
    } else {
        // Tested before the subtraction below: this list's small segments already count 8176
        // positions in allocated_, so capacity_ cannot be the smaller. A capacity of 20000 gives
        // 11824 / 4096 = 2 segments, hence 3 entries.
        if (allocated_ + size > capacity_) return false;
        if (list->big_ == nullptr) {
            // One more than the capacity allows: the last stays null.
            const size_t count = (capacity_ - List::kSmallPositions) / List::kBigSegment + 1;
            list->big_ = new (std::nothrow) uint32_t*[count]();
            if (list->big_ == nullptr) return false;
        }
        place = &list->big_[(length - List::kSmallPositions) / List::kBigSegment];
    }
    if (allocated_ + size > capacity_) return false;
    uint32_t* segment = new (std::nothrow) uint32_t[size];
    if (segment == nullptr) return false;
    allocated_ += size;
    // Read by readers only below a length stored after it.
    *place = segment;
    list->tail_ = segment;
    list->tail_room_ = size;
    return true;
}

void FunctionLists::GiveUp(size_t position) {
    given_up_ = true;
    // With no last list, each later Add() takes the slow path and returns there at once.
    last_ = nullptr;
    end_.store(position, std::memory_order_release);
}

void FunctionLists::AddSlowPath(int32_t function_id, size_t position) {
    if (given_up_) return;
    List* list = last_;
    if (list == nullptr || list->function_id_ != function_id) {
        list = Insert(function_id);
        if (list == nullptr) {
            GiveUp(position);
            return;
        }
        last_ = list;
    }
    const size_t length = list->length_.load(std::memory_order_relaxed);
    // A list without room has filled its segments exactly, so `length` is the first position of
    // the next one.
    if (list->tail_room_ == 0 && !NewSegment(list, length)) {
        GiveUp(position);
        return;
    }
    *list->tail_++ = static_cast<uint32_t>(position);
    --list->tail_room_;
    // The position before its length.
    list->length_.store(length + 1, std::memory_order_release);
}

}  // namespace torin_log
