// The start-up scan's working store: per scanned file kind (".log", ".biz",
// ".bin", ".bizx"), a ring of the last `capacity` piece numbers found, in the
// order the directory listing delivered them.
#ifndef TORIN_LOG_FILES_PIECE_NUMBER_COLLECTOR_H
#define TORIN_LOG_FILES_PIECE_NUMBER_COLLECTOR_H

#include <cstdint>

namespace torin_log {

class PieceNumberCollector {
  public:
    static constexpr int kGroupCount = 4;

    // Rings of `capacity` numbers, every element all bits set. ok() is false
    // when memory ran out.
    explicit PieceNumberCollector(uint32_t capacity);
    ~PieceNumberCollector();
    PieceNumberCollector(const PieceNumberCollector&) = delete;
    PieceNumberCollector& operator=(const PieceNumberCollector&) = delete;

    bool ok() const;
    // Stores `number` in `group`'s ring, over its oldest number when full. A
    // group outside 0 to 3 (or a ring of no capacity) takes nothing.
    void Add(int group, uint32_t number);
    // The group's ring (null for a group outside 0 to 3); its first Count()
    // elements are the valid numbers.
    uint32_t* Numbers(int group);
    // How many numbers of the ring are valid: the smaller of the count added
    // and the capacity; 0 for a group outside 0 to 3.
    int32_t Count(int group) const;

  private:
    uint32_t* rings_[kGroupCount] = {};
    int32_t write_positions_[kGroupCount] = {};
    int32_t counts_[kGroupCount] = {};
    uint32_t capacity_;
};

}  // namespace torin_log

#endif
