// Catalogue event records written through WriteEvent into the main log.
#include <gtest/gtest.h>

#include <string>

#include "records/record_layout.h"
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
    EXPECT_EQ(log_->counters.event_counts[0][4].load(), 1);
}

TEST_F(EventWriter, ThresholdChangesTakeEffectOnTheNextRecord) {
    Define(1001, 2, "m");
    log_->settings.default_level.store(3);
    EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    EXPECT_FALSE(Exists(".log"));
    log_->settings.default_level.store(2);
    EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    EXPECT_NE(Read(".log").find("            Level       = Warning\n"), std::string::npos);
    EXPECT_EQ(log_->counters.event_counts[0][2].load(), 1);
}

}  // namespace
