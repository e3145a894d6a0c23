/*
 * Keeps the latest piece numbers of each group in a ring that overwrites its oldest entry when
 * full. The scan checks ok(), feeds Add, then passes Numbers and Count to ResumedPieceNumber,
 * which sorts the ring in place; an Add after that would no longer replace the oldest.
 */
#include "files/piece_number_collector.h"

#include <cstdint>
#include <new>

namespace torin_log {

namespace {
bool IsGroup(int group) {
    return group >= 0 && group < PieceNumberCollector::kGroupCount;
}
}  // namespace

PieceNumberCollector::PieceNumberCollector(uint32_t capacity) : capacity_(capacity) {
    if (capacity_ == 0) return;
    for (uint32_t*& ring : rings_) {
        ring = new (std::nothrow) uint32_t[capacity_];
        if (ring == nullptr) continue;
        for (uint32_t i = 0; i < capacity_; ++i) ring[i] = UINT32_MAX;
    }
}

PieceNumberCollector::~PieceNumberCollector() {
    for (uint32_t* ring : rings_) delete[] ring;
}

bool PieceNumberCollector::ok() const {
    // Without capacity no ring is wanted, so their absence is no failure.
    if (capacity_ == 0) return true;
    for (uint32_t* ring : rings_) {
        if (ring == nullptr) return false;
    }
    return true;
}

void PieceNumberCollector::Add(int group, uint32_t number) {
    if (!IsGroup(group) || rings_[group] == nullptr) return;
    // With capacity 3, adding 5, 6, 7, 8 leaves 8, 6, 7 and the next write at index 1.
    rings_[group][write_positions_[group]] = number;
    write_positions_[group] =
        static_cast<int32_t>((static_cast<uint32_t>(write_positions_[group]) + 1) % capacity_);
    // Stopping at the maximum avoids signed overflow; Count caps the value anyway.
    if (counts_[group] < INT32_MAX) ++counts_[group];
}

uint32_t* PieceNumberCollector::Numbers(int group) {
    return IsGroup(group) ? rings_[group] : nullptr;
}

int32_t PieceNumberCollector::Count(int group) const {
    if (!IsGroup(group) || rings_[group] == nullptr) return 0;
    uint32_t count = static_cast<uint32_t>(counts_[group]);
    return static_cast<int32_t>(count < capacity_ ? count : capacity_);
}

}  // namespace torin_log
