// The service object's construction defaults and the management object's
// dispatch, reached through the plug-in's internals.
#include <gtest/gtest.h>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "support/log_file_set_peer.h"
#include "torin_packets/packets.h"

namespace {

using torin_log::CLog;
using torin_log::CLogManager;
using torin_packets::MemoryManagementRequest;
using torin_packets::RecordingManagementResponse;

TEST(ServiceObject, ConstructionDefaults) {
    CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(torin_log::GetLogServiceInstance(), log);
    EXPECT_EQ(log->settings.default_level.load(), 1);
    EXPECT_EQ(log->settings.bizlog_level.load(), 1);
    EXPECT_EQ(log->settings.max_file_size.load(), 0xFFFFFFFFu);
    EXPECT_EQ(log->settings.total_file_size.load(), 0u);
    EXPECT_EQ(log->settings.piece_count.load(), 0u);
    for (uint32_t sequence : torin_log::LogFileSetTestPeer::sequence(log->files))
        EXPECT_EQ(sequence, 0x200000u);
    EXPECT_STREQ(log->settings.app_name.Get(), "");
    EXPECT_EQ(log->settings.catalogue_path.Get(), nullptr);
    EXPECT_EQ(log->counters.run_phase.load(), 0);
    for (auto& row : log->counters.event_counts)
        for (auto& count : row) EXPECT_EQ(count.load(), 0);
    EXPECT_TRUE(log->files.first_open_pending.load());
    EXPECT_FALSE(log->settings.add_biz_ex_to_log.load());
    EXPECT_FALSE(log->settings.seperate_err_info.load());
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        EXPECT_EQ(log->files.FileOfKind(kind), nullptr);
    }
    EXPECT_TRUE(log->catalogue.definitions().empty());
    EXPECT_EQ(log->filter_arguments.first(), nullptr);
    ASSERT_NE(log->manager, nullptr);
    ASSERT_NE(log->ioc, nullptr);
    ASSERT_NE(log->filter_set, nullptr);

    CLogManager* manager = log->manager;
    EXPECT_EQ(manager->owner, log);
    EXPECT_STREQ(manager->files.file_prefix.Get(), "");
    EXPECT_FALSE(manager->files.is_piece.load());
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        EXPECT_STREQ(torin_log::LogFileSetTestPeer::file_names(manager->files)[kind], "");
        EXPECT_EQ(torin_log::LogFileSetTestPeer::last_day(manager->files)[kind], -1);
    }
}

TEST(CommandTable, HoldsTheSixCommandsInIdOrder) {
    CLogManager* manager = torin_log::GetLogServiceInstance()->manager;
    std::vector<std::pair<uint32_t, std::string>> table;
    for (const auto& [id, entry] : manager->commands) table.emplace_back(id, entry.name.get());
    std::vector<std::pair<uint32_t, std::string>> expected = {
        {0, "GetFuncList"}, {1, "SetLevel"},   {2, "GetLogInfo"},
        {3, "GetLogCount"}, {4, "GetBizLogs"}, {5, "GetLogByIndex"}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(manager->FindHandler(0), &torin_log::GetFuncList);
    EXPECT_EQ(manager->FindHandler(5), &torin_log::GetLogByIndex);
    EXPECT_EQ(manager->FindHandler(6), nullptr);
}

TEST(CommandTable, UnknownFunctionIdsGiveMinusOneAndLeaveTheResponse) {
    CLogManager* manager = torin_log::GetLogServiceInstance()->manager;
    for (int id : {6, -1, 1000, INT32_MIN}) {
        MemoryManagementRequest request{{"function_id", id}};
        RecordingManagementResponse response;
        EXPECT_EQ(manager->HandleRequest(&request, &response), -1) << id;
        EXPECT_TRUE(response.empty()) << id;
    }
}

TEST(StartNotification, OnlyCodeOneMovesTheRunPhaseAndItStays) {
    CLog* log = torin_log::GetLogServiceInstance();
    CLogManager* manager = log->manager;
    EXPECT_EQ(manager->OnEvent(2, 0, 0), 1);
    EXPECT_EQ(manager->OnEvent(0, 1, 1), 1);
    EXPECT_EQ(log->counters.run_phase.load(), 0);
    EXPECT_EQ(manager->OnEvent(1, 0, 0), 1);
    EXPECT_EQ(log->counters.run_phase.load(), 1);
    EXPECT_EQ(manager->OnEvent(1, 0, 0), 1);
    EXPECT_EQ(manager->OnEvent(2, 0, 0), 1);
    EXPECT_EQ(log->counters.run_phase.load(), 1);
}

}  // namespace
