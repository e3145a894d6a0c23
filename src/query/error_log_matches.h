// Which entries of the error-log index match a count's keys, kept up to
// date as the index grows: the positions of every function id's records (a
// count by function id alone is the length of its list, a count with all
// keys 0 the size of the index) and the positions that match the last
// other keys. A count with the keys of an earlier one only looks at the
// entries added since.
//
// A function's list is the reader's own list for the walked entries, then
// the writers' list (FunctionLists) for the written ones, read up to the
// view's count. Only where the writers gave their lists up does the reader
// list the written entries itself, as it does the walked ones.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_MATCHES_H
#define TORIN_LOG_QUERY_ERROR_LOG_MATCHES_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "files/error_keys.h"
#include "files/error_log_index.h"

namespace torin_log {

// The index's entries: those a walk found, then those the writers noted.
struct IndexView {
    const IndexedRecord* walked = nullptr;
    size_t walked_count = 0;
    const WrittenRecords* written = nullptr;
    size_t written_count = 0;

    size_t size() const { return walked_count + written_count; }
    const IndexedRecord& at(size_t index) const {
        return index < walked_count ? walked[index] : written->at(index - walked_count);
    }
};

class IndexMatches {
  public:
    // Forgets what it knows of the entries from `unchanged` on. The next
    // Update's view holds the same first `unchanged` entries (the written
    // records of the last view among them, if any, still alive).
    void Truncate(size_t unchanged);
    // Takes `keys` (0 matches all) as the keys of the matches, over the
    // entries of `view`. False when memory ran out (then nothing is kept).
    bool Update(const ErrorKeys& keys, const IndexView& view);

    size_t count() const;
    // The entry of match `index` (below count()).
    size_t position(size_t index) const;

  private:
    enum class Mode { kAll, kFunction, kList };
    // One function's entries in view order: the reader's own list, then
    // the first `written_length` positions of the writers' list, which
    // count from `walked_count`.
    struct FunctionList {
        const std::vector<uint32_t>* own = nullptr;
        const FunctionLists::List* written = nullptr;
        size_t written_length = 0;
        size_t walked_count = 0;

        size_t size() const { return (own != nullptr ? own->size() : 0) + written_length; }
        size_t at(size_t index) const;
    };
    FunctionList ListOf(int32_t function_id, const IndexView& view, bool writers_lists) const;
    // The reader's own lists by function id, for the entries not examined
    // yet that the writers' lists do not serve.
    void ExtendFunctionLists(const IndexView& view, bool writers_lists);
    // The list of the matches of `keys`, made anew for other keys, from the
    // function's list when `list_source`, otherwise from all entries.
    void ExtendMatchList(const ErrorKeys& keys, const IndexView& view, bool list_source);
    void DropOwnListsFrom(size_t unchanged);

    // Function id -> entries, for the first function_examined_ entries: the
    // walked ones, and the written ones too when the writers' lists do not
    // serve the view. Past kMaxFunctions distinct ids it is given up
    // (counts scan instead).
    static constexpr size_t kMaxFunctions = 65536;
    std::unordered_map<int32_t, std::vector<uint32_t>> by_function_;
    size_t function_examined_ = 0;
    bool by_function_usable_ = true;

    Mode mode_ = Mode::kAll;
    size_t size_ = 0;
    // The list of the last count's function id (kFunction, or kList with
    // a function id), until the next Truncate.
    FunctionList function_list_;
    // kList: the keys and their matching entries among the entries before
    // examined_ (found by scanning the function's list when the keys name
    // one, otherwise all entries).
    ErrorKeys keys_{};
    bool has_list_ = false;
    std::vector<uint32_t> matches_;
    size_t examined_ = 0;
};

}  // namespace torin_log

#endif
