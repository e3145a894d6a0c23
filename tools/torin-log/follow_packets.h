// What `torin-log follow --json --packets` adds to a record's object, so
// that a store fed from the stream holds what the service wrote: a system
// error's packet, and the record's own bytes when its text is neither UTF-8
// nor the framework's GBK (and so cannot be shown as JSON text). Both as
// base64. The file and offset every object carries tell a record sent twice.
#ifndef TORIN_LOG_TOOL_FOLLOW_PACKETS_H
#define TORIN_LOG_TOOL_FOLLOW_PACKETS_H

#include <nlohmann/json.hpp>
#include <string>

#include "format/error_log_records.h"
#include "format/record_kinds.h"
#include "packet_files.h"
#include "record_output.h"

namespace torin_log_tool {

std::string Base64(const std::string& bytes);

class FollowPackets {
  public:
    // Adds to `value`, the object of the record `bytes` of the log file at
    // `log_path`: "Time" when the kind's fields lack it; "function_id" and
    // "level" (its name) of every kind that has them, as stats counts them;
    // "packet_base64" of an error record of either kind (`fields`), from the
    // packet file it names (a system error's: `packet_file_name`, as the
    // error-log reader read it), beside the log; and "record_base64" when
    // "record" cannot hold the bytes as text.
    void Add(const std::string& log_path, const std::string& bytes,
             const ClassifiedRecord& classified, const RecordFields& fields,
             const char* packet_file_name, nlohmann::ordered_json* value);

  private:
    PacketFiles packets_;
    std::string packet_path_;  // the one file packets_ holds open
};

}  // namespace torin_log_tool

#endif
