// "GetFuncList", "SetLevel" and "GetLogInfo" through the management object.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/service_instance.h"
#include "support/test_environment.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::Answer;
using torin_test::FieldList;
using torin_test::Fields;
using torin_test::Manage;
using torin_test::RowList;
using torin_test::Rows;
using torin_test::Service;

// Each test sends a request as a list of fields through Manage and compares the result code, the
// field descriptions and the rows of the answer. In a row "I:" marks a number and "S:" a text. A
// test that does not call StartService sees the service as constructed, with no sections
// configured; StartService configures the plugin section first and this pub section second, after
// which the main log must be there. The peer classes give the tests the settings, file names and
// manager that the commands work on.
constexpr char kPub[] =
    "<pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" SvrID=\"7\"/></pub>";

class ControlCommands : public torin_test::ServiceTest {
  protected:
    // Starts the service with events 10 to 14 of levels 0 to 4.
    void StartService(const std::string& plugin_args = "") {
        // Event 10 + n has level n, so a test picks a level by the event number, and the format
        // text is the word to look for in the log afterwards.
        torin_test::WriteFile("log.xml",
                              "<?xml version=\"1.0\"?>\n<events>\n"
                              "<event no=\"10\" level=\"0\" format=\"debug\"/>\n"
                              "<event no=\"11\" level=\"1\" format=\"event\"/>\n"
                              "<event no=\"12\" level=\"2\" format=\"warning\"/>\n"
                              "<event no=\"13\" level=\"3\" format=\"error\"/>\n"
                              "<event no=\"14\" level=\"4\" format=\"crushed\"/>\n"
                              "</events>\n");
        // Start-up is expected to print nothing, so its output is captured and compared with the
        // empty string.
        std::string output = torin_test::CaptureOutput([&] {
            EXPECT_EQ(torin_test::ConfigureSection("plugin",
                                                   "<plugin><args " + plugin_args + "/></plugin>"),
                      1);
            EXPECT_EQ(torin_test::ConfigureSection("pub", kPub), 1);
        });
        EXPECT_EQ(output, "");
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE(torin_log::LogServiceTestPeer::files(Service()).log_file.load(), nullptr);
    }

    // As a member of the fixture it is in force before SetUp and until after TearDown.
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

// Rows are compared by position, so the order counts: five settings first, then at index 5 the
// five counters before start, and at index 10 the five before stop, each group from debug to
// crushed.
const Fields kLogInfoFields = {
    "filename/S/255/4",
    "level/I/255/4",
    "bizlevel/I/255/4",
    "isPiece/S/255/4",
    "maix_file_size/I/255/4",
    "count_before_start_debug/I/255/4",
    "count_before_start_event/I/255/4",
    "count_before_start_warning/I/255/4",
    "count_before_start_error/I/255/4",
    "count_before_start_crushed/I/255/4",
    "count_before_stop_debug/I/255/4",
    "count_before_stop_event/I/255/4",
    "count_before_stop_warning/I/255/4",
    "count_before_stop_error/I/255/4",
    "count_before_stop_crushed/I/255/4",
};

Answer LogInfo() {
    return Manage({{"function_id", 2}});
}

TEST_F(ControlCommands, GetFuncListListsTheSixCommandsBeforeAndAfterStartUp) {
    const Rows expected = {{"I:0", "S:GetFuncList"}, {"I:1", "S:SetLevel"},
                           {"I:2", "S:GetLogInfo"},  {"I:3", "S:GetLogCount"},
                           {"I:4", "S:GetBizLogs"},  {"I:5", "S:GetLogByIndex"}};
    // The second turn starts the service, so both answers come from the same object and must be
    // equal.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "after start-up" : "before start-up");
        if (started) StartService();
        Answer answer = Manage({{"function_id", 0}});
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(FieldList(answer.response),
                  (Fields{"function_id/S/255/4", "function_name/S/255/4"}));
        EXPECT_EQ(RowList(answer.response), expected);
    }
}

TEST_F(ControlCommands, SetLevelTakesZeroToFourAndRefusesTheRest) {
    const Fields refused_fields = {"error_no/S/255/4", "error_info/S/255/4"};
    const Rows refused = {{"I:1", "S:no such log level!"}};
    struct Case {
        const char* name;
        MemoryManagementRequest request;
        int result;
        Fields fields;
        Rows rows;
        int32_t level_after;  // from 2
    } cases[] = {
        {"4", {{"function_id", 1}, {"level", 4}}, 0, {"result/S/255/4"}, {{"S:OK"}}, 4},
        {"0", {{"function_id", 1}, {"level", 0}}, 0, {"result/S/255/4"}, {{"S:OK"}}, 0},
        {"5", {{"function_id", 1}, {"level", 5}}, -1, refused_fields, refused, 2},
        {"6", {{"function_id", 1}, {"level", 6}}, -1, refused_fields, refused, 2},
        {"-1", {{"function_id", 1}, {"level", -1}}, -1, refused_fields, refused, 2},
        // The request carries no "level", whatever GetInt says for it (0).
        {"missing", {{"function_id", 1}}, -1, refused_fields, refused, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from level 2, a value no request asks for. A refused request therefore
        // shows as 2 still standing, and an accepted one as a change.
        torin_log::LogServiceTestPeer::settings(Service()).default_level.store(2);
        Answer answer = Manage(c.request);
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(FieldList(answer.response), c.fields);
        EXPECT_EQ(RowList(answer.response), c.rows);
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(Service()).default_level.load(),
                  c.level_after);
        // SetLevel moves the default level only; the level for business logs keeps its initial 1.
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(Service()).bizlog_level.load(), 1);
    }
}

TEST_F(ControlCommands, SetLevelWithoutRequestOrResponseChangesNothing) {
    torin_log::CLogManager* manager = torin_log::LogServiceTestPeer::manager(Service());
    // The level is a valid one, so the null argument alone is what stops the change. The handler
    // is called directly because Manage supplies both a request and a response.
    MemoryManagementRequest request{{"level", 3}};
    torin_packets::RecordingManagementResponse response;
    EXPECT_EQ(torin_log::SetLevel(manager, nullptr, &response), -1);
    EXPECT_TRUE(response.empty());
    EXPECT_EQ(torin_log::SetLevel(manager, &request, nullptr), -1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(Service()).default_level.load(), 1);
}

TEST_F(ControlCommands, AfterSetLevelFourOnlyCrushedEventsAreWritten) {
    StartService();
    ASSERT_EQ(Manage({{"function_id", 1}, {"level", 4}}).result, 0);
    // An event below the level is dropped, yet WriteEvent still returns 1: being filtered out does
    // not count as a failure.
    for (int no = 10; no <= 14; ++no) EXPECT_EQ(Service()->WriteEvent("here", no), 1) << no;
    Rows rows = RowList(LogInfo().response);
    ASSERT_EQ(rows.size(), 1u);
    // Skips the five settings and compares the ten counters. Only the fifth, crushed before start,
    // is 1; dropped events are not counted, and without a start notification nothing goes to the
    // second group.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 5, rows[0].end()),
              (std::vector<std::string>{"I:0", "I:0", "I:0", "I:0", "I:1", "I:0", "I:0", "I:0",
                                        "I:0", "I:0"}));
    std::string log =
        torin_test::ReadFile(scratch_.LogPath(torin_log::LogFileSetTestPeer::file_names(
            torin_log::LogServiceTestPeer::files(Service()))[torin_log::kKindLog]));
    EXPECT_NE(log.find("crushed"), std::string::npos);
    // "event" is searched for with its line feed, so that it matches only at the end of a line and
    // not where the word occurs elsewhere in a record.
    for (const char* dropped : {"debug", "event\n", "warning", "error"}) {
        EXPECT_EQ(log.find(dropped), std::string::npos) << dropped;
    }
}

TEST_F(ControlCommands, GetLogInfoRightAfterConstruction) {
    Answer answer = LogInfo();
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(FieldList(answer.response), kLogInfoFields);
    // Before configuration there is no file name, both levels are 1 and the size limit is -1, with
    // isPiece "false". The resize fills the remaining ten columns with zero counters.
    Rows expected = {{"S:", "I:1", "I:1", "S:false", "I:-1"}};
    expected[0].resize(15, "I:0");
    EXPECT_EQ(RowList(answer.response), expected);
}

TEST_F(ControlCommands, GetLogInfoReportsSettingsNameAndBothCounterRows) {
    // The limit is given in units of 1024 * 1024 bytes: 100 is reported as 104857600. With a limit
    // set, isPiece reads "true".
    StartService("max_file_size=\"100\" bizlog_level=\"3\"");
    EXPECT_EQ(Service()->WriteEvent("here", 11), 1);  // before the start notification
    // The start notification switches the counters to the second group. Event 11, written before
    // it, is the 1 under count_before_start_event; the two events 13 and the one event 14 after it
    // give 2 and 1 in the before-stop group.
    torin_log::LogServiceTestPeer::manager(Service())->OnEvent(1, 0, 0);
    EXPECT_EQ(Service()->WriteEvent("here", 13), 1);
    EXPECT_EQ(Service()->WriteEvent("here", 13), 1);
    EXPECT_EQ(Service()->WriteEvent("here", 14), 1);

    Answer answer = LogInfo();
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(FieldList(answer.response), kLogInfoFields);
    const char* name = torin_log::LogFileSetTestPeer::file_names(
        torin_log::LogServiceTestPeer::files(Service()))[torin_log::kKindLog];
    EXPECT_NE(std::string(name), "");
    EXPECT_EQ(RowList(answer.response),
              (Rows{{"S:" + std::string(name), "I:1", "I:3", "S:true", "I:104857600", "I:0", "I:1",
                     "I:0", "I:0", "I:0", "I:0", "I:0", "I:0", "I:2", "I:1"}}));
}

TEST_F(ControlCommands, GetLogInfoWithoutItsServiceAnswersTheInternalError) {
    torin_log::CLog* log = Service();
    // A manager with a null service but the real files, settings and counters of the running one,
    // so that only the missing service can cause the error.
    torin_log::CLogManager orphan(nullptr, torin_log::LogServiceTestPeer::files(log),
                                  torin_log::LogServiceTestPeer::settings(log),
                                  torin_log::LogServiceTestPeer::settings(log),
                                  torin_log::LogServiceTestPeer::counters(log));
    torin_packets::RecordingManagementResponse response;
    // The call itself still returns 0; the failure is told by the error fields and the row alone.
    EXPECT_EQ(torin_log::GetLogInfo(&orphan, nullptr, &response), 0);
    EXPECT_EQ(FieldList(response), (Fields{"error_no/S/255/4", "error_info/S/255/4"}));
    EXPECT_EQ(RowList(response),
              (Rows{{"I:2", "S:internal error:cannot get log service from log manager!"}}));
}

// The main log's name is recomposed at every new day while GetLogInfo copies
// it: the copy is taken under the same lock, so it is always a whole name.
TEST_F(ControlCommands, GetLogInfoNeverSeesAHalfWrittenName) {
    StartService();
    ASSERT_EQ(Service()->WriteEvent("here", 11), 1);
    std::atomic<bool> done{false};
    // Each turn moves the clock on by 86400 seconds, one day, and writes an event, so the name
    // changes 150 times while the loop below reads it.
    std::thread writer([&] {
        for (int day = 0; day < 150; ++day) {
            torin_test::AdvanceClock(86400);
            Service()->WriteEvent("here", 11);
        }
        done.store(true);
    });
    int checked = 0;
    // The second condition guarantees one check even if the writer has finished before the first
    // look.
    while (!done.load() || checked == 0) {
        Rows rows = RowList(LogInfo().response);
        ASSERT_EQ(rows.size(), 1u);
        // The date has a fixed width and the rest of the name does not change, so all 150 names
        // have the same length and any other length means a mixture of two.
        const std::string& shown = rows[0][0];
        // "S:" and a name like 2017-01-12-App-Svr-1-7.log
        ASSERT_EQ(shown.size(), std::string("S:2017-01-12-App-Svr-1-7.log").size()) << shown;
        ASSERT_EQ(shown.substr(shown.size() - 4), ".log") << shown;
        ++checked;
    }
    // The thread uses `done` by reference, so it has to end before this function does.
    writer.join();
}

}  // namespace
