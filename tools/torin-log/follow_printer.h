// What torin-log follow prints of the records a look at a file walks: each
// whole record as its bytes (control characters made visible unless raw) or
// with --json as an object of its kind's fields and its text.
#ifndef TORIN_LOG_TOOL_FOLLOW_PRINTER_H
#define TORIN_LOG_TOOL_FOLLOW_PRINTER_H

#include <cstdint>
#include <nlohmann/json.hpp>

#include "diagnostics.h"
#include "follow_packets.h"
#include "log_sources.h"
#include "query/error_log_reader.h"
#include "query/record_walk.h"

namespace torin_log_tool {

class FollowPrinter : public torin_log::RecordVisitor {
  public:
    // `packets`, when given, adds what --packets adds to each object.
    FollowPrinter(const LogFileEntry& entry, const ReadOnlyLogFile& log, bool json, bool raw,
                  FollowPackets* packets, Diagnostics& diagnostics);

    bool Visit(const torin_log::WalkedRecord& walked) override;
    void Unrecognised(uint64_t from, uint64_t to) override;

    // Where the next look begins: after the last record printed.
    uint64_t resume() const { return resume_; }
    void set_resume(uint64_t offset) { resume_ = offset; }

  private:
    // The fields "GetLogByIndex" gives, read by the error-log reader; null
    // when they do not read.
    const torin_log::DetailRecord* SysErrorAt(uint64_t offset);

    const LogFileEntry& entry_;
    bool json_;
    bool raw_;
    FollowPackets* packets_;  // null without --packets
    Diagnostics& diagnostics_;
    torin_log::CErrorLogReader reader_;
    torin_log::ErrorLogSnapshot snapshot_;
    uint64_t resume_ = 0;
};

}  // namespace torin_log_tool

#endif
