// The first log file cannot be created: the process ends with a message and
// a failure status. Later failures only skip the record. (Tests run as root
// in CI, which ignores permissions: a regular file named "log" stands in the
// way of the directory instead.)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/event_log_capture.h"
#include "support/log_files_fixture.h"
#include "support/log_service_peer.h"

namespace {

using torin_test::LogFilesTest;

std::string ExpectedMessage(const std::string& name) {
    std::string cwd = torin_test::WorkingDirectory();
    return "ERROR:CREAT LOG FILE[" + cwd + torin_log::platform::kLogDirectory + name +
           "] FAILED!!PATH[" + cwd +
           "] MAY NOT HAVE PERMISSION TO WRITE!!PLEASE USE COMMAND \"chown\" FIRST!!\n";
}

TEST_F(LogFilesTest, FirstFileThatCannotBeCreatedEndsTheProcess) {
    torin_test::WriteFile(scratch_.path() + "/log", "not a directory");
    auto child = torin_test::RunInChild([this] {
        torin_test::EventLogCapture capture;
        torin_log::LogServiceTestPeer::files(log_).PrepareFile(torin_log::kKindBiz);
        std::_Exit(99);  // not reached when the check ends the process
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, EXIT_FAILURE);
    EXPECT_EQ(child.output, ExpectedMessage("2017-01-12-App-Svr-1-7.biz"));
}

TEST_F(LogFilesTest, FirstFileEndsTheProcessInPieceModeToo) {
    UsePieceMode(3, 1048576);
    torin_test::WriteFile(scratch_.path() + "/log", "");
    auto child = torin_test::RunInChild([this] {
        torin_test::EventLogCapture capture;
        torin_log::LogServiceTestPeer::files(log_).PrepareFile(torin_log::kKindLog);
        std::_Exit(99);
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, EXIT_FAILURE);
    EXPECT_EQ(child.output, ExpectedMessage("App-Svr-1-7_0.log"));
}

TEST_F(LogFilesTest, SameFailureAfterAFileWasOpenedOnlySkips) {
    torin_test::EventLogCapture capture;
    ASSERT_TRUE(Record(torin_log::kKindLog, "opened\n"));
    // The directory goes away from under the open file, and a file takes
    // its name.
    std::string directory = scratch_.path() + "/log";
    ASSERT_EQ(::rename(directory.c_str(), (directory + ".old").c_str()), 0);
    torin_test::WriteFile(directory, "");

    EXPECT_FALSE(torin_log::LogServiceTestPeer::files(log_).PrepareFile(torin_log::kKindBiz));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log_).biz_file.load()->GetPath(), nullptr);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].source, "cvserver");
    EXPECT_NE(capture.entries()[0].message.find("2017-01-12-App-Svr-1-7.biz] failed, return="),
              std::string::npos);
}

}  // namespace
