// The keys of an error-log query: up to three numbers a system error record
// must have, 0 matching any value. GetLogCount and GetLogByIndex read them
// from a request ("fun", "business_error", "system_error"), torin-log from
// its options; the walks, the index and the tool match records by them.
#ifndef TORIN_LOG_QUERY_ERROR_KEYS_H
#define TORIN_LOG_QUERY_ERROR_KEYS_H

#include <cstdint>

#include "files/error_log_index.h"
#include "format/error_log_records.h"

namespace torin_log {

struct ErrorKeys {
    int32_t function_id = 0;  // "Function ID"
    int32_t err_no = 0;       // "Error no."
    int32_t sys_err_no = 0;   // "System errno"

    // Every record matches.
    bool MatchesAll() const { return function_id == 0 && err_no == 0 && sys_err_no == 0; }
    bool Matches(int32_t record_function_id, int32_t record_err_no,
                 int32_t record_sys_err_no) const {
        return Key(function_id, record_function_id) && Key(err_no, record_err_no) &&
               Key(sys_err_no, record_sys_err_no);
    }
    bool Matches(const IndexedRecord& record) const {
        return Matches(record.function_id, record.err_no, record.sys_err_no);
    }
    bool Matches(const SummaryRecord& record) const {
        return Matches(record.function_id, record.err_no, record.sys_err_no);
    }
    bool operator==(const ErrorKeys& other) const {
        return function_id == other.function_id && err_no == other.err_no &&
               sys_err_no == other.sys_err_no;
    }
    bool operator!=(const ErrorKeys& other) const { return !(*this == other); }

  private:
    static bool Key(int32_t key, int32_t value) { return key == 0 || key == value; }
};

}  // namespace torin_log

#endif
