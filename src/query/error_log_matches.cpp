#include "query/error_log_matches.h"

#include <algorithm>
#include <new>

namespace torin_log {

namespace {

void DropFrom(std::vector<uint32_t>* positions, size_t unchanged) {
    while (!positions->empty() && positions->back() >= unchanged) positions->pop_back();
}

// True when the writers' lists describe every written entry of `view`.
bool WritersListsServe(const IndexView& view) {
    return view.written != nullptr && view.written_count > 0 &&
           view.written->function_lists().end() >= view.written_count;
}

}  // namespace

size_t IndexMatches::FunctionList::at(size_t index) const {
    const size_t own_size = own != nullptr ? own->size() : 0;
    if (index < own_size) return (*own)[index];
    return walked_count + written->at(index - own_size);
}

IndexMatches::FunctionList IndexMatches::ListOf(int32_t function_id, const IndexView& view,
                                                bool writers_lists) const {
    FunctionList list;
    auto found = by_function_.find(function_id);
    if (found != by_function_.end()) list.own = &found->second;
    if (writers_lists) {
        list.written = view.written->function_lists().Find(function_id);
        if (list.written != nullptr)
            list.written_length = list.written->LengthBelow(view.written_count);
        list.walked_count = view.walked_count;
    }
    return list;
}

void IndexMatches::DropOwnListsFrom(size_t unchanged) {
    if (unchanged >= function_examined_) return;
    for (auto& [function_id, positions] : by_function_) DropFrom(&positions, unchanged);
    function_examined_ = unchanged;
}

void IndexMatches::Truncate(size_t unchanged) {
    DropOwnListsFrom(unchanged);
    // Made again by the next Update: the written records it points to may
    // be gone.
    function_list_ = FunctionList();
    DropFrom(&matches_, unchanged);
    examined_ = std::min(examined_, unchanged);
    size_ = std::min(size_, unchanged);
}

void IndexMatches::ExtendFunctionLists(const IndexView& view, bool writers_lists) {
    const size_t own_end = writers_lists ? view.walked_count : view.size();
    // The writers' lists take over the written entries (a list in view
    // order either way).
    DropOwnListsFrom(own_end);
    for (size_t index = function_examined_; index < own_end; ++index) {
        by_function_[view.at(index).keys.function_id].push_back(static_cast<uint32_t>(index));
        if (by_function_.size() > kMaxFunctions) {
            by_function_usable_ = false;
            by_function_.clear();
            function_list_ = FunctionList();
            break;
        }
    }
    function_examined_ = own_end;
}

void IndexMatches::ExtendMatchList(const ErrorKeys& keys, const IndexView& view, bool list_source) {
    if (!has_list_ || keys_ != keys) {
        keys_ = keys;
        matches_.clear();
        examined_ = 0;
        has_list_ = true;
    }
    auto take = [&](size_t index) {
        if (keys.Matches(view.at(index).keys)) matches_.push_back(static_cast<uint32_t>(index));
    };
    const size_t size = view.size();
    if (!list_source) {
        for (; examined_ < size; ++examined_) take(examined_);
        return;
    }
    // The function's entries from the first one not looked at yet.
    const FunctionList& list = function_list_;
    size_t low = 0;
    size_t high = list.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (list.at(middle) < examined_) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    for (size_t index = low; index < list.size(); ++index) take(list.at(index));
    examined_ = size;
}

bool IndexMatches::Update(const ErrorKeys& keys, const IndexView& view) {
    try {
        // The lists by function id are made when a count first asks by one:
        // the writers' for the written entries, the reader's own for the
        // rest.
        const bool writers_lists = WritersListsServe(view);
        if (keys.function_id != 0 && by_function_usable_) ExtendFunctionLists(view, writers_lists);
        size_ = view.size();
        // Every entry; one function's list; or a list of the matches, made
        // from the function's list when the keys name one.
        if (keys.MatchesAll()) {
            mode_ = Mode::kAll;
            return true;
        }
        const bool list_source = keys.function_id != 0 && by_function_usable_;
        if (list_source) function_list_ = ListOf(keys.function_id, view, writers_lists);
        if (keys.err_no == 0 && keys.sys_err_no == 0 && list_source) {
            mode_ = Mode::kFunction;
            return true;
        }
        mode_ = Mode::kList;
        ExtendMatchList(keys, view, list_source);
        return true;
    } catch (const std::bad_alloc&) {
        // Everything is forgotten but whether the lists by function id can
        // serve at all.
        const bool usable = by_function_usable_;
        *this = IndexMatches();
        by_function_usable_ = usable;
        return false;
    }
}

size_t IndexMatches::count() const {
    switch (mode_) {
        case Mode::kAll:
            return size_;
        case Mode::kFunction:
            return function_list_.size();
        case Mode::kList:
            break;
    }
    return matches_.size();
}

size_t IndexMatches::position(size_t index) const {
    switch (mode_) {
        case Mode::kAll:
            return index;
        case Mode::kFunction:
            return function_list_.at(index);
        case Mode::kList:
            break;
    }
    return matches_[index];
}

}  // namespace torin_log
