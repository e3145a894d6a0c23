/*
 * Builds error-log text for tests in two layouts and supplies a reference check for the time-stamp
 * line. KeyedRecord fills a SysErrorFields whose texts follow from its numbers, and SysErrorRecord
 * turns such fields into text, while BizErrorRecord goes straight from two numbers and a time to
 * text. Both record builders end with a newline, so their results can be joined into one log.
 */
#include "support/error_log_fixtures.h"

#include <cstdio>

#include "platform/file_system.h"
#include "support/test_environment.h"

namespace torin_test {

// KeyedRecord(5, 12, 3) gives "at 5", "error 12" and "system 3", so the texts show which keys a
// record was made from. The time, app and packet values keep their defaults.
SysErrorFields KeyedRecord(int32_t function_id, int32_t err_no, int32_t sys_err_no) {
    SysErrorFields fields;
    fields.function_id = function_id;
    fields.err_no = err_no;
    fields.sys_err_no = sys_err_no;
    fields.err_info = "error " + std::to_string(err_no);
    fields.sys_err_info = "system " + std::to_string(sys_err_no);
    fields.location = "at " + std::to_string(function_id);
    fields.file_name =
        WorkingDirectory() + torin_log::platform::kLogDirectory + "2017-01-12-App-Svr-1-7.bin";
    return fields;
}

// Texts go in unescaped, so a newline inside a field would add a line to the record.
std::string SysErrorRecord(const SysErrorFields& f) {
    return f.time + "\n" +                                                       //
           "        Error no.       = " + std::to_string(f.err_no) + "\n" +      //
           "        Error info      = " + f.err_info + "\n" +                    //
           "        System errno    = " + std::to_string(f.sys_err_no) + "\n" +  //
           "        System errinfo  = " + f.sys_err_info + "\n" +                //
           "        Location        = {" + f.app + "}::" + f.location + "\n" +   //
           "        Function ID     = " + std::to_string(f.function_id) + "\n" +
           "        File Name       = " + f.file_name + "\n" +
           "        Packet Location = " + std::to_string(f.packet_location) + "\n" +
           "        Packet Length   = " + std::to_string(f.packet_length) + "\n";
}

std::string BizErrorRecord(int32_t biz_errno, int32_t function_id, const std::string& time) {
    return time + "\n" +                         //
           "\t\t\t\tCompany errid    = C01\n" +  //
           "\t\t\t\tBiz errno        = " + std::to_string(biz_errno) + "\n" +
           "\t\t\t\tError Code\t\t = E7\n" +             //
           "\t\t\t\tBiz errinfo      = rule broken\n" +  //
           "\t\t\t\tBiz errextinfo   = more\n" +         //
           "\t\t\t\tPlat Code        = P1\n" +           //
           "\t\t\t\tPlat Info\t\t = platform\n" +        //
           "\t\t\t\tLocation         = {App}::biz\n" +   //
           "\t\t\t\tFunction ID      = " + std::to_string(function_id) + "\n" +
           "\t\t\t\tFile Name        = /work/log/2017-01-12-App.bin\n" +
           "\t\t\t\tPacket Location  = 0\n" +  //
           "\t\t\t\tPacket Length    = 0\n";
}

bool ScanfTimeStamp(const std::string& line) {
    // A number that sscanf does not reach stays -1 and fails its range below, which is why the
    // count it returns is not needed.
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    std::sscanf(line.c_str(), "[%04d-%02d-%02d %02d:%02d:%02d]", &year, &month, &day, &hour,
                &minute, &second);
    // The year bounds are exclusive, the others inclusive: 2000 is refused, while month 0 and
    // 24:60:60 pass.
    return year > 2000 && year < 3000 && month >= 0 && month <= 12 && day >= 0 && day <= 31 &&
           hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0 && second <= 60;
}

}  // namespace torin_test
