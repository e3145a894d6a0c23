// CErrorLogReader: finds the system error records of an error log again.
// It counts the records that match up to three keys, remembers where each
// match begins, parses one of them completely and reads its packet back out
// of a packet file. All of its state is its own; the files it reads are
// handed to each call. It takes no lock: its callers serialise the calls.
#ifndef TORIN_LOG_MANAGER_ERROR_LOG_READER_H
#define TORIN_LOG_MANAGER_ERROR_LOG_READER_H

#include <cstdint>
#include <vector>

#include "files/log_file.h"
#include "manager/error_log_records.h"
#include "platform/owned_text.h"

namespace torin_log {

class CErrorLogReader {
  public:
    CErrorLogReader() = default;
    CErrorLogReader(const CErrorLogReader&) = delete;
    CErrorLogReader& operator=(const CErrorLogReader&) = delete;

    // Counts the system error records of `error_log` matching the keys (0
    // matches all) and remembers where they begin.
    int32_t CountMatches(CLogFile& error_log, int32_t function_id, int32_t err_no,
                         int32_t sys_err_no);
    // The detail record of match `index` of the keys' count, or null. With
    // the keys of the last count over the same file it reads only that
    // record; otherwise it counts first.
    DetailRecord* GetMatch(CLogFile& error_log, int32_t function_id, int32_t err_no,
                           int32_t sys_err_no, int32_t index);
    // The key numbers, or all fields, of the record that begins at `offset`;
    // null when none begins there. Valid until the next parse.
    SummaryRecord* ParseSummaryAt(CLogFile& error_log, uint32_t offset);
    DetailRecord* ParseDetailAt(CLogFile& error_log, uint32_t offset);
    static bool IsTimeStampLine(const char* line);

    // The "File Name" value of the record the last ParseDetailAt parsed,
    // without its line feed: the packet file that record's packet went to.
    const char* packet_file_name() const { return packet_file_name_.get(); }
    // Where the matches of the last count begin, in file order.
    const std::vector<uint32_t>& MatchOffsets() const { return match_offsets; }
    int32_t match_count() const { return static_cast<int32_t>(match_offsets.size()); }

    // Reads up to `length` bytes of the packet at 1-based `location`.
    static int32_t ReadPacket(CLogFile& packet_file, void* buffer, int32_t location,
                              int32_t length);
    // How many of the `length` bytes at 1-based `location` the open file
    // holds (0 when closed, for a location below 1 or a length below 1).
    static int32_t AvailablePacketBytes(CLogFile& packet_file, int32_t location, int32_t length);

  private:
    // The read buffer, allocated on first use; null when memory ran out.
    char* Window();

    std::vector<uint32_t> match_offsets;
    // The keys and the error log of the count match_offsets describe.
    int32_t query_keys[3] = {-1, -1, -1};
    OwnedText counted_path_;
    bool counted_ = false;

    SummaryRecord summary_record{};
    DetailRecord detail_record{};
    // The texts detail_record points to.
    OwnedText time_line_, location_text_, err_info_, sys_err_info_, packet_file_name_;
    OwnedText window_;
};

}  // namespace torin_log

#endif
