// Line breaks in the texts of event records, undefined-event records and
// business exceptions: each line feed continues its line under the label
// column, so that no text can begin a line at column 0.
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "records/event_head_cache.h"
#include "records/record_layout.h"
#include "records/text_format.h"
#include "support/record_fields.h"

namespace torin_log {
namespace {

using torin_test::FullBizException;
using torin_test::FullEvent;
using torin_test::LayOutEvent;
const std::string& kStamp = torin_test::kLayoutStamp;

// A text and what a record shows of it; "~" in `shown` stands for the
// record's continuation indent.
struct TextCase {
    const char* name;
    const char* text;
    const char* shown;
} const kTexts[] = {
    {"no line break", "volume D: full", "volume D: full"},
    {"line feed", "first\nsecond", "first\n~second"},
    {"carriage return and line feed", "first\r\nsecond", "first\n~second"},
    {"lone carriage return", "first\rsecond", "first\rsecond"},  // no line feed: kept
    {"lone carriage return and a line feed", "a\rb\nc", "a b\n~c"},
    {"carriage returns before a line feed", "a\r\r\nb", "a \n~b"},
    {"forged time-stamp line", "paid\n[2026-01-01 00:00:00]\n        Error no.       = 1",
     "paid\n~[2026-01-01 00:00:00]\n~        Error no.       = 1"},
    {"line feed at the end", "last\n", "last\n~"},
    {"line feed first and twice", "\n\nx", "\n~\n~x"},
};

std::string Shown(const char* shown, size_t indent) {
    std::string out;
    for (const char* at = shown; *at != '\0'; ++at) {
        if (*at == '~') {
            out.append(indent, ' ');
        } else {
            out += *at;
        }
    }
    return out;
}

// The head of FullEvent with `location` in its place, up to "Message = ".
std::string EventHead(const std::string& description, const std::string& location) {
    return kStamp + "            ID          = 1001\n            Description = " + description +
           "\n            Level       = Error\n            Module      = IO\n"
           "            Location    = {App-Svr-1-7}::" +
           location + "\n            Effect      = Stops\n            Strategy    = Retry\n" +
           "            Message     = ";
}

// An event record of 8096 bytes at most; "<refused>" when its head is.
template <class... Values>
std::string Event(const EventBlockFields& fields, size_t capacity, const char* format,
                  Values... values) {
    int result = 0;
    std::string record = LayOutEvent(fields, capacity, &result, format, values...);
    return result == 1 ? record : "<refused>";
}

std::string TextEvent(const char* format, const char* text) {
    char buffer[8096];
    size_t length = 0;
    if (LayOutEventHead(buffer, sizeof(buffer), kStamp, FullEvent(), &length) != 1) return "";
    const char* texts[kTextArgumentCount] = {text, "", "", "", "", "", "", "", "", ""};
    OwnedText rewritten = RewriteForTextArguments(format);
    length = AppendEventTextMessage(buffer, sizeof(buffer), length, rewritten.get(), texts);
    return std::string(buffer, length);
}

// One place of a text in a record: the record with `text` there, and the
// record expected when the text shows as `shown`.
struct RecordKind {
    const char* name;
    size_t indent;  // the width of the label column
    std::function<std::string(const char* text)> lay_out;
    std::function<std::string(const std::string& shown)> expected;
};

std::vector<RecordKind> RecordKinds() {
    const std::string head = EventHead("Disk full", "Init");
    return {
        {"WriteEvent value", 26,
         [](const char* text) { return Event(FullEvent(), 8096, "paid %s.", text); },
         [head](const std::string& shown) { return head + "paid " + shown + ".\n"; }},
        {"WriteEvent format", 26, [](const char* text) { return Event(FullEvent(), 8096, text); },
         [head](const std::string& shown) { return head + shown + "\n"; }},
        {"WriteEventText value", 26, [](const char* text) { return TextEvent("paid %d.", text); },
         [head](const std::string& shown) { return head + "paid " + shown + ".\n"; }},
        {"event description", 26,
         [](const char* text) {
             EventBlockFields fields = FullEvent();
             fields.description = text;
             return Event(fields, 8096, "m");
         },
         [](const std::string& shown) { return EventHead(shown, "Init") + "m\n"; }},
        {"event location, cached head", 26,
         [](const char* text) {
             EventHeadCache cache;
             EventBlockFields fields = FullEvent();
             char buffer[8096];
             size_t length = 0;
             LayOutEventHead(buffer, sizeof(buffer), kStamp, fields, &cache, &length);
             fields.location = text;
             LayOutEventHead(buffer, sizeof(buffer), kStamp, fields, &cache, &length);
             return std::string(buffer, length);
         },
         [](const std::string& shown) { return EventHead("Disk full", shown); }},
        {"undefined event location", 25,
         [](const char* text) {
             char buffer[8096];
             return std::string(buffer,
                                LayOutUndefinedEvent(buffer, sizeof(buffer), kStamp, 77, text));
         },
         [](const std::string& shown) {
             return kStamp + "            ID          =77\n            Location    =" + shown +
                    "\n";
         }},
        {"business exception in the main log", 26,
         [](const char* text) {
             BizExceptionFields fields = FullBizException();
             fields.err_info = text;
             fields.sys_err_info = text;
             char buffer[8096];
             return std::string(buffer,
                                LayOutBizExceptionEvent(buffer, sizeof(buffer), kStamp, fields));
         },
         [](const std::string& shown) {
             return kStamp + "            ID          = 4\n            Description = " + shown +
                    "[12]\n            Level       = Error\n            Module      = QXA\n"
                    "            Location    = {App-Svr-1-7}::Pay::Commit\n"
                    "            Effect      = Function ID[300]\n"
                    "            Strategy    = \n            Message     = " +
                    shown + "[104]\n";
         }},
        {"business exception log", 30,
         [](const char* text) {
             BizExceptionFields fields = FullBizException();
             fields.err_info = text;
             fields.location = text;
             char buffer[8096];
             return std::string(buffer, LayOutBizException(buffer, sizeof(buffer), kStamp, fields));
         },
         [](const std::string& shown) {
             return kStamp +
                    "            level           = Error\n            Error no        = 12\n" +
                    "            Error info      = " + shown +
                    "\n            System errno    = 104\n"
                    "            System errinfo  = reset by peer\n"
                    "            Location        = {App-Svr-1-7}::" +
                    shown + "\n            Function ID     = 300\n";
         }},
    };
}

TEST(ContinuationLines, EveryLineBreakOfEveryTextPlace) {
    for (const RecordKind& kind : RecordKinds()) {
        for (const TextCase& text : kTexts) {
            EXPECT_EQ(kind.lay_out(text.text), kind.expected(Shown(text.shown, kind.indent)))
                << kind.name << ", " << text.name;
        }
    }
}

// Only the first line begins at column 0; the record ends with a line feed
// and holds no carriage return.
void ExpectOneFirstLine(const std::string& record, const std::string& what) {
    ASSERT_FALSE(record.empty()) << what;
    EXPECT_EQ(record.back(), '\n') << what;
    for (size_t at = record.find('\n'); at + 1 < record.size(); at = record.find('\n', at + 1)) {
        ASSERT_EQ(record[at + 1], ' ') << what << ": a line at column 0 at " << at + 1;
    }
    EXPECT_EQ(record.find('\r'), std::string::npos) << what;
}

TEST(ContinuationLines, ManyLineFeedsNearTheBufferEndStayInsideIt) {
    std::string forged;
    while (forged.size() < 9000) forged += "\r\n[2026-01-01 00:00:00]\n";
    for (const RecordKind& kind : RecordKinds()) {
        // Cuts fall at every place of the forged lines, for one text and for
        // two that share the buffer.
        for (size_t lead : {0u, 3850u, 3875u, 3900u, 3950u, 7780u, 7800u, 7820u, 8000u, 8040u}) {
            const std::string text = std::string(lead, 't') + forged;
            const std::string record = kind.lay_out(text.c_str());
            const std::string what = std::string(kind.name) + ", " + std::to_string(lead);
            EXPECT_LE(record.size(), 8095u) << what;
            if (record == "<refused>" || record.empty()) continue;  // a head too long for its event
            ExpectOneFirstLine(record, what);
        }
    }
}

TEST(ContinuationLines, CutMessageKeepsEachLineFeedWithItsWholeIndentOrDropsIt) {
    const std::string head = EventHead("Disk full", "Init");
    const std::string indent(26, ' ');
    struct Case {
        size_t room;  // bytes after the head
        std::string tail;
    } cases[] = {
        {60, "ab\n" + indent + "\n" + indent + "\n"},  // the message's 56 bytes fit
        {58, "ab\n" + indent + "\n" + indent + "\n"},  // exactly
        {57, "ab\n" + indent + "\n"},                  // the second line feed does not
        {31, "ab\n" + indent + "\n"},
        {30, "ab\n"},  // nor the first
        {4, "ab\n"},
        {3, "a\n"},
        {2, "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Event(FullEvent(), head.size() + c.room, "ab\n\n"), head + c.tail)
            << "room " << c.room;
    }
}

TEST(ContinuationLines, CutTextOfARecordThatCutsItsTexts) {
    // One text, cut to the room left after the fixed bytes: its line feeds
    // go whole with their indent, or not at all.
    const std::string head = kStamp + "            ID          =77\n            Location    =";
    const std::string indent(25, ' ');
    struct Case {
        size_t text_room;
        std::string shown;
    } cases[] = {
        {56, "ab\n" + indent + "\n" + indent + "cd"},  // whole
        {55, "ab\n" + indent + "\n" + indent + "c"},
        {54, "ab\n" + indent + "\n" + indent},
        {53, "ab\n" + indent},
        {28, "ab\n" + indent},
        {27, "ab"},
    };
    for (const Case& c : cases) {
        std::string buffer(head.size() + c.text_room + 2, '\x7f');
        size_t length = LayOutUndefinedEvent(&buffer[0], buffer.size(), kStamp, 77, "ab\n\ncd");
        EXPECT_EQ(buffer.substr(0, length), head + c.shown + "\n") << "room " << c.text_room;
    }
}

TEST(ContinuationLines, LineFeedsThatOutgrowTheBufferRefuseTheHead) {
    // 300 line feeds take 300 bytes as given, 8100 continued.
    const std::string description(300, '\n');
    EventBlockFields fields = FullEvent();
    fields.description = description.c_str();
    EXPECT_EQ(Event(fields, 8096, "m"), "<refused>");
}

}  // namespace
}  // namespace torin_log
