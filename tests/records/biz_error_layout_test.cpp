// The byte layout of the business-error record, formatted into buffers:
// twelve tab-indented lines, and the cut of each text at its own limit.
#include <gtest/gtest.h>

#include <string>

#include "records/record_layout.h"
#include "support/record_fields.h"

namespace torin_log {
namespace {

// The stamp text carries its own line feed, so a record's first label follows it directly.
const std::string& kStamp = torin_test::kLayoutStamp;

// Every text is within its limit, so nothing is cut. The negative number checks the sign, and the
// line feed in plat_info checks how this record treats line breaks.
BizErrorInfo FullBizError() {
    BizErrorInfo info{};
    info.company_errid = "C-0001";
    info.location = "Order::Check";
    info.error_code = "E42";
    info.biz_errno = -5;
    info.biz_errinfo = "limit exceeded";
    info.biz_errextinfo = "account 77";
    info.plat_code = "P9";
    info.plat_info = "line one\nline two";
    return info;
}

// Lays out one record with fixed packet fields; a test varies only the info and the packet file,
// which may be null.
std::string BizError(const BizErrorInfo& info, const char* packet_file = "/srv/log/x.bin") {
    BizErrorFields fields{};
    fields.info = &info;
    fields.app_name = "App-Svr-1-7";
    fields.function_id = 300;
    fields.packet_file = packet_file;
    fields.packet_location = 11;
    fields.packet_length = 4;
    // Far larger than the texts at their limits together with the labels, so a cut seen in the
    // result comes from a text's own limit and not from the buffer.
    char buffer[20000];
    size_t length = LayOutBizError(buffer, sizeof(buffer), kStamp, fields);
    return std::string(buffer, length);
}

// The line feed in plat_info becomes one space here, where event records would continue on an
// indented line. Two labels have tabs before the equals sign, and the location follows the
// application name in braces.
TEST(BizErrorLayout, TwelveTabIndentedLines) {
    EXPECT_EQ(BizError(FullBizError()),
              "[2017-01-12 09:05:07]\n"
              "\t\t\t\tCompany errid    = C-0001\n"
              "\t\t\t\tBiz errno        = -5\n"
              "\t\t\t\tError Code\t\t = E42\n"
              "\t\t\t\tBiz errinfo      = limit exceeded\n"
              "\t\t\t\tBiz errextinfo   = account 77\n"
              "\t\t\t\tPlat Code        = P9\n"
              "\t\t\t\tPlat Info\t\t = line one line two\n"
              "\t\t\t\tLocation         = {App-Svr-1-7}::Order::Check\n"
              "\t\t\t\tFunction ID      = 300\n"
              "\t\t\t\tFile Name        = /srv/log/x.bin\n"
              "\t\t\t\tPacket Location  = 11\n"
              "\t\t\t\tPacket Length    = 4\n");
}

TEST(BizErrorLayout, LineBreaksInThePacketFileNameStayOnItsLine) {
    const BizErrorInfo info = FullBizError();
    const std::string record = BizError(info, "/srv/a\n[2017-01-12 09:05:07]\r\nb/log/x.bin");
    EXPECT_NE(record.find("\t\t\t\tFile Name        = /srv/a [2017-01-12 09:05:07]  b/log/x.bin\n"),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("\n["), std::string::npos);
}

// The limits are 16 characters for the company id and the two codes, and 500 for the other texts.
// A code of 17 and a location of 501 are one over, so a limit off by one would show.
TEST(BizErrorLayout, MissingTextsAreEmptyAndLongOnesCutAtTheirLimits) {
    BizErrorInfo info{};
    std::string errid(20, 'i');
    std::string code(17, 'c');
    std::string text(600, 't');
    std::string location(501, 'l');
    info.company_errid = errid.c_str();
    // A null text and an empty one give the same result: the label stays and nothing follows it.
    // The null packet file passed below behaves alike.
    info.error_code = nullptr;
    info.biz_errinfo = text.c_str();
    info.biz_errextinfo = "";
    info.plat_code = code.c_str();
    info.plat_info = text.c_str();
    // The application name in front does not count towards the 500 characters of the location.
    info.location = location.c_str();
    EXPECT_EQ(BizError(info, nullptr),
              "[2017-01-12 09:05:07]\n"
              "\t\t\t\tCompany errid    = " +
                  std::string(16, 'i') +
                  "\n"
                  "\t\t\t\tBiz errno        = 0\n"
                  "\t\t\t\tError Code\t\t = \n"
                  "\t\t\t\tBiz errinfo      = " +
                  std::string(500, 't') +
                  "\n"
                  "\t\t\t\tBiz errextinfo   = \n"
                  "\t\t\t\tPlat Code        = " +
                  std::string(16, 'c') +
                  "\n"
                  "\t\t\t\tPlat Info\t\t = " +
                  std::string(500, 't') +
                  "\n"
                  "\t\t\t\tLocation         = {App-Svr-1-7}::" +
                  std::string(500, 'l') +
                  "\n"
                  "\t\t\t\tFunction ID      = 300\n"
                  "\t\t\t\tFile Name        = \n"
                  "\t\t\t\tPacket Location  = 11\n"
                  "\t\t\t\tPacket Length    = 4\n");
}

}  // namespace
}  // namespace torin_log
