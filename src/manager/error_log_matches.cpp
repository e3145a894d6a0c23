#include "manager/error_log_matches.h"

#include <algorithm>
#include <new>

namespace torin_log {

namespace {

bool KeyMatches(int32_t key, int32_t value) {
    return key == 0 || key == value;
}

// Ascending order lets this stop at the first position that stays: {2, 5, 9} with `unchanged` 6
// becomes {2, 5}.
void DropFrom(std::vector<uint32_t>* positions, size_t unchanged) {
    while (!positions->empty() && positions->back() >= unchanged) positions->pop_back();
}

}  // namespace

const std::vector<uint32_t>* IndexMatches::FunctionList(int32_t function_id) const {
    auto found = by_function_.find(function_id);
    return found != by_function_.end() ? &found->second : nullptr;
}

void IndexMatches::Truncate(size_t unchanged) {
    if (unchanged < function_examined_) {
        for (auto& [function_id, positions] : by_function_) DropFrom(&positions, unchanged);
        function_examined_ = unchanged;
    }
    DropFrom(&matches_, unchanged);
    if (!scanning_list_) {
        examined_ = std::min(examined_, unchanged);
    } else {
        const std::vector<uint32_t>* list = FunctionList(keys_[0]);
        examined_ = std::min(examined_, list != nullptr ? list->size() : 0);
    }
    size_ = std::min(size_, unchanged);
}

bool IndexMatches::Update(const int32_t (&keys)[3], const IndexView& view) {
    const size_t size = view.size();
    try {
        // The lists by function id are made when a count first asks by one.
        if (keys[0] != 0 && by_function_usable_) {
            for (size_t index = function_examined_; index < size; ++index) {
                by_function_[view.at(index).function_id].push_back(static_cast<uint32_t>(index));
                if (by_function_.size() > kMaxFunctions) {
                    by_function_usable_ = false;
                    by_function_.clear();
                    break;
                }
            }
            function_examined_ = size;
        }
        size_ = size;
        if (keys[0] == 0 && keys[1] == 0 && keys[2] == 0) {
            mode_ = Mode::kAll;
            return true;
        }
        if (keys[1] == 0 && keys[2] == 0 && by_function_usable_) {
            mode_ = Mode::kFunction;
            function_list_ = FunctionList(keys[0]);
            return true;
        }
        mode_ = Mode::kList;
        const bool list_source = keys[0] != 0 && by_function_usable_;
        if (!has_list_ || !std::equal(keys, keys + 3, keys_) || list_source != scanning_list_) {
            std::copy(keys, keys + 3, keys_);
            matches_.clear();
            examined_ = 0;
            has_list_ = true;
            scanning_list_ = list_source;
        }
        auto take = [&](size_t index) {
            const IndexedRecord& record = view.at(index);
            if (KeyMatches(keys[0], record.function_id) && KeyMatches(keys[1], record.err_no) &&
                KeyMatches(keys[2], record.sys_err_no)) {
                matches_.push_back(static_cast<uint32_t>(index));
            }
        };
        if (scanning_list_) {
            const std::vector<uint32_t>* list = FunctionList(keys[0]);
            const size_t length = list != nullptr ? list->size() : 0;
            for (; examined_ < length; ++examined_) take((*list)[examined_]);
        } else {
            for (; examined_ < size; ++examined_) take(examined_);
        }
        return true;
    } catch (const std::bad_alloc&) {
        by_function_.clear();
        function_examined_ = 0;
        matches_.clear();
        examined_ = 0;
        has_list_ = false;
        size_ = 0;
        mode_ = Mode::kAll;
        return false;
    }
}

size_t IndexMatches::count() const {
    switch (mode_) {
        case Mode::kAll:
            return size_;
        case Mode::kFunction:
            return function_list_ != nullptr ? function_list_->size() : 0;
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
            return (*function_list_)[index];
        case Mode::kList:
            break;
    }
    return matches_[index];
}

}  // namespace torin_log
