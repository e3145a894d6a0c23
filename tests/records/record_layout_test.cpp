// The byte layouts of the records in the event form (catalogue events,
// undefined events, business exceptions), formatted into buffers. The
// system-error and business-error layouts have files of their own.
#include "records/record_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/record_fields.h"

namespace torin_log {
namespace {

using torin_test::FullBizException;
using torin_test::FullEvent;
using torin_test::LayOutEvent;
// The time stamp handed to the layout functions that the tests call directly. The expected records
// spell it out as "[2017-01-12 09:05:07]", so a new stamp means changing those texts too.
const std::string& kStamp = torin_test::kLayoutStamp;

// What FullEvent() lays out to, up to the start of the message. It is 286 bytes long, and the size
// tests below compute their capacities and cut points from its length instead of repeating that
// number.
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
    // The message is a printf format with its arguments: %s takes "D:", %d takes 98 and %% becomes
    // one percent sign. The layout adds the closing line feed.
    EXPECT_EQ(LayOutEvent(FullEvent(), 8096, &result, "volume %s at %d%%", "D:", 98),
              std::string(kEventHead) + "volume D: at 98%\n");
    EXPECT_EQ(result, 1);
}

// Null texts of the definition come out as "(null)", while a null location leaves nothing after
// "::" and a null format leaves the message empty. Level -4 has no name and becomes Unknown.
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
    // A cut message still counts as success, unlike a head that does not fit, which gives 3007.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(record.size(), 8095u);
    std::string head = kEventHead;
    // With 286 bytes of head and one byte for the line feed, 8094 - 286 = 7808 characters of the
    // message remain.
    EXPECT_EQ(record, head + std::string(8094 - head.size(), 'm') + "\n");
}

TEST(EventLayout, CutBoundaries) {
    // Of head + 10 bytes, one stays outside the record and one goes to the line feed, which leaves
    // 8 for the message: "12345678" just fits and "123456789" loses its 9. With head + 2 nothing
    // is left for the message, so "x" gives the same record as an empty text.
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
    // One byte less than the smallest accepted capacity. A head is refused as a whole and not
    // shortened, which is also why the 9000-byte description below gives 3007 and not a cut
    // record.
    LayOutEvent(FullEvent(), head + 1, &result, "");
    EXPECT_EQ(result, 3007);
    std::string description(9000, 'd');
    EventBlockFields fields = FullEvent();
    fields.description = description.c_str();
    LayOutEvent(fields, 8096, &result, "");
    EXPECT_EQ(result, 3007);
    // Starts at 99 so that the zero checked below must have been stored by the call, which answers
    // a null buffer with 3006.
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
    // A null location is printed as "(null)" in this form, where a catalogue event leaves it
    // empty.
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
    // The head takes 75 bytes and the line feed one, so 8095 - 75 - 1 = 8019 characters of the
    // location remain.
    EXPECT_EQ(std::string(buffer, length), head + std::string(8095 - head.size() - 1, 'L') + "\n");
}

TEST(BizExceptionLayout, EventForm) {
    char buffer[8096];
    // The event form has no lines of its own for the numbers of an exception: 12 and 104 follow
    // their texts in brackets, and the function ID fills the effect line.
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
    // A null text is empty here and not "(null)", so the bracketed number stands alone.
    fields.err_info = nullptr;
    fields.sys_err_info = nullptr;
    // The line feed is kept, and what follows it is indented to the column where the values start,
    // so "b" reads as a continuation of the location.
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
        // Both long texts are cut to the same length. If the room for them is odd, one byte stays
        // unused, hence two permitted lengths.
        EXPECT_GE(length, 8094u);
        EXPECT_LE(length, 8095u);
        std::string record(buffer, length);
        EXPECT_EQ(record.back(), '\n');
        // These labels stand behind an overlong text. Finding them shows that the texts gave up
        // the bytes and that the end of the record was not chopped off.
        EXPECT_NE(record.find(event_form ? "Message     = " : "Function ID     = 300\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace torin_log
