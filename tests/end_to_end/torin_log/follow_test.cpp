// torin-log follow while the service writes: every record written after it
// started comes out once and whole, across a rollover to a new piece, and
// nothing written before it started.
#include <map>
#include <set>

#include "tool_fixture.h"
#include "tool_process.h"

namespace torin_log_test {
namespace {

using nlohmann::json;

TEST_F(ToolTest, FollowPrintsEachRecordWrittenWhileItRunsOnceAcrossARollover) {
    // Written before follow starts: never printed.
    ASSERT_EQ(Host("piece-mode.xml", "event Load 1002 before\n").status, 0);
    const std::string out_path = scratch_.path() + "/follow.out";
    ToolProcess follower(work_, {"follow", "--json", "log"}, out_path,
                         scratch_.path() + "/follow.err");

    // Follow is looking once a record written now comes out.
    int probes = 0;
    // Without --from-start a record written too early is skipped, so probes are repeated until one
    // appears. Without this wait the first numbered events could be written before follow looks,
    // and would be missing.
    ASSERT_TRUE(WaitFor(
        [&] {
            Host("piece-mode.xml", "event Load 1002 probe-" + std::to_string(++probes) + "\n");
            return torin_test::ReadFile(out_path).find("probe-") != std::string::npos;
        },
        std::chrono::seconds(30)));

    // About 1.2 MB of events in 1 MB pieces: piece 0 fills and piece 1 begins
    // while follow runs. Each event is numbered.
    constexpr int kRecords = 4000;
    std::string script;
    for (int i = 0; i < kRecords; ++i) script += "event Load 1002 n" + std::to_string(i) + "\n";
    // The system error goes to the .biz file while the events go to the .log pieces, so it may
    // come out before or after the last event.
    script +=
        "syserror function_id=7 location=Pay err_no=5 err_info=e sys_err_no=6 sys_err_info=s "
        "packet=abcd\n";
    ASSERT_EQ(Host("piece-mode.xml", script).status, 0);
    // Proves that the rollover took place; without it the test could pass on a single piece.
    ASSERT_TRUE(torin_test::FileExists(LogDirectory() + "/Piece-Svr-2-9_1.log"));

    std::vector<json> records;
    auto all_arrived = [&] {
        records = JsonLines(torin_test::ReadFile(out_path));
        int numbered = 0, errors = 0;
        for (const json& record : records) {
            numbered += record.value("Message", "").rfind("record n", 0) == 0;
            errors += record["kind"] == "sys_error";
        }
        // Both files must have been read, hence the two conditions. A repeated record could meet
        // the count while another is still absent; the check of each number after the stop catches
        // that.
        return numbered >= kRecords && errors > 0;
    };
    EXPECT_TRUE(WaitFor(all_arrived, std::chrono::seconds(60)));
    EXPECT_EQ(follower.Stop(), 0);

    std::map<std::string, int> seen;
    std::set<std::string> files;
    json error;
    for (const json& record : records) {
        if (record["kind"] == "sys_error") error = record;
        if (record["kind"] != "event") continue;
        std::string message = record["Message"];
        EXPECT_EQ(message.find("before"), std::string::npos) << "written before follow started";
        ++seen[message];
        files.insert(record["file"].get<std::string>());
        // "record" holds the text as it stands in the log, so the parsed Message must be found in
        // it again, with the log's own padding.
        EXPECT_NE(record["record"].get<std::string>().find("Message     = " + message + "\n"),
                  std::string::npos)
            << "the record's own text comes along";
    }
    for (int i = 0; i < kRecords; ++i) {
        // A number that never came out is added here as 0 and fails like a repeated one.
        EXPECT_EQ(seen["record n" + std::to_string(i) + " of the load"], 1) << i;
    }
    // Events must come from both pieces and from no other file, which shows that follow went over
    // to the new piece.
    EXPECT_EQ(files, (std::set<std::string>{"log/Piece-Svr-2-9_0.log", "log/Piece-Svr-2-9_1.log"}));
    EXPECT_EQ(error["file"], "log/Piece-Svr-2-9_0.biz");
    EXPECT_EQ(error["FunctionID"], 7);
    EXPECT_EQ(error["BizErrno"], 5);
    EXPECT_EQ(error["SysErrno"], 6);
    EXPECT_EQ(torin_test::ReadFile(scratch_.path() + "/follow.err"), "");
}

TEST_F(ToolTest, FollowFromTheStartPrintsTheRecordsAlreadyThereByteForByte) {
    // The second event has a line break inside its text, so copying has to keep a record of
    // several lines intact.
    ASSERT_EQ(Host("piece-mode.xml",
                   "event Load 1002 first\n"
                   "event Gateway.Call 2001 $'two\\nlines' 5\n"
                   "eventf Probe 77\n")
                  .status,
              0);
    const std::string main_log = torin_test::ReadFile(LogDirectory() + "/Piece-Svr-2-9_0.log");
    const std::string out_path = scratch_.path() + "/follow.out";
    ToolProcess follower(work_, {"follow", "--from-start", "log"}, out_path,
                         scratch_.path() + "/follow.err");
    // Only the size is awaited. Extra output also ends the wait, and the comparison after the stop
    // then fails on it.
    EXPECT_TRUE(WaitFor([&] { return torin_test::ReadFile(out_path).size() >= main_log.size(); },
                        std::chrono::seconds(30)));
    EXPECT_EQ(follower.Stop(), 0);
    EXPECT_EQ(torin_test::ReadFile(out_path), main_log) << "the records as the files hold them";
}

}  // namespace
}  // namespace torin_log_test
