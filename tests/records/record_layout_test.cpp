// The byte layouts of every record kind, formatted into buffers.
#include "records/record_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/time_stamp.h"
#include "records/level_names.h"
#include "records/record_pieces.h"
#include "support/record_fields.h"
#include "support/test_environment.h"

namespace torin_log {
namespace {

using torin_test::FullBizException;
using torin_test::FullEvent;
using torin_test::LayOutEvent;
const std::string& kStamp = torin_test::kLayoutStamp;

std::string SysError(const SysErrorFields& fields, size_t capacity = 20000) {
    std::string buffer(capacity, '\x7f');
    size_t length = LayOutSysError(&buffer[0], capacity, kStamp, fields);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

SysErrorFields FullSysError() {
    SysErrorFields fields{};
    fields.err_no = 12;
    fields.err_info = "disk\r\nfull";
    fields.sys_err_no = 28;
    fields.sys_err_info = "No space left on device";
    fields.app_name = "App-Svr-1-7";
    fields.location = "Writer::Flush\n";
    fields.function_id = 100;
    fields.packet_file = "/srv/log/2017-01-12-App-Svr-1-7.bin";
    fields.packet_location = 101;
    fields.packet_length = 5;
    return fields;
}

// The value of the line that begins with `label`.
std::string ValueOf(const std::string& record, const std::string& label) {
    size_t start = record.find(label);
    if (start == std::string::npos) return "<missing>";
    start += label.size();
    return record.substr(start, record.find('\n', start) - start);
}

TEST(SysErrorLayout, NineLabelledLinesWithLineBreaksOfTextsAsSpaces) {
    EXPECT_EQ(SysError(FullSysError()),
              "[2017-01-12 09:05:07]\n"
              "        Error no.       = 12\n"
              "        Error info      = disk  full\n"
              "        System errno    = 28\n"
              "        System errinfo  = No space left on device\n"
              "        Location        = {App-Svr-1-7}::Writer::Flush \n"
              "        Function ID     = 100\n"
              "        File Name       = /srv/log/2017-01-12-App-Svr-1-7.bin\n"
              "        Packet Location = 101\n"
              "        Packet Length   = 5\n");
}

TEST(SysErrorLayout, MissingPacketFileAndExtremeNumbers) {
    SysErrorFields fields = FullSysError();
    fields.packet_file = nullptr;
    fields.err_no = INT_MIN;
    fields.sys_err_no = INT_MAX;
    fields.packet_location = 0;
    fields.packet_length = -7;
    EXPECT_EQ(SysError(fields),
              "[2017-01-12 09:05:07]\n"
              "        Error no.       = -2147483648\n"
              "        Error info      = disk  full\n"
              "        System errno    = 2147483647\n"
              "        System errinfo  = No space left on device\n"
              "        Location        = {App-Svr-1-7}::Writer::Flush \n"
              "        Function ID     = 100\n"
              "        File Name       = \n"
              "        Packet Location = 0\n"
              "        Packet Length   = -7\n");
}

TEST(SysErrorLayout, OverlongTextIsCutAndEveryLineStays) {
    SysErrorFields fields = FullSysError();
    std::string huge(30000, 'x');
    fields.err_info = huge.c_str();
    std::string record = SysError(fields);
    ASSERT_EQ(record.size(), 19999u);
    std::string whole = SysError(FullSysError());
    // Only the error text lost bytes: the record is the normal one with the
    // text replaced by as many x as fit.
    size_t kept = 19999 - (whole.size() - std::string("disk  full").size());
    std::string expected = whole;
    expected.replace(expected.find("disk  full"), 10, std::string(kept, 'x'));
    EXPECT_EQ(record, expected);
}

TEST(SysErrorLayout, TwoOverlongTextsShareTheRoom) {
    SysErrorFields fields = FullSysError();
    std::string first(30000, 'a');
    std::string second(30000, 'b');
    fields.err_info = first.c_str();
    fields.sys_err_info = second.c_str();
    std::string record = SysError(fields);
    EXPECT_GE(record.size(), 19998u);
    EXPECT_LE(record.size(), 19999u);
    // Each gets half of what the rest of the record leaves.
    const std::string whole = SysError(FullSysError());
    const size_t rest =
        whole.size() - std::strlen("disk  full") - std::strlen("No space left on device");
    const size_t share = (19999 - rest) / 2;
    EXPECT_EQ(ValueOf(record, "        Error info      = "), std::string(share, 'a'));
    EXPECT_EQ(ValueOf(record, "        System errinfo  = "), std::string(share, 'b'));
    EXPECT_NE(record.find("{App-Svr-1-7}::Writer::Flush \n"), std::string::npos);
    EXPECT_NE(record.find("        Packet Length   = 5\n"), std::string::npos);
    EXPECT_EQ(record.substr(record.size() - 28), "        Packet Length   = 5\n");
}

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

std::string BizError(const BizErrorInfo& info, const char* packet_file = "/srv/log/x.bin") {
    BizErrorFields fields{};
    fields.info = &info;
    fields.app_name = "App-Svr-1-7";
    fields.function_id = 300;
    fields.packet_file = packet_file;
    fields.packet_location = 11;
    fields.packet_length = 4;
    char buffer[20000];
    size_t length = LayOutBizError(buffer, sizeof(buffer), kStamp, fields);
    return std::string(buffer, length);
}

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

TEST(BizErrorLayout, MissingTextsAreEmptyAndLongOnesCutAtTheirLimits) {
    BizErrorInfo info{};
    std::string errid(20, 'i');
    std::string code(17, 'c');
    std::string text(600, 't');
    std::string location(501, 'l');
    info.company_errid = errid.c_str();
    info.error_code = nullptr;
    info.biz_errinfo = text.c_str();
    info.biz_errextinfo = "";
    info.plat_code = code.c_str();
    info.plat_info = text.c_str();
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

const char kEventHead[] =
    "[2017-01-12 09:05:07]\n"
    "            ID          = 1001\n"
    "            Description = Disk full\n"
    "            Level       = Error\n"
    "            Module      = IO\n"
    "            Location    = {App-Svr-1-7}::Init\n"
    "            Effect      = Stops\n"
    "            Strategy    = Retry\n"
    "            Message     = ";

TEST(EventLayout, BlockAndMessage) {
    int result = 0;
    EXPECT_EQ(LayOutEvent(FullEvent(), 8096, &result, "volume %s at %d%%", "D:", 98),
              std::string(kEventHead) + "volume D: at 98%\n");
    EXPECT_EQ(result, 1);
}

TEST(EventLayout, MissingTextsOfTheDefinitionAndTheCaller) {
    EventBlockFields fields = FullEvent();
    fields.description = nullptr;
    fields.module = nullptr;
    fields.effect = nullptr;
    fields.stratage = nullptr;
    fields.location = nullptr;
    fields.level = -4;
    int result = 0;
    EXPECT_EQ(LayOutEvent(fields, 8096, &result, nullptr),
              "[2017-01-12 09:05:07]\n"
              "            ID          = 1001\n"
              "            Description = (null)\n"
              "            Level       = Unknown\n"
              "            Module      = (null)\n"
              "            Location    = {App-Svr-1-7}::\n"
              "            Effect      = (null)\n"
              "            Strategy    = (null)\n"
              "            Message     = \n");
}

TEST(EventLayout, TenThousandCharacterMessageIsCutTo8095BytesEndingInLineFeed) {
    std::string message(10000, 'm');
    int result = 0;
    std::string record = LayOutEvent(FullEvent(), 8096, &result, "%s", message.c_str());
    EXPECT_EQ(result, 1);
    ASSERT_EQ(record.size(), 8095u);
    std::string head = kEventHead;
    EXPECT_EQ(record, head + std::string(8094 - head.size(), 'm') + "\n");
}

TEST(EventLayout, CutBoundaries) {
    const size_t head = std::string(kEventHead).size();
    struct Case {
        const char* message;
        size_t capacity;
        std::string expected_tail;
    } cases[] = {
        {"1234567", head + 10, "1234567\n"},     // fits with room to spare
        {"12345678", head + 10, "12345678\n"},   // exactly fills the buffer
        {"123456789", head + 10, "12345678\n"},  // one too many: cut
        {"", head + 2, "\n"},                    // smallest head that is accepted
        {"x", head + 2, "\n"},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::string record = LayOutEvent(FullEvent(), c.capacity, &result, "%s", c.message);
        EXPECT_EQ(result, 1) << c.message;
        EXPECT_EQ(record, kEventHead + c.expected_tail) << c.message << " in " << c.capacity;
    }
}

TEST(EventLayout, HeadThatDoesNotFitIsRefused) {
    const size_t head = std::string(kEventHead).size();
    int result = 0;
    LayOutEvent(FullEvent(), head + 1, &result, "");
    EXPECT_EQ(result, 3007);
    std::string description(9000, 'd');
    EventBlockFields fields = FullEvent();
    fields.description = description.c_str();
    LayOutEvent(fields, 8096, &result, "");
    EXPECT_EQ(result, 3007);
    size_t length = 99;
    EXPECT_EQ(LayOutEventHead(nullptr, 8096, kStamp, FullEvent(), &length), 3006);
    EXPECT_EQ(length, 0u);
}

TEST(UndefinedEventLayout, NoSpaceAfterTheEqualsSigns) {
    char buffer[8096];
    size_t length = LayOutUndefinedEvent(buffer, sizeof(buffer), kStamp, 77, "Init");
    EXPECT_EQ(std::string(buffer, length),
              "[2017-01-12 09:05:07]\n"
              "            ID          =77\n"
              "            Location    =Init\n");
    length = LayOutUndefinedEvent(buffer, sizeof(buffer), kStamp, -1, nullptr);
    EXPECT_EQ(std::string(buffer, length),
              "[2017-01-12 09:05:07]\n"
              "            ID          =-1\n"
              "            Location    =(null)\n");
}

TEST(UndefinedEventLayout, OverlongLocationIsCutAndTheRecordEndsInLineFeed) {
    std::string location(9000, 'L');
    char buffer[8096];
    size_t length = LayOutUndefinedEvent(buffer, sizeof(buffer), kStamp, 77, location.c_str());
    ASSERT_EQ(length, 8095u);
    const std::string head =
        "[2017-01-12 09:05:07]\n"
        "            ID          =77\n"
        "            Location    =";
    EXPECT_EQ(std::string(buffer, length), head + std::string(8095 - head.size() - 1, 'L') + "\n");
}

TEST(BizExceptionLayout, EventForm) {
    char buffer[8096];
    size_t length = LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, FullBizException());
    EXPECT_EQ(std::string(buffer, length),
              "[2017-01-12 09:05:07]\n"
              "            ID          = 4\n"
              "            Description = refused[12]\n"
              "            Level       = Error\n"
              "            Module      = QXA\n"
              "            Location    = {App-Svr-1-7}::Pay::Commit\n"
              "            Effect      = Function ID[300]\n"
              "            Strategy    = \n"
              "            Message     = reset by peer[104]\n");
}

TEST(BizExceptionLayout, ExceptionForm) {
    char buffer[8096];
    size_t length = LayOutBizException(buffer, sizeof(buffer), kStamp, FullBizException());
    EXPECT_EQ(std::string(buffer, length),
              "[2017-01-12 09:05:07]\n"
              "            level           = Error\n"
              "            Error no        = 12\n"
              "            Error info      = refused\n"
              "            System errno    = 104\n"
              "            System errinfo  = reset by peer\n"
              "            Location        = {App-Svr-1-7}::Pay::Commit\n"
              "            Function ID     = 300\n");
}

TEST(BizExceptionLayout, MissingTextsAreEmptyAndLineFeedsContinueTheirLine) {
    BizExceptionFields fields = FullBizException();
    fields.err_info = nullptr;
    fields.sys_err_info = nullptr;
    fields.location = "a\nb";
    fields.level = -1;
    char buffer[8096];
    size_t length = LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, fields);
    EXPECT_EQ(std::string(buffer, length),
              "[2017-01-12 09:05:07]\n"
              "            ID          = 4\n"
              "            Description = [12]\n"
              "            Level       = Unknown\n"
              "            Module      = QXA\n"
              "            Location    = {App-Svr-1-7}::a\n"
              "                          b\n"
              "            Effect      = Function ID[300]\n"
              "            Strategy    = \n"
              "            Message     = [104]\n");
}

TEST(BizExceptionLayout, OverlongTextsAreCutInsideTheBuffer) {
    BizExceptionFields fields = FullBizException();
    std::string info(9000, 'i');
    fields.err_info = info.c_str();
    fields.sys_err_info = info.c_str();
    char buffer[8096];
    for (bool event_form : {true, false}) {
        size_t length = event_form ? LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, fields)
                                   : LayOutBizException(buffer, sizeof(buffer), kStamp, fields);
        EXPECT_GE(length, 8094u);
        EXPECT_LE(length, 8095u);
        std::string record(buffer, length);
        EXPECT_EQ(record.back(), '\n');
        EXPECT_NE(record.find(event_form ? "Message     = " : "Function ID     = 300\n"),
                  std::string::npos);
    }
}

TEST(RecordPieces, LongestTextsAreCutToACommonLimit) {
    RecordPieces pieces;
    pieces.Text("aaaa");
    pieces.Fixed("|");
    pieces.Text("bbbbbbbbbb");
    pieces.Fixed("|");
    pieces.Text("cc");
    pieces.Number(-12);
    EXPECT_EQ(pieces.WholeLength(), 21u);
    char buffer[32];
    // 5 fixed bytes and 10 bytes of room for texts of 4, 10 and 2 bytes.
    size_t length = pieces.LayOut(buffer, 16);
    EXPECT_EQ(std::string(buffer, length), "aaaa|bbbb|cc-12");
    length = pieces.LayOut(buffer, 12);  // 6 bytes for the texts: 2 + 2 + 2
    EXPECT_EQ(std::string(buffer, length), "aa|bb|cc-12");
}

TEST(RecordPieces, FixedBytesBeyondTheBufferAreDroppedNotOverrun) {
    RecordPieces pieces;
    pieces.Fixed("0123456789");
    pieces.Text("abc");
    pieces.Number(INT_MIN);
    char buffer[8] = {};
    size_t length = pieces.LayOut(buffer, 6);
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(buffer, "01234");
    EXPECT_EQ(pieces.LayOut(buffer, 0), 0u);
}

TEST(LevelNames, SevenNamesAndUnknownOutside) {
    struct Case {
        int32_t level;
        const char* name;
    } cases[] = {{0, "Debug"},    {1, "Event"},          {2, "Warning"},      {3, "Error"},
                 {4, "Crushed"},  {5, "ImportantEvent"}, {6, "Unknown"},      {7, "Unknown"},
                 {-1, "Unknown"}, {INT_MIN, "Unknown"},  {INT_MAX, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(LevelName(c.level), c.name) << c.level;
}

TEST(TimeStamp, LayoutOfTheLine) {
    struct tm local = {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 0;
    TimeStampLine line;
    FormatTimeStampLine(local, &line);
    EXPECT_EQ(line.view(), "[2024-03-02 09:05:00]\n");
    local.tm_year = 12345 - 1900;
    local.tm_sec = 60;
    FormatTimeStampLine(local, &line);
    EXPECT_EQ(line.view(), "[12345-03-02 09:05:60]\n");
}

class CurrentTimeStamp : public torin_test::ServiceTest {};

TEST_F(CurrentTimeStamp, FollowsTheClockInLocalTime) {
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-01-12 09:05:07]\n");
    torin_test::AdvanceClock(1);
    EXPECT_EQ(CurrentTimeStampLine(), "[2017-01-12 09:05:08]\n");
    torin_test::SetTimeZone("CST-8");  // China: 8 hours east of UTC
    torin_test::SetClock(torin_test::LocalTime(2024, 3, 2, 9, 5, 0));
    EXPECT_EQ(CurrentTimeStampLine(), "[2024-03-02 09:05:00]\n");
}

}  // namespace
}  // namespace torin_log
