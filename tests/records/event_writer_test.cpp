// Catalogue event records written through WriteEvent into the main log.
#include <gtest/gtest.h>

#include <string>

#include "records/record_layout.h"
#include "support/log_service_peer.h"
#include "support/record_fields.h"
#include "support/writer_fixture.h"

namespace {

using torin_test::WriterTest;

class EventWriter : public WriterTest {};

// The fields of event 1001 as Define gives them, at `level`, with the
// application name and the location the writer adds.
torin_log::EventBlockFields Event1001(int level, const char* location = "Init") {
    torin_log::EventBlockFields fields = torin_test::FullEvent();
    fields.level = level;
    fields.location = location;
    return fields;
}

std::string Undefined(int no, const char* location, const std::string& stamp) {
    char buffer[8096];
    return std::string(
        buffer, torin_log::LayOutUndefinedEvent(buffer, sizeof(buffer), stamp, no, location));
}

TEST_F(EventWriter, DefinedAndUndefinedEventsFollowEachOther) {
    Define(1001, 1, "volume %s is %d%% full");
    EXPECT_EQ(log_->WriteEvent("Init", 1001, "D:", 98), 1);
    EXPECT_EQ(log_->WriteEvent("Init", 77), 1);
    torin_test::AdvanceClock(61);
    EXPECT_EQ(log_->WriteEvent(nullptr, 78), 1);
    int result = 0;
    EXPECT_EQ(Read(".log"), torin_test::LayOutEvent(Event1001(1), 8096, &result,
                                                    "volume %s is %d%% full", "D:", 98) +
                                Undefined(77, "Init", torin_test::kLayoutStamp) +
                                Undefined(78, nullptr, "[2017-01-12 09:06:08]\n"));
}

// The C library refuses a format whose last "%" stands alone (the Message line
// came out empty); it prints as a literal "%", as through WriteEventText.
TEST_F(EventWriter, SinglePercentAtTheEndPrintsAsItStands) {
    struct Case {
        const char* format;
        const char* message;
    };
    const Case cases[] = {
        {"50%", "50%"},             // plain conversions only
        {"%d of %", "3 of %"},      // after a plain conversion
        {"%5d%", "    3%"},         // after one the C library prints
        {"%%%", "%%"},              // a doubled one, then a single one
        {"100%%", "100%"},          // a doubled one at the end stays one
        {"%x is 0x%", "3 is 0x%"},  // general path, single at the end
    };
    int no = 2001;
    for (const Case& c : cases) Define(no++, 1, c.format);
    no = 2001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const size_t before = Read(".log").size();
        EXPECT_EQ(log_->WriteEvent("Init", no++, 3), 1);
        const std::string record = Read(".log").substr(before);
        const std::string last_line = std::string("            Message     = ") + c.message + "\n";
        ASSERT_GE(record.size(), last_line.size());
        EXPECT_EQ(record.substr(record.size() - last_line.size()), last_line);
    }
}

TEST_F(EventWriter, TenThousandCharacterMessageGives8095Bytes) {
    Define(1001, 1, "%s");
    const std::string message(10000, 'm');
    EXPECT_EQ(log_->WriteEvent("Init", 1001, message.c_str()), 1);
    const std::string record = Read(".log");
    ASSERT_EQ(record.size(), 8095u);
    int result = 0;
    EXPECT_EQ(record, torin_test::LayOutEvent(Event1001(1), 8096, &result, "%s", message.c_str()));
}

TEST_F(EventWriter, MissingDefinitionTextsAndLocation) {
    Define(1001, 4, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(log_->WriteEvent(nullptr, 1001), 1);
    torin_log::EventBlockFields fields = Event1001(4, nullptr);
    fields.description = nullptr;
    fields.module = nullptr;
    fields.effect = nullptr;
    fields.stratage = nullptr;
    int result = 0;
    EXPECT_EQ(Read(".log"), torin_test::LayOutEvent(fields, 8096, &result, nullptr));
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log_).event_counts[0][4].load(), 1);
}

TEST_F(EventWriter, ThresholdChangesTakeEffectOnTheNextRecord) {
    Define(1001, 2, "m");
    torin_log::LogServiceTestPeer::settings(log_).default_level.store(3);
    EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    EXPECT_FALSE(Exists(".log"));
    torin_log::LogServiceTestPeer::settings(log_).default_level.store(2);
    EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    EXPECT_NE(Read(".log").find("            Level       = Warning\n"), std::string::npos);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log_).event_counts[0][2].load(), 1);
}

// The head of an event comes from its definition's cache, which is keyed on
// the application name's version: each record shows the name current when it
// was written, also when an earlier name comes back.
TEST_F(EventWriter, ApplicationNameChangesTakeEffectOnTheNextRecord) {
    Define(1001, 1, "m");
    torin_log::AtomicText& app_name = torin_log::LogServiceTestPeer::settings(log_).app_name;
    const std::string first = app_name.GetOrEmpty();
    for (const std::string& name : {first, std::string("Other-Svr-2-8"), first, first}) {
        ASSERT_TRUE(app_name.Set(name.c_str()));
        EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    }
    const std::string log = Read(".log");
    std::string locations;
    for (size_t at = log.find("Location    = "); at != std::string::npos;
         at = log.find("Location    = ", at + 1)) {
        locations += log.substr(at, log.find('\n', at) - at + 1);
    }
    EXPECT_EQ(locations, "Location    = {" + first + "}::Init\n" +
                             "Location    = {Other-Svr-2-8}::Init\n" + "Location    = {" + first +
                             "}::Init\n" + "Location    = {" + first + "}::Init\n");
}

}  // namespace
