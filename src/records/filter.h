// The filter set: objects that components hand to the service, kept in the
// order of their masks (non-increasing low 16 bits, insertion order among
// equals). The set holds one reference to each and releases it when the set
// is destroyed. Nothing in the service reads the set. The filter arguments
// of the "plugin" section say which mask a registered filter gets.
#ifndef TORIN_LOG_RECORDS_FILTER_H
#define TORIN_LOG_RECORDS_FILTER_H

#include <atomic>
#include <cstdint>

#include "platform/owned_text.h"
#include "torin/known.h"
#include "torin_os/os.h"

namespace torin_log {

// One "filter" element of the plug-in arguments. The list only grows; a
// reader walks it without a lock through the atomic links.
struct FilterArgument {
    OwnedText sid;
    OwnedText fid;
    int32_t mode = 1;
    std::atomic<FilterArgument*> next{nullptr};
};

class FilterArgumentList {
  public:
    FilterArgumentList() = default;
    ~FilterArgumentList();
    FilterArgumentList(const FilterArgumentList&) = delete;
    FilterArgumentList& operator=(const FilterArgumentList&) = delete;

    FilterArgument* first() const { return head_.load(std::memory_order_acquire); }
    // Appends `argument` (taking ownership) at the end.
    void Append(FilterArgument* argument);
    // The first argument whose fid equals `fid`, or null.
    FilterArgument* Find(const char* fid) const;

  private:
    std::atomic<FilterArgument*> head_{nullptr};
    FilterArgument* tail_ = nullptr;  // appenders only
};

class CFilter {
  public:
    CFilter() = default;
    virtual ~CFilter();
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Stores `object` under `name` with the normalised `mask`; takes over the
    // caller's reference. 1 done (also for a null object), 0 out of memory.
    int Insert(const char* name, IKnown* object, uint32_t mask);

    IKnown** objects = nullptr;
    uint32_t* masks = nullptr;
    char** names = nullptr;
    int32_t count = 0;
    TORIN2::CThreadMutex mutex;
};

}  // namespace torin_log

#endif
