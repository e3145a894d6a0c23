// The service as a host finds it when it configures nothing but the
// catalogue, and the management object's dispatch, reached through the
// plug-in's internals.
#include <gtest/gtest.h>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "support/log_manager_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/writer_fixture.h"
#include "torin_packets/packets.h"

namespace {

using torin_log::CLog;
using torin_log::CLogManager;
using torin_packets::MemoryManagementRequest;
using torin_packets::RecordingManagementResponse;

// What a host gets when its "plugin" section sets nothing but the
// catalogue: events and business exceptions from level 1, files named by the
// date with no size limit, no copies to ".err" or ".warning", business
// exceptions in their own file, and nothing counted before its records.
class ServiceWithoutSettings : public torin_test::WriterTest {};

// The same information request (function id 2) is made before and after the writes, so the first
// answer shows the defaults and the second shows what the writes changed.
TEST_F(ServiceWithoutSettings, WritesFromLevelOneByDateWithoutCopies) {
    // Manage is not told which service to ask, so this first makes sure that the fixture's log_ is
    // the process's instance.
    EXPECT_EQ(torin_log::GetLogServiceInstance(), log_);
    const torin_test::Answer fresh =
        torin_test::Manage(MemoryManagementRequest{{"function_id", 2}});
    ASSERT_EQ(fresh.result, 0);
    EXPECT_EQ(fresh.response.Find(0, "level")->number, 1);
    EXPECT_EQ(fresh.response.Find(0, "bizlevel")->number, 1);
    EXPECT_EQ(fresh.response.Find(0, "isPiece")->text, "false");
    // With no size set the limit reads as -1, not 0. The key must keep this spelling, because the
    // field is looked up by it.
    EXPECT_EQ(fresh.response.Find(0, "maix_file_size")->number, -1);
    for (const char* count : {"count_before_start_debug", "count_before_start_event",
                              "count_before_start_error", "count_before_stop_event"}) {
        EXPECT_EQ(fresh.response.Find(0, count)->number, 0) << count;
    }

    // The second argument is the level. With the threshold at 1, level 0 falls below it, level 1
    // sits exactly on it and level 3 lies above.
    Define(1000, 0, "debug");
    Define(1001, 1, "event");
    Define(1003, 3, "error");
    EXPECT_EQ(log_->WriteEvent("Init", 1000), 1);
    // An event below the level still returns 1, so the result can't tell a dropped event from a
    // written one. The absent file can, and this must be checked before the next write creates it.
    EXPECT_FALSE(Exists(".log"));
    EXPECT_EQ(log_->WriteEvent("Init", 1001), 1);
    EXPECT_EQ(log_->WriteEvent("Init", 1003), 1);
    // Business exceptions have their own threshold, also 1: the one of level 0 returns 1 but
    // creates no file, the one of level 1 does.
    EXPECT_EQ(log_->WriteBizException(0, "Pay", 1, "e", 2, "s", 3), 1);
    EXPECT_FALSE(Exists(".bizx"));
    EXPECT_EQ(log_->WriteBizException(1, "Pay", 1, "e", 2, "s", 3), 1);

    const std::string main_log = Read(".log");
    EXPECT_NE(main_log.find("Message     = event\n"), std::string::npos);
    EXPECT_NE(main_log.find("Message     = error\n"), std::string::npos);
    // This label begins a line of a business exception, so its absence here and its presence in
    // ".bizx" show that the two kinds stay apart.
    EXPECT_EQ(main_log.find("Error no        ="), std::string::npos);
    EXPECT_NE(Read(".bizx").find("Error no        = 1\n"), std::string::npos);
    EXPECT_FALSE(Exists(".err"));
    EXPECT_FALSE(Exists(".warning"));
    const torin_test::Answer after =
        torin_test::Manage(MemoryManagementRequest{{"function_id", 2}});
    EXPECT_EQ(after.response.Find(0, "filename")->text, FileName(".log"));
    // The dropped debug event is not counted. Events 1001 and 1003 each raise just their own
    // level's count, and the business exceptions add to none of the three.
    EXPECT_EQ(after.response.Find(0, "count_before_start_debug")->number, 0);
    EXPECT_EQ(after.response.Find(0, "count_before_start_event")->number, 1);
    EXPECT_EQ(after.response.Find(0, "count_before_start_error")->number, 1);
}

TEST(CommandTable, HoldsTheSixCommandsInIdOrder) {
    CLogManager* manager =
        torin_log::LogServiceTestPeer::manager(torin_log::GetLogServiceInstance());
    std::vector<std::pair<uint32_t, std::string>> table;
    // The names are copied into strings so that the comparison below is by content, and the vector
    // keeps the table's own order, so a wrong order fails too.
    for (const auto& [id, entry] : torin_log::LogManagerTestPeer::commands(manager))
        table.emplace_back(id, entry.name.get());
    std::vector<std::pair<uint32_t, std::string>> expected = {
        {0, "GetFuncList"}, {1, "SetLevel"},   {2, "GetLogInfo"},
        {3, "GetLogCount"}, {4, "GetBizLogs"}, {5, "GetLogByIndex"}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(manager->FindHandler(0), &torin_log::GetFuncList);
    EXPECT_EQ(manager->FindHandler(5), &torin_log::GetLogByIndex);
    // 6 is the first id past the table.
    EXPECT_EQ(manager->FindHandler(6), nullptr);
}

TEST(CommandTable, UnknownFunctionIdsGiveMinusOneAndLeaveTheResponse) {
    CLogManager* manager =
        torin_log::LogServiceTestPeer::manager(torin_log::GetLogServiceInstance());
    // As an unsigned 32-bit key, -1 becomes 4294967295; negative ids must miss the table just as 6
    // and 1000 do.
    for (int id : {6, -1, 1000, INT32_MIN}) {
        MemoryManagementRequest request{{"function_id", id}};
        RecordingManagementResponse response;
        EXPECT_EQ(manager->HandleRequest(&request, &response), -1) << id;
        EXPECT_TRUE(response.empty()) << id;
    }
}

// The phase must be 0 on entry: the test doesn't reset it, and leaves it at 1.
TEST(StartNotification, OnlyCodeOneMovesTheRunPhaseAndItStays) {
    CLog* log = torin_log::GetLogServiceInstance();
    CLogManager* manager = torin_log::LogServiceTestPeer::manager(log);
    EXPECT_EQ(manager->OnEvent(2, 0, 0), 1);
    // The ones in the other two arguments must not be taken for the code. Ignored codes return 1
    // as well, so only the phase shows the difference.
    EXPECT_EQ(manager->OnEvent(0, 1, 1), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log).run_phase.load(), 0);
    EXPECT_EQ(manager->OnEvent(1, 0, 0), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log).run_phase.load(), 1);
    // A repeated start must not move the phase on to 2, nor may code 2 take it back to 0.
    EXPECT_EQ(manager->OnEvent(1, 0, 0), 1);
    EXPECT_EQ(manager->OnEvent(2, 0, 0), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::counters(log).run_phase.load(), 1);
}

}  // namespace
