// The packets of error records, read back from the packet files (".bin")
// beside the error logs that name them.
#ifndef TORIN_LOG_TOOL_PACKET_FILES_H
#define TORIN_LOG_TOOL_PACKET_FILES_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "log_sources.h"

namespace torin_log_tool {

// The packet file a record names, by its name beside the error log: where
// the service wrote it, also after the directory was copied or moved. Only
// a packet file's name is taken, never the path a record gives, so that a
// crafted error log cannot make the tool show another file's bytes. Empty
// when there is no such packet file.
std::string PacketPath(const std::string& error_log, const char* named);

// Packet files by path, each opened once.
class PacketFiles {
  public:
    // The packet a record places in the packet file at `path` ("Packet
    // Location" and "Packet Length"), as much of it as the file holds.
    std::string Read(const std::string& path, int32_t packet_location, int32_t packet_length);

  private:
    std::map<std::string, std::unique_ptr<ReadOnlyLogFile>> files_;
};

}  // namespace torin_log_tool

#endif
