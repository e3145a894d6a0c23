// Hand-made error log contents for the tests of the error-log reader and the
// query commands: system and business error records laid out byte for byte
// as the error writers lay them out.
#ifndef TORIN_TESTS_SUPPORT_ERROR_LOG_FIXTURES_H
#define TORIN_TESTS_SUPPORT_ERROR_LOG_FIXTURES_H

#include <cstdint>
#include <string>

namespace torin_test {

struct SysErrorFields {
    std::string time = "[2017-01-12 09:05:07]";
    int32_t err_no = 0;
    std::string err_info = "failed";
    int32_t sys_err_no = 0;
    std::string sys_err_info = "no error";
    std::string app = "App";
    std::string location = "here";
    int32_t function_id = 0;
    std::string file_name = "/work/log/2017-01-12-App.bin";
    int32_t packet_location = 0;
    int32_t packet_length = 0;
};

// Fields with the keys, texts made from them, and the packet file by the
// path the service writes it to in the working directory's log directory.
SysErrorFields KeyedRecord(int32_t function_id, int32_t err_no, int32_t sys_err_no);

// The time-stamp line and the nine labelled lines of a system error record.
std::string SysErrorRecord(const SysErrorFields& fields);

// A business error record: the time-stamp line and its twelve tab-indented
// lines, with the given numbers.
std::string BizErrorRecord(int32_t biz_errno, int32_t function_id,
                           const std::string& time = "[2017-01-12 09:05:07]");

// The time-stamp check as the C library's sscanf reads its pattern
// "[%04d-%02d-%02d %02d:%02d:%02d]", with the plausible ranges of a date and
// time: the reference the reader's own check must agree with.
bool ScanfTimeStamp(const std::string& line);

}  // namespace torin_test

#endif
