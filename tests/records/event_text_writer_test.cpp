// WriteEventText: the rewrite of the format into text conversions, the
// messages it gives, and the release of the text holders on every path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "records/record_layout.h"
#include "records/text_format.h"
#include "support/event_log_capture.h"
#include "support/log_service_peer.h"
#include "support/record_fields.h"
#include "support/writer_fixture.h"

namespace {

using torin_test::WriterTest;

TEST(TextFormatRewrite, ConversionsBecomeTextConversions) {
    struct Case {
        const char* format;
        const char* rewritten;
    } cases[] = {
        {"%d/%s", "%s/%s"},
        {"%5d", "%sd"},
        {"%x%c", "%s%s"},
        {"100%% done in %d", "100%s done in %s"},
        {"no conversions", "no conversions"},
        {"", ""},
        {"%d%d%d%d%d%d%d%d%d%d%d%d", "%s%s%s%s%s%s%s%s%s%s#d#d"},
        {"%d%d%d%d%d%d%d%d%d%d%", "%s%s%s%s%s%s%s%s%s%s#"},
        {"up 50%", "up 50%%"},
        {"%", "%%"},
        {"%d %", "%s %%"},
    };
    for (const Case& c : cases) {
        torin_log::OwnedText rewritten = torin_log::RewriteForTextArguments(c.format);
        ASSERT_NE(rewritten, nullptr) << c.format;
        EXPECT_STREQ(rewritten.get(), c.rewritten) << c.format;
    }
    EXPECT_EQ(torin_log::RewriteForTextArguments(nullptr), nullptr);
}

// A holder as a caller makes it: `new` for the holder, malloc for the text.
LogTextArg* Holder(const char* text) {
    return new LogTextArg{text ? strdup(text) : nullptr};
}

class EventTextWriter : public WriterTest {
  protected:
    // The Message line's text of the last record in the main log.
    std::string LastMessage() {
        const std::string log = Read(".log");
        const std::string label = "            Message     = ";
        size_t start = log.rfind(label);
        if (start == std::string::npos || log.back() != '\n') return "<no message>";
        start += label.size();
        return log.substr(start, log.size() - start - 1);
    }
    int WriteTen(int no) {
        return log_->WriteEventText("Init", no, Holder("1"), Holder("2"), Holder("3"), Holder("4"),
                                    Holder("5"), Holder("6"), Holder("7"), Holder("8"),
                                    Holder(nullptr), Holder("10"));
    }
};

TEST_F(EventTextWriter, MessagesFromTexts) {
    struct Case {
        const char* format;
        int holders;  // holders 1..n carry "t1".."tn"
        const char* message;
    } cases[] = {
        {"%d and %s", 2, "t1 and t2"},
        {"value %d", 0, "value "},
        {"%d%d%d%d%d%d%d%d%d%d%d%d", 10, "t1t2t3t4t5t6t7t8t9t10#d#d"},
        {"100%% then %d", 2, "100t1 then t2"},
        {"width %5d", 1, "width t1d"},
        {"up 50%", 0, "up 50%"},
        {nullptr, 3, ""},
    };
    int no = 2000;
    for (const Case& c : cases) {
        ++no;
        Define(no, 1, c.format);
        LogTextArg* holders[10] = {};
        for (int i = 0; i < c.holders; ++i) {
            holders[i] = Holder(("t" + std::to_string(i + 1)).c_str());
        }
        EXPECT_EQ(log_->WriteEventText("Init", no, holders[0], holders[1], holders[2], holders[3],
                                       holders[4], holders[5], holders[6], holders[7], holders[8],
                                       holders[9]),
                  1);
        EXPECT_EQ(LastMessage(), c.message) << (c.format ? c.format : "(no format)");
    }
}

TEST_F(EventTextWriter, MissingHolderIsEmptyAndHolderWithoutTextIsNull) {
    Define(1001, 1, "[%s][%s][%s]");
    EXPECT_EQ(log_->WriteEventText("Init", 1001, Holder("a"), nullptr, Holder(nullptr), nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(LastMessage(), "[a][][(null)]");
}

TEST_F(EventTextWriter, SameRecordAsWriteEvent) {
    Define(1001, 3, "volume %s at %d%%");
    torin_log::LogServiceTestPeer::settings(log_).seperate_err_info.store(true);
    EXPECT_EQ(log_->WriteEvent("Init", 1001, "D:", 98), 1);
    const std::string by_values = Read(".log");
    // "%%" takes a text here, so the third holder stands where the percent
    // sign stood.
    EXPECT_EQ(log_->WriteEventText("Init", 1001, Holder("D:"), Holder("98"), Holder("%"), nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(Read(".log"), by_values + by_values);
    EXPECT_EQ(Read(".err"), by_values + by_values);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log_).event_counts[0][3].load(), 2);
}

// Every result releases all holders; the leak checker of the sanitizer build
// reports any holder or text left behind.
TEST_F(EventTextWriter, HoldersReleasedWhenWrittenDroppedUndefinedOrTooLong) {
    const std::string long_text(9000, 'd');
    Define(1001, 1, "%s %s");
    Define(1002, 0, "%s");
    Define(1003, 1, "%s", long_text.c_str());
    EXPECT_EQ(WriteTen(1001), 1);
    EXPECT_EQ(WriteTen(1002), 1);
    EXPECT_EQ(WriteTen(77), 1);
    EXPECT_EQ(WriteTen(1003), 3007);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log_).event_counts[0][1].load(), 2);
    // Only the written event and the undefined one reach the main log.
    torin_log::EventBlockFields written = torin_test::FullEvent();
    written.level = 1;
    int result = 0;
    char undefined[8096];
    const size_t undefined_length = torin_log::LayOutUndefinedEvent(
        undefined, sizeof(undefined), torin_test::kLayoutStamp, 77, "Init");
    EXPECT_EQ(Read(".log"), torin_test::LayOutEvent(written, 8096, &result, "%s %s", "1", "2") +
                                std::string(undefined, undefined_length));
}

TEST_F(EventTextWriter, HoldersReleasedWhenTheFileIsMissingUnavailableOrShort) {
    torin_test::EventLogCapture event_log;
    Define(1001, 1, "%s %s");
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    ASSERT_TRUE(torin_test::MakeDirectory(PathOf(".log")));
    torin_log::LogServiceTestPeer::files(log_).first_open_pending.store(false);
    EXPECT_EQ(WriteTen(1001), 0);  // the main log cannot be made ready
    EXPECT_EQ(WriteTen(77), 0);    // tried again under the same name: still not ready
#ifdef __linux__
    ASSERT_EQ(rmdir(PathOf(".log").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", PathOf(".log").c_str()), 0);
    EXPECT_EQ(WriteTen(77), 3001);  // opened at last, but the disk takes no bytes
#endif
    delete torin_log::LogServiceTestPeer::files(log_).log_file.exchange(nullptr);
    EXPECT_EQ(WriteTen(1001), 3003);
    EXPECT_EQ(log_->WriteEventText("Init", 1001, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
              3003);
}

}  // namespace
