// The keys of an error-log query: numbers a system error record must have,
// 0 matching any value. One struct serves every side: an entry of the index
// of written records carries a record's keys in it and the parses of
// format/ read them into it; GetLogCount and GetLogByIndex read a request's
// keys into it, torin-log its options, both through the table below; the
// walks, the index and the tool match records by it.
//
// A new key is one member here and one row of kErrorKeyFields, and its parse
// from the record's text (format/error_log_records.cpp and
// format/written_record.cpp).
//
// The struct is trivial so that the index's entries cost nothing until they
// are written: value-initialise it (`ErrorKeys keys{}`) for "any record".
#ifndef TORIN_LOG_FILES_ERROR_KEYS_H
#define TORIN_LOG_FILES_ERROR_KEYS_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace torin_log {

struct ErrorKeys {
    int32_t function_id;  // "Function ID"
    int32_t err_no;       // "Error no."
    int32_t sys_err_no;   // "System errno"

    // Every record matches.
    bool MatchesAll() const;
    // `record` (a record's keys) has every key that is not 0.
    bool Matches(const ErrorKeys& record) const;
    bool operator==(const ErrorKeys& other) const;
    bool operator!=(const ErrorKeys& other) const { return !(*this == other); }
};

// One key: its member, its field in a management request, its torin-log
// option and the words of the option's help.
struct ErrorKeyField {
    int32_t ErrorKeys::*member;
    const char* request_field;
    const char* option;
    const char* help;
};

inline constexpr ErrorKeyField kErrorKeyFields[] = {
    {&ErrorKeys::function_id, "fun", "--fun", "the records' \"Function ID\" (0: any)"},
    {&ErrorKeys::err_no, "business_error", "--err-no",
     "system errors' \"Error no.\" (0: any; GetLogCount's business_error)"},
    {&ErrorKeys::sys_err_no, "system_error", "--sys-errno",
     "system errors' \"System errno\" (0: any)"},
};

// Each key in turn, written out at compile time so that a match costs what
// comparing the members by hand does: `each(member)` for every member, true
// while it is true.
template <typename Each, size_t... kIndex>
constexpr bool EveryErrorKey(Each each, std::index_sequence<kIndex...>) {
    return (each(kErrorKeyFields[kIndex].member) && ...);
}
template <typename Each>
constexpr bool EveryErrorKey(Each each) {
    return EveryErrorKey(each, std::make_index_sequence<std::size(kErrorKeyFields)>());
}

inline bool ErrorKeys::MatchesAll() const {
    return EveryErrorKey([this](int32_t ErrorKeys::*member) { return this->*member == 0; });
}

inline bool ErrorKeys::Matches(const ErrorKeys& record) const {
    return EveryErrorKey([this, &record](int32_t ErrorKeys::*member) {
        return this->*member == 0 || this->*member == record.*member;
    });
}

inline bool ErrorKeys::operator==(const ErrorKeys& other) const {
    return EveryErrorKey(
        [this, &other](int32_t ErrorKeys::*member) { return this->*member == other.*member; });
}

}  // namespace torin_log

#endif
