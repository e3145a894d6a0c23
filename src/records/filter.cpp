// The filter set and the list of filter arguments from the configuration.
#include "records/filter.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace torin_log {

namespace {

// An entry's place in the order: the low 16 bits of its mask.
uint32_t OrderKey(uint32_t mask) {
    return mask & 0xFFFFu;
}

// Keeps only the lowest set bit of bits 0 to 15; bits 16 to 31 stay.
uint32_t NormaliseMask(uint32_t mask) {
    const uint32_t low = mask & 0xFFFFu;
    if (low == 0) return mask;
    // 0u - low is the two's complement, so the AND leaves the lowest set bit: 0x0003000C becomes
    // 0x00030004.
    return (mask & 0xFFFF0000u) | (low & (0u - low));
}

// Null means either a null name or no memory; Insert tells them apart by looking at the name. The
// copy must go back through std::free.
char* CopyName(const char* name) {
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, name, length + 1);
    return copy;
}

// Frees the arrays only, not the objects and names they point to, so Insert can drop the old
// arrays once their entries have moved.
void DeleteArrays(IKnown** objects, uint32_t* masks, char** names) {
    delete[] objects;
    delete[] masks;
    delete[] names;
}

}  // namespace

// Runs without taking the mutex, so no Insert may still be under way.
CFilter::~CFilter() {
    for (int32_t i = 0; i < count; ++i) {
        if (objects[i] != nullptr) objects[i]->Release();
        std::free(names[i]);
    }
    DeleteArrays(objects, masks, names);
    objects = nullptr;
    masks = nullptr;
    names = nullptr;
    count = 0;
}

// Builds arrays one entry longer and swaps them in only after every allocation has succeeded. On a
// 0 result the set is unchanged and the object neither stored nor released.
int CFilter::Insert(const char* name, IKnown* object, uint32_t mask) {
    mutex.Acquire();
    if (object == nullptr) {
        mutex.Release();
        return 1;
    }
    mask = NormaliseMask(mask);
    const uint32_t key = OrderKey(mask);
    // Passing equal keys keeps insertion order: with keys 8, 4, 4, 1 a new 4 goes to index 3.
    int32_t at = 0;
    while (at < count && OrderKey(masks[at]) >= key) ++at;

    const size_t size = static_cast<size_t>(count) + 1;
    IKnown** new_objects = new (std::nothrow) IKnown*[size];
    uint32_t* new_masks = new (std::nothrow) uint32_t[size];
    char** new_names = new (std::nothrow) char*[size];
    char* name_copy = CopyName(name);
    if (new_objects == nullptr || new_masks == nullptr || new_names == nullptr ||
        (name != nullptr && name_copy == nullptr)) {
        DeleteArrays(new_objects, new_masks, new_names);
        std::free(name_copy);
        mutex.Release();
        return 0;
    }
    for (int32_t from = 0, to = 0; from < count; ++from, ++to) {
        // Leaves the slot for the new entry free: with count 3 and at 1, entries 0, 1, 2 move to
        // 0, 2, 3.
        if (to == at) ++to;
        new_objects[to] = objects[from];
        new_masks[to] = masks[from];
        new_names[to] = names[from];
    }
    new_objects[at] = object;
    new_masks[at] = mask;
    new_names[at] = name_copy;
    DeleteArrays(objects, masks, names);
    objects = new_objects;
    masks = new_masks;
    names = new_names;
    ++count;
    mutex.Release();
    return 1;
}

FilterArgumentList::~FilterArgumentList() {
    FilterArgument* argument = head_.load(std::memory_order_relaxed);
    while (argument != nullptr) {
        FilterArgument* next = argument->next.load(std::memory_order_relaxed);
        delete argument;
        argument = next;
    }
}

// The argument must be filled in before the call: the release store publishes its fields to
// readers that load the link with acquire. tail_ is a plain pointer, so appends must not overlap.
void FilterArgumentList::Append(FilterArgument* argument) {
    if (tail_ == nullptr) {
        head_.store(argument, std::memory_order_release);
    } else {
        tail_->next.store(argument, std::memory_order_release);
    }
    tail_ = argument;
}

FilterArgument* FilterArgumentList::Find(const char* fid) const {
    if (fid == nullptr) return nullptr;
    for (FilterArgument* argument = first(); argument != nullptr;
         argument = argument->next.load(std::memory_order_acquire)) {
        if (argument->fid != nullptr && std::strcmp(argument->fid.get(), fid) == 0) {
            return argument;
        }
    }
    return nullptr;
}

}  // namespace torin_log
