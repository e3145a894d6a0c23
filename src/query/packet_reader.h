// The packet of a fetched record, read back from the packet file the record
// names in its "File Name" line. Only a regular file in this service's log
// directory that carries one of this service's own packet-file names is
// read; for any other name (a crafted error log, a file of another
// service) the packet is empty and nothing is opened.
#ifndef TORIN_LOG_QUERY_PACKET_READER_H
#define TORIN_LOG_QUERY_PACKET_READER_H

#include <cstdint>

#include "platform/owned_text.h"

namespace torin_log {

// True when `path` lies directly in the log directory (log_directory.h) and
// its name is one of the packet-file names of `prefix`.
bool IsOwnPacketFilePath(const char* path, const char* prefix);

class RecordPacket {
  public:
    // Reads up to `length` bytes at 1-based `location` of the packet file
    // `path`, at most what the file holds there; nothing for a location or
    // length below 1 or a path IsOwnPacketFilePath refuses.
    // A file named for one of `earlier_prefixes` (one a line: the prefixes
    // the service used before the current one) is read as well.
    void Read(const char* path, const char* prefix, int32_t location, int32_t length,
              const char* earlier_prefixes = nullptr);
    const char* bytes() const { return bytes_ ? bytes_.get() : ""; }
    int32_t length() const { return length_; }

  private:
    OwnedText bytes_;
    int32_t length_ = 0;
};

}  // namespace torin_log

#endif
