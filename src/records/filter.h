// The filter set: objects that components hand to the service, kept in the
// order of their masks (non-increasing low 16 bits, insertion order among
// equals). The set holds one reference to each and releases it when the set
// is destroyed. Nothing in the service reads the set.
#ifndef TORIN_LOG_RECORDS_FILTER_H
#define TORIN_LOG_RECORDS_FILTER_H

#include <cstdint>

#include "torin/known.h"
#include "torin_os/os.h"

namespace torin_log {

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
