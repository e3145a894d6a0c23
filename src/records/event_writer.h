// Catalogue events, shared by WriteEvent (printf-style values) and
// WriteEventText (text values): lookup, threshold, lock, counting, event
// block, copies and the record of an undefined event. Only the Message line
// differs between the two.
#ifndef TORIN_LOG_RECORDS_EVENT_WRITER_H
#define TORIN_LOG_RECORDS_EVENT_WRITER_H

#include <cstddef>
#include <cstdint>

#include "plugin/log_service.h"

namespace torin_log {

// How the Message line of a defined event is made.
class EventMessage {
  public:
    // Called once a defined event has passed its threshold and before the
    // lock is taken. False when the message cannot be made (no memory): the
    // event is then not written.
    virtual bool Prepare(const EventDefinition& definition) = 0;
    // Appends the message after the head of `head_length` bytes, ending the
    // record as AppendEventMessage does; the record's length.
    virtual size_t Append(char* buffer, size_t capacity, size_t head_length) = 0;

  protected:
    ~EventMessage() = default;
};

// Writes catalogue event `event_no` to the main log. 1, 0, 3001, 3003, 3007.
int WriteCatalogueEvent(CLog& log, const char* location, int32_t event_no, EventMessage& message);

}  // namespace torin_log

#endif
