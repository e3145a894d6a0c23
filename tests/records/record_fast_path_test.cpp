// The common-case paths of record formatting must give the bytes of the
// general ones: plain message conversions (printed directly or through the
// format's plan) those of vsnprintf, a record that
// just fits those of the layout that cuts texts, and a catalogue event's
// cached head the head laid out anew.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "records/event_head_cache.h"
#include "records/message_format.h"
#include "records/record_layout.h"

namespace torin_log {
namespace {

struct Printed {
    std::string bytes;  // the buffer up to and including its terminator
    int result;
};

enum class Printer { kVsnprintf, kFormatMessageText, kMessagePlan };

Printed Print(Printer printer, size_t room, const char* format, va_list values) {
    std::string buffer(room + 1, '\x7f');  // one guard byte past the room
    Printed printed;
    MessagePlan plan;
    switch (printer) {
        case Printer::kVsnprintf:
            printed.result = std::vsnprintf(&buffer[0], room, format, values);
            break;
        case Printer::kFormatMessageText:
            printed.result = FormatMessageText(&buffer[0], room, format, values);
            break;
        case Printer::kMessagePlan: {
            EXPECT_TRUE(plan.Build(format));
            bool line_feed = true;
            printed.result = plan.Format(&buffer[0], room, values, &line_feed);
            // A message the plan reports without a line feed is not scanned
            // again: it must hold none.
            if (!line_feed) {
                EXPECT_EQ(std::memchr(&buffer[0], '\n', room), nullptr) << format;
            }
            break;
        }
    }
    printed.bytes = buffer;
    return printed;
}

bool HasPlan(const char* format) {
    MessagePlan plan;
    return plan.Build(format);
}

// FormatMessageText, and a format's plan when it has one, against vsnprintf
// on the same values, in every room from 0 to one more than the message
// needs.
void ExpectSameAsVsnprintf(const char* format, ...) {
    SCOPED_TRACE(format);
    va_list values;
    va_start(values, format);
    va_list measure;
    va_copy(measure, values);
    const int whole = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A format vsnprintf refuses (it returns a negative number) is tried
    // over the rooms its own length gives.
    const size_t longest = whole >= 0 ? static_cast<size_t>(whole) : std::strlen(format);
    for (size_t room = 0; room <= longest + 1; ++room) {
        va_list theirs_values;
        va_copy(theirs_values, values);
        const Printed theirs = Print(Printer::kVsnprintf, room, format, theirs_values);
        va_end(theirs_values);
        for (Printer printer : {Printer::kFormatMessageText, Printer::kMessagePlan}) {
            if (printer == Printer::kMessagePlan && !HasPlan(format)) continue;
            va_list ours_values;
            va_copy(ours_values, values);
            const Printed ours = Print(printer, room, format, ours_values);
            va_end(ours_values);
            EXPECT_EQ(ours.result, theirs.result) << "room " << room;
            EXPECT_EQ(ours.bytes, theirs.bytes) << "room " << room;
        }
    }
    va_end(values);
}

TEST(MessageFormat, PlannedConversionsPrintAsVsnprintf) {
    const char* missing = nullptr;
    ExpectSameAsVsnprintf("");
    ExpectSameAsVsnprintf("no conversion at all");
    ExpectSameAsVsnprintf("%d components, state %s", 12, "running");
    ExpectSameAsVsnprintf("%i|%d|%d|%d", INT_MIN, INT_MAX, 0, -1);
    ExpectSameAsVsnprintf("%d%d%d%d%d", 9, 10, 99, 100, 1000000000);
    ExpectSameAsVsnprintf("100%% of %s%%", "disk");
    ExpectSameAsVsnprintf("%%%%%s%%", "between");
    ExpectSameAsVsnprintf("text [%s] empty [%s] wide [%8s] left [%-8s]", missing, "", missing,
                          missing);
    // Widths and flags of the numbers: spaces, zeros after the sign, "-"
    // winning over "0", values wider than their field.
    ExpectSameAsVsnprintf("[%5d][%-5d][%05d][%05d][%-05d][%0-5d]", 42, -42, 42, -42, 42, -42);
    ExpectSameAsVsnprintf("[%3d][%12d][%012d][%1d]", -12345, INT_MIN, INT_MIN, 0);
    ExpectSameAsVsnprintf("[%x][%X][%08x][%-6X][%2x]", 0x2au, 0xBEEFu, 0xdeadu, 0xabcu, 0u);
    ExpectSameAsVsnprintf("[%x][%u][%10u][%05u]", 0xffffffffu, 4294967295u, 3000000000u, 7u);
    ExpectSameAsVsnprintf("[%c][%3c][%-3c][%c]", 'q', 'r', 's', 0x141);  // an int's low byte
    ExpectSameAsVsnprintf("[%6s][%-6s][%2s]", "ab", "cd", "longer");
    // Line feeds and carriage returns in the format, the texts and the
    // characters.
    ExpectSameAsVsnprintf("%s", "line one\nline two\n");
    ExpectSameAsVsnprintf("first\r\nsecond %s|%c|%-4c|", "a\rb\r\nc\n", '\n', '\r');
    ExpectSameAsVsnprintf("%12s|%-12s", "x\ny", "\r\n");
    for (const char* format : {"", "%d components, state %s", "100%% of %s%%", "%%%%",
                               "%-05d %5s %x %X %u %c %i", "%4096d"}) {
        EXPECT_TRUE(HasPlan(format)) << format;
    }
}

TEST(MessageFormat, OtherConversionsPrintAsVsnprintf) {
    ExpectSameAsVsnprintf("%.2s|%ld|%lu|%hd", "xyz", -5L, 5UL, 70000);
    ExpectSameAsVsnprintf("%+d|% d|%#x|%*d", 5, 6, 0x2au, 4, 7);
    ExpectSameAsVsnprintf("%s %s %d", "only", "then", 7);
    ExpectSameAsVsnprintf("%.3f and %e", 3.14159, 1e10);
    ExpectSameAsVsnprintf("[%4097d]", 1);
    // These, and a format of more pieces than a plan holds, take the
    // general path.
    for (const char* format :
         {"%.3f", "ends in %", "%+d", "%#x", "%*d", "%ld", "%.2s", "%05s", "%4097d", "%5", "%p"}) {
        EXPECT_FALSE(HasPlan(format)) << format;
    }
    std::string many;
    for (size_t i = 0; i <= MessagePlan::kMaxSteps; ++i) many += "%d";
    EXPECT_FALSE(HasPlan(many.c_str()));
    ExpectSameAsVsnprintf("%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7,
                          8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25);
}

// A record that fills its buffer exactly is laid out whole; one byte less
// and its longest text is cut by one byte.
TEST(RecordLayoutBoundary, WholeUntilTheLastByteThenTheLongestTextIsCut) {
    const std::string stamp = "[2017-01-12 09:05:07]\n";
    SysErrorFields sys{};
    sys.err_no = -7;
    sys.err_info = "cannot save the order";
    sys.sys_err_no = 28;
    sys.sys_err_info = "No space left on device, really";
    sys.app_name = "App-Svr-1-7";
    sys.location = "Store::Save";
    sys.function_id = 100;
    sys.packet_file = "/srv/log/x.bin";
    sys.packet_location = 1;
    sys.packet_length = 64;
    BizExceptionFields biz{};
    biz.level = 3;
    biz.location = "Pay::Check";
    biz.err_no = 31;
    biz.err_info = "limit exceeded by far";
    biz.sys_err_info = "none";
    biz.function_id = 300;
    biz.app_name = "App-Svr-1-7";
    struct Case {
        const char* kind;
        std::function<size_t(char*, size_t)> lay_out;
        std::string longest;  // the longest text, as it shows
    } cases[] = {
        {"system error",
         [&](char* buffer, size_t capacity) {
             return LayOutSysError(buffer, capacity, stamp, sys);
         },
         sys.sys_err_info},
        {"business exception",
         [&](char* buffer, size_t capacity) {
             return LayOutBizException(buffer, capacity, stamp, biz);
         },
         biz.err_info},
        {"business exception event form",
         [&](char* buffer, size_t capacity) {
             return LayOutBizExceptionEvent(buffer, capacity, stamp, biz);
         },
         biz.err_info},
        {"undefined event",
         [&](char* buffer, size_t capacity) {
             return LayOutUndefinedEvent(buffer, capacity, stamp, 77, "Module::Init::Load");
         },
         "Module::Init::Load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string buffer(20000, '\x7f');
        const std::string whole(&buffer[0], c.lay_out(&buffer[0], buffer.size()));
        // Exactly the record and its terminator.
        std::string exact(whole.size() + 2, '\x7f');
        ASSERT_EQ(c.lay_out(&exact[0], whole.size() + 1), whole.size());
        EXPECT_EQ(exact.substr(0, whole.size()), whole);
        EXPECT_EQ(exact.substr(whole.size()), std::string("\0\x7f", 2));
        // One byte short.
        std::string short_buffer(whole.size() + 1, '\x7f');
        const size_t cut = c.lay_out(&short_buffer[0], whole.size());
        ASSERT_EQ(cut, whole.size() - 1);
        std::string expected = whole;
        expected.erase(expected.find(c.longest) + c.longest.size() - 1, 1);
        EXPECT_EQ(short_buffer.substr(0, cut), expected);
        EXPECT_EQ(short_buffer[cut], '\0');
    }
}

// A head taken from the definition's cache is the head laid out anew, for
// every location, and follows each change of what it was made from.
TEST(EventHeadCache, GivesTheHeadLaidOutAnewAndFollowsChanges) {
    const std::string stamp = "[2017-01-12 09:05:07]\n";
    EventBlockFields fields{};
    fields.no = 1001;
    fields.description = "peer answered";
    fields.level = 1;
    fields.module = "gateway";
    char app_name[] = "App-Svr-1-7";
    fields.app_name = app_name;
    fields.app_name_number = 1;
    fields.effect = "the request goes on";
    fields.stratage = "none";
    const std::string other_app = "Other-Svr-2-8";
    const std::string other_description = "peer answered late";
    struct Step {
        const char* change;
        std::function<void(EventBlockFields&)> apply;
    } steps[] = {
        {"first record", [](EventBlockFields&) {}},
        {"another location", [](EventBlockFields& f) { f.location = "Gateway::Accept"; }},
        {"location of two lines", [](EventBlockFields& f) { f.location = "Gateway::\r\nAccept"; }},
        {"no location", [](EventBlockFields& f) { f.location = nullptr; }},
        // A replaced name's memory may come back with the next version.
        {"application name at the address of the old one",
         [&](EventBlockFields& f) {
             std::memcpy(app_name, "New-Svr-9-9", sizeof(app_name));
             f.app_name_number = 2;
         }},
        {"application name",
         [&](EventBlockFields& f) {
             f.app_name = other_app.c_str();
             f.app_name_number = 3;
         }},
        // A name that is no replaceable text has no version: its address
        // tells it.
        {"application name without a version", [](EventBlockFields& f) { f.app_name_number = 0; }},
        {"another one at another address", [&](EventBlockFields& f) { f.app_name = app_name; }},
        {"description", [&](EventBlockFields& f) { f.description = other_description.c_str(); }},
        {"level", [](EventBlockFields& f) { f.level = 3; }},
        {"missing module", [](EventBlockFields& f) { f.module = nullptr; }},
        {"event number", [](EventBlockFields& f) { f.no = -7; }},
    };
    EventHeadCache cache;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply(fields);
        for (int twice = 0; twice < 2; ++twice) {
            char fresh[8096];
            char cached[8096];
            size_t fresh_length = 0;
            size_t cached_length = 0;
            ASSERT_EQ(LayOutEventHead(fresh, sizeof(fresh), stamp, fields, &fresh_length), 1);
            ASSERT_EQ(
                LayOutEventHead(cached, sizeof(cached), stamp, fields, &cache, &cached_length), 1);
            EXPECT_EQ(std::string(cached, cached_length), std::string(fresh, fresh_length));
        }
    }
    // A location that makes the head too long is refused as without a cache.
    const std::string long_location(8100, 'L');
    fields.location = long_location.c_str();
    char buffer[8096];
    size_t length = 0;
    EXPECT_EQ(LayOutEventHead(buffer, sizeof(buffer), stamp, fields, &cache, &length), 3007);
}

}  // namespace
}  // namespace torin_log
