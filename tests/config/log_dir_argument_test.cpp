// The "log_dir" argument: the naming, the start-up scan, the deletion of old
// pieces and the management queries all use the configured directory, and
// the working directory's log/ is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/host_start.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/service_instance.h"
#include "support/service_reset.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_test::FileExists;
using torin_test::ListDirectory;
using torin_test::RowList;
using torin_test::Rows;
using torin_test::Service;

struct DirectoryCase {
    const char* name;
    std::string value;      // the argument, "<scratch>" standing for the working directory
    std::string directory;  // where the files go, below the working directory
};

void PrintTo(const DirectoryCase& c, std::ostream* out) {
    *out << c.name;
}

class LogDirArgument : public torin_test::ServiceTest,
                       public ::testing::WithParamInterface<DirectoryCase> {
  protected:
    std::string Value() const {
        std::string value = GetParam().value;
        const std::string mark = "<scratch>";
        if (value.compare(0, mark.size(), mark) == 0)
            value = torin_test::WorkingDirectory() + value.substr(mark.size());
        return value;
    }
    // The path the service opens `name` under, as it composes it.
    std::string OpenPath(const std::string& name) const {
        const char separator = torin_log::platform::kPathSeparator;
        std::string path = Value();
        if (!torin_log::platform::IsAbsolutePath(path.c_str()))
            path = torin_test::WorkingDirectory() + separator + path;
        if (path.back() != '/' && path.back() != separator) path += separator;
        return path + name;
    }
    std::string Directory() const { return scratch_.path() + "/" + GetParam().directory; }
    // Piece mode, five pieces of 10 megabytes per kind, files in log_dir.
    torin_log::CLog* Start() {
        torin_test::HostStart start;
        start.plugin_arguments =
            "log_dir=\"" + Value() + "\" total_file_size=\"50\" max_file_size=\"10\"";
        std::string error;
        torin_log::CLog* log = torin_test::StartServiceAsHost(start, &error);
        EXPECT_NE(log, nullptr) << error;
        return log;
    }
    static torin_test::Answer Count() {
        return torin_test::Manage(
            {{"function_id", 3}, {"fun", 0}, {"business_error", 0}, {"system_error", 0}});
    }
    static torin_test::Answer Fetch(int index) {
        return torin_test::Manage({{"function_id", 5},
                                   {"fun", 0},
                                   {"business_error", 0},
                                   {"system_error", 0},
                                   {"index", index}});
    }
};

TEST_P(LogDirArgument, ScanNamingRetentionAndQueriesUseTheDirectory) {
    // Old files of this application in both places: only the configured
    // directory's are the service's.
    const std::vector<std::string> old = {"2017-01-11-App-Svr-1-7.log", "App-Svr-1-7_4.log"};
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    torin_test::MakeDirectory(scratch_.path() + "/logs");  // the parent of a nested one
    torin_test::MakeDirectory(Directory());
    for (const std::string& name : old) {
        torin_test::WriteFile(scratch_.path() + "/log/" + name, "x");
        torin_test::WriteFile(Directory() + "/" + name, "x");
    }

    torin_log::CLog* log = Start();
    ASSERT_NE(log, nullptr);
    // The scan deleted the dated file and resumed at piece 4 there.
    EXPECT_EQ(ListDirectory(Directory()), std::vector<std::string>{"App-Svr-1-7_4.log"});
    EXPECT_EQ(torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(log))[0],
              4u);

    EXPECT_EQ(log->WriteSysErrorData("HELLO", 5, 100, "Writer::Flush", 12, "disk full", 28,
                                     "No space left on device"),
              1);
    EXPECT_TRUE(FileExists(Directory() + "/App-Svr-1-7_0.biz"));
    EXPECT_TRUE(FileExists(Directory() + "/App-Svr-1-7_0.bin"));

    // A rollover deletes the piece that leaves the window in the directory.
    torin_log::LogServiceTestPeer::settings(log).max_file_size.store(4);
    torin_log::LogServiceTestPeer::settings(log).piece_count.store(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(torin_log::LogServiceTestPeer::files(log).PrepareFile(torin_log::kKindLog));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log).FileOfKind(torin_log::kKindLog)->GetPath(),
              OpenPath("App-Svr-1-7_4.log"));
    torin_log::LogServiceTestPeer::files(log)
        .FileOfKind(torin_log::kKindLog)
        ->Write("0123456789", 10);
    EXPECT_TRUE(torin_log::LogServiceTestPeer::files(log).PrepareFile(torin_log::kKindLog));
    EXPECT_FALSE(FileExists(Directory() + "/App-Svr-1-7_3.log"));
    EXPECT_TRUE(FileExists(Directory() + "/App-Svr-1-7_5.log"));

    // A restarted service finds the error record and its packet there.
    torin_log::ResetLogServiceForTests();
    ASSERT_NE(Start(), nullptr);
    // (In piece mode the answer's date is the name's first ten characters.)
    EXPECT_EQ(RowList(Count().response), (Rows{{"I:1", "S:App-Svr-1-"}}));
    Rows rows = RowList(Fetch(0).response);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "R:HELLO");

    // The working directory's log/ kept its files and got no new ones.
    EXPECT_EQ(ListDirectory(scratch_.path() + "/log"), old);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, LogDirArgument,
    ::testing::Values(DirectoryCase{"Relative", "logs/app", "logs/app"},
                      DirectoryCase{"RelativeClosed", "logs/app/", "logs/app"},
                      DirectoryCase{"Absolute", "<scratch>/absolute", "absolute"}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

class LogDirDefault : public torin_test::ServiceTest {};

TEST_F(LogDirDefault, AnEmptyValueSendsTheFilesToLogOfTheWorkingDirectory) {
    torin_test::HostStart start;
    start.plugin_arguments = "log_dir=\"\"";
    torin_log::CLog* log = torin_test::StartServiceAsHost(start);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(torin_log::LogServiceTestPeer::files(log).PrepareFile(torin_log::kKindLog));
    EXPECT_EQ(ListDirectory(scratch_.path() + "/log"),
              std::vector<std::string>{"2017-01-12-App-Svr-1-7.log"});
}

// Writers that open a new piece at every record while the directory is
// switched back and forth, and queries beside them: each record lands whole
// in one of the two directories (run under the sanitizers as well).
TEST_F(LogDirDefault, SwitchingTheDirectoryWhileWritersRollOver) {
    constexpr int kWriters = 4;
    constexpr int kRecords = 200;
    torin_test::HostStart start;
    start.plugin_arguments = "log_dir=\"one\" total_file_size=\"50\"";
    torin_log::CLog* log = torin_test::StartServiceAsHost(start);
    ASSERT_NE(log, nullptr);
    torin_log::LogServiceTestPeer::settings(log).max_file_size.store(
        64);  // every record fills its piece
    torin_log::LogServiceTestPeer::settings(log).piece_count.store(1000000);
    // The first switch goes to "two".
    ConfigNode* sections[] = {torin_test::ParseSection("<plugin><args log_dir=\"two\"/></plugin>"),
                              torin_test::ParseSection("<plugin><args log_dir=\"one\"/></plugin>")};
    ASSERT_NE(sections[0], nullptr);
    ASSERT_NE(sections[1], nullptr);

    std::atomic<int> writers_done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kRecords; ++i) {
                const char packet[] = "PACKET";
                if (log->WriteSysErrorData(packet, 6, 100 + w, "Stress::Write", i, "err", 1,
                                           "sys") != 1) {
                    failed.fetch_add(1);
                }
            }
            writers_done.fetch_add(1);
        });
    }
    std::thread querier([&] {
        while (writers_done.load() < kWriters) {
            torin_test::Manage({{"function_id", 5}, {"fun", 0}, {"index", 0}});
        }
    });
    // Switched for as long as the writers write.
    for (int i = 0; writers_done.load() < kWriters; ++i) {
        EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", sections[i % 2]), 1);
        std::this_thread::yield();
    }
    for (std::thread& writer : writers) writer.join();
    querier.join();

    EXPECT_EQ(failed.load(), 0);
    size_t records = 0;
    for (const char* directory : {"/one", "/two"}) {
        const std::string path = scratch_.path() + directory;
        EXPECT_FALSE(ListDirectory(path).empty()) << directory;
        for (const std::string& name : ListDirectory(path)) {
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".biz") != 0) continue;
            const std::string text = torin_test::ReadFile(path + "/" + name);
            for (size_t at = text.find("Packet Length"); at != std::string::npos;
                 at = text.find("Packet Length", at + 1)) {
                ++records;
            }
        }
    }
    EXPECT_EQ(records, static_cast<size_t>(kWriters * kRecords));
    EXPECT_FALSE(FileExists(scratch_.path() + "/log"));
}

}  // namespace
