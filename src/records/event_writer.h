// Catalogue events, shared by WriteEvent (printf-style values) and
// WriteEventText (text values): lookup, threshold, lock, counting, event
// block, copies and the record of an undefined event. Only the Message line
// differs between the two.
#ifndef TORIN_LOG_RECORDS_EVENT_WRITER_H
#define TORIN_LOG_RECORDS_EVENT_WRITER_H

#include <cstddef>
#include <cstdint>

#include "records/event_head_cache.h"
#include "records/message_format.h"

namespace torin_log {

// One catalogue event as the writers read it. The catalogue (config/) owns
// the texts and the caches; the writers read and fill the caches without a
// lock, as they lay records out before they take it.
struct CatalogueEvent {
    int32_t no = 0;
    int32_t level = 0;
    const char* module = nullptr;
    const char* description = nullptr;
    const char* location = nullptr;
    const char* effect = nullptr;
    const char* stratage = nullptr;
    const char* format = nullptr;
    EventHeadCache* head_cache = nullptr;
    MessagePlanCache* message_plan = nullptr;  // of `format`, for WriteEvent
};

// How the Message line of a defined event is made.
class EventMessage {
  public:
    // Called once a defined event has passed its threshold and before the
    // lock is taken. False when the message cannot be made (no memory): the
    // event is then not written.
    virtual bool Prepare(const CatalogueEvent& definition) = 0;
    // Appends the message after the head of `head_length` bytes, ending the
    // record as AppendEventMessage does; the record's length.
    virtual size_t Append(char* buffer, size_t capacity, size_t head_length) = 0;

  protected:
    ~EventMessage() = default;
};

}  // namespace torin_log

#endif
