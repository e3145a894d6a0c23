// The fields of a full catalogue event and of a full business exception, as
// the layout tests give them to the record layouts, and the records laid out
// of given fields, which the writer tests expect from a writer given them.
#ifndef TORIN_TESTS_SUPPORT_RECORD_FIELDS_H
#define TORIN_TESTS_SUPPORT_RECORD_FIELDS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "records/record_layout.h"

namespace torin_test {

// The time-stamp line the layout tests pass.
inline const std::string kLayoutStamp = "[2017-01-12 09:05:07]\n";

// Event 1001 of level 3 at "Init" of "App-Svr-1-7", every text present.
inline torin_log::EventBlockFields FullEvent() {
    torin_log::EventBlockFields fields{};
    fields.no = 1001;
    fields.description = "Disk full";
    fields.level = 3;
    fields.module = "IO";
    fields.app_name = "App-Svr-1-7";
    fields.location = "Init";
    fields.effect = "Stops";
    fields.stratage = "Retry";
    return fields;
}

// A level-3 business exception at "Pay::Commit" of "App-Svr-1-7".
inline torin_log::BizExceptionFields FullBizException() {
    torin_log::BizExceptionFields fields{};
    fields.level = 3;
    fields.location = "Pay::Commit";
    fields.err_no = 12;
    fields.err_info = "refused";
    fields.sys_err_no = 104;
    fields.sys_err_info = "reset by peer";
    fields.function_id = 300;
    fields.app_name = "App-Svr-1-7";
    return fields;
}

// A whole event record laid out into a buffer of `capacity` bytes: the head
// of `fields`, then `format` printed with the values. `*result` is the
// head's result; the record is empty unless it is 1.
std::string LayOutEvent(const torin_log::EventBlockFields& fields, size_t capacity, int* result,
                        const char* format, ...);

// The record `lay_out` makes of `fields`, stamped with kLayoutStamp, in a
// buffer larger than any record of the tests: what a writer that lays out
// the same fields writes.
template <typename Fields>
std::string LaidOut(size_t (*lay_out)(char*, size_t, std::string_view, const Fields&),
                    const Fields& fields) {
    std::string buffer(20000, '\0');
    return buffer.substr(0, lay_out(&buffer[0], buffer.size(), kLayoutStamp, fields));
}

}  // namespace torin_test

#endif
