// The error writers' lists by function id: for each function id, the
// positions (entry numbers) of its entries in one WrittenRecords, kept as
// the writers add them, so that a count by a function id reads a length
// instead of looking at every entry.
//
// The writers add under the error log's lock. Readers hold no lock: a list
// is found through a table whose slots are published (release) only once
// their list is set up, and its length is stored (release) after the
// position it covers, so every position below a length a reader loads
// (acquire) is there and stays there: positions are never changed or moved
// once written. A list may hold positions past the entries of a reader's
// snapshot at its end; the reader steps back over them.
//
// The table has room for kMaxFunctions distinct ids. Past them, or when
// memory or the room the capacity allows runs out, the lists are given up:
// they then describe only the entries before end() and readers make their
// own lists for the others.
#ifndef TORIN_LOG_FILES_FUNCTION_LISTS_H
#define TORIN_LOG_FILES_FUNCTION_LISTS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace torin_log {

class FunctionLists {
  public:
    static constexpr size_t kMaxFunctions = 1024;

    // One function id's positions, in segments that grow from a few
    // positions (a function with few records costs little) to a fixed size.
    class List {
      public:
        int32_t function_id() const { return function_id_; }
        // The positions a reader may read (acquire).
        size_t length() const { return length_.load(std::memory_order_acquire); }
        // Position `index`, below a length() loaded before.
        uint32_t at(size_t index) const;
        // How many of its positions are below `bound` (a snapshot's count
        // of entries): those after it are at the end and stepped over.
        size_t LengthBelow(size_t bound) const;

      private:
        friend class FunctionLists;
        explicit List(int32_t function_id) : function_id_(function_id) {}
        ~List();

        int32_t function_id_;
        std::atomic<size_t> length_{0};
        // The writers' side: where the next position goes.
        uint32_t* tail_ = nullptr;
        size_t tail_room_ = 0;
        // Segments 0 .. kDoublings-1 grow from kFirstSegment to kBigSegment
        // positions; the ones after hold kBigSegment each.
        static constexpr size_t kFirstSegment = 16;
        static constexpr size_t kDoublings = 9;
        static constexpr size_t kBigSegment = kFirstSegment << (kDoublings - 1);
        static constexpr size_t kSmallPositions = kFirstSegment * ((size_t{1} << kDoublings) - 1);
        uint32_t* small_[kDoublings] = {};
        uint32_t** big_ = nullptr;  // sized for the capacity when first needed
    };

    // Lists for at most `capacity` entries; their segments together hold at
    // most `capacity` positions (4 bytes each).
    explicit FunctionLists(size_t capacity);
    ~FunctionLists();
    FunctionLists(const FunctionLists&) = delete;
    FunctionLists& operator=(const FunctionLists&) = delete;

    // Entry `position` has `function_id` (writers, under their lock, with
    // positions counting up from 0). The usual case, the function of the
    // last entry with room in its segment, is a few instructions here.
    void Add(int32_t function_id, size_t position) {
        List* list = last_;
        if (list != nullptr && list->function_id_ == function_id && list->tail_room_ != 0) {
            *list->tail_++ = static_cast<uint32_t>(position);
            --list->tail_room_;
            // The position before its length.
            list->length_.store(list->length_.load(std::memory_order_relaxed) + 1,
                                std::memory_order_release);
            return;
        }
        AddSlowPath(function_id, position);
    }

    // The entries the lists describe: those before end() (SIZE_MAX while
    // they are kept). Loaded by readers after the snapshot's count.
    size_t end() const { return end_.load(std::memory_order_acquire); }
    // The list of `function_id`, null when it has no entry (in the lists).
    const List* Find(int32_t function_id) const;

  private:
    static constexpr size_t kSlots = 2 * kMaxFunctions;  // open addressing
    static size_t SlotOf(int32_t function_id);
    // The list of `function_id`, made when it is new; null when the table
    // or memory ran out.
    List* Insert(int32_t function_id);
    // Add() for another function than the last one, or a full segment.
    void AddSlowPath(int32_t function_id, size_t position);
    // Room for `length` and the next positions of `list`.
    bool NewSegment(List* list, size_t length);
    void GiveUp(size_t position);

    size_t capacity_;
    size_t allocated_ = 0;  // positions in all segments
    size_t functions_ = 0;
    std::unique_ptr<std::atomic<List*>[]> slots_;
    List* last_ = nullptr;  // the list the writers added to last; null once given up
    bool given_up_ = false;
    std::atomic<size_t> end_{SIZE_MAX};
};

}  // namespace torin_log

#endif
