// torin-log as command-line tools go: repeated options, --version, "did you
// mean", one error line each beginning "torin-log:", files where directories
// go, times that do not exist refused.
#include <filesystem>

#include "tool_fixture.h"
#include "tool_process.h"

namespace torin_log_test {
namespace {

// Runs the command-line tool on logs that the host program has just written and checks the exit
// status, part of the output and the whole of standard error. The first test writes one set of
// logs and puts a table of command lines to it, then checks the host's own `--version`. The second
// keeps a `follow` process running while the host goes on logging to two files, and checks that
// only the named one is reported. In both, the host must have run first, because the tool reads
// the files it leaves under `log`.
TEST_F(ToolTest, TheCommandLineFollowsTheConventionsOfGrepAndGit) {
    // Fatal, because the table depends on these records: event 2001 is the one found under the
    // repeated `--level`, and the single syserror is what makes `stats` on the .biz file print
    // "records: 1".
    ASSERT_EQ(Host("piece-mode.xml",
                   "eventf Boot 1001 3 ready\n"
                   "event Gateway.Call 2001 bank-b 7\n"
                   "eventf Settle.Order 3001 A-1 42\n"
                   "syserror function_id=1 location=X err_no=1 err_info=e sys_err_no=0 "
                   "sys_err_info=s packet=01\n")
                  .status,
              0);
    // Stands for a directory that exists but holds no logs: `count` still prints 0 for it, yet
    // both commands end with status 2.
    std::filesystem::create_directory(work_ + "/empty");
    struct Case {
        std::vector<std::string> arguments;
        // 2 marks a refused command line or unusable input. The one case with 1 is a valid query
        // that finds nothing: 2024-02-29 is a real leap day and is accepted, whereas 2027-02-30 is
        // refused.
        int status;
        std::string out;  // a part of the output ("" : any)
        // Compared exactly, so an empty text demands silence.
        std::string err;  // the whole of standard error
    } cases[] = {
        {{"events", "--level", "Error", "--level", "Warning", "log"}, 0, "ID:          2001\n", ""},
        {{"--version"}, 0, "torin-log ", ""},
        {{"shwo", "log"}, 2, "", "torin-log: no command \"shwo\"; did you mean show?\n"},
        {{"stat", "log"}, 2, "", "torin-log: no command \"stat\"; did you mean stats?\n"},
        {{"tail", "log"},
         2,
         "",
         "torin-log: no command \"tail\" (commands: count, show, events, follow, stats)\n"},
        {{}, 2, "", "torin-log: A subcommand is required (see torin-log --help)\n"},
        {{"count", "--bogus", "log"},
         2,
         "",
         "torin-log: The following argument was not expected: --bogus (see torin-log --help)\n"},
        {{"stats", "log/Piece-Svr-2-9_0.biz"}, 0, "records: 1\n", ""},
        {{"count", "empty"}, 2, "0\n", "torin-log: empty: holds no .biz files\n"},
        {{"stats", "empty"}, 2, "", "torin-log: empty: holds no log files\n"},
        {{"events", "--since", "2027-02-30"},
         2,
         "",
         "torin-log: --since: \"2027-02-30\" is no time (YYYY-MM-DD[ hh:mm[:ss]])\n"},
        {{"events", "--until", "2027-01-01 24:00:00"},
         2,
         "",
         "torin-log: --until: \"2027-01-01 24:00:00\" is no time (YYYY-MM-DD[ hh:mm[:ss]])\n"},
        {{"events", "--since", "2027-01-01 10:00:60"},
         2,
         "",
         "torin-log: --since: \"2027-01-01 10:00:60\" is no time (YYYY-MM-DD[ hh:mm[:ss]])\n"},
        {{"events", "--since", "2027-01-01 10:00x"},
         2,
         "",
         "torin-log: --since: \"2027-01-01 10:00x\" is no time (YYYY-MM-DD[ hh:mm[:ss]])\n"},
        {{"events", "--until", "2024-02-29 23:59:59", "log"}, 1, "", ""},
        {{"stats", "--piece-count", "50", "--max-file-size", "1", "log"}, 0, "window 50 x", ""},
    };
    for (const Case& c : cases) {
        torin_test::ProgramRun run = Tool(c.arguments);
        // The case without arguments has no first element to name it by.
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << what << ": " << run.out;
        EXPECT_EQ(run.err, c.err) << what;
    }
    torin_test::ProgramRun run = Tool({"stats", "--max-file-size", "1", "log"});
    // The limit is given on this command line, so the advice to give it must not appear.
    EXPECT_EQ(run.out.find("give --max-file-size"), std::string::npos) << run.out;

    torin_test::ProgramCall call;
    call.arguments = {kHostProgram, "--version"};
    call.directory = work_;
    call.spool_directory = scratch_.path();
    torin_test::ProgramRun host = torin_test::RunProgram(call);
    EXPECT_EQ(host.status, 0);
    // rfind with position 0 looks at the start of the text only, so this tests a prefix and leaves
    // the version itself open.
    EXPECT_EQ(host.out.rfind("torin-host ", 0), 0u) << host.out;
}

TEST_F(ToolTest, FollowTakesOneFileAndLeavesTheOthersAlone) {
    // Creates the log file, so that it is there when the follower is started on it.
    ASSERT_EQ(Host("piece-mode.xml", "event Load 1002 before\n").status, 0);
    const std::string out_path = scratch_.path() + "/follow.out";
    ToolProcess follower(work_, {"follow", "--json", "log/Piece-Svr-2-9_0.log"}, out_path,
                         scratch_.path() + "/follow.err");
    ASSERT_TRUE(WaitFor(
        [&] {
            // Logs again at each attempt, because a record written before the follower has begun
            // to watch could be missed. The syserror goes to the .biz file each time, giving the
            // follower something it must not report.
            Host("piece-mode.xml",
                 "event Load 1002 probe\nsyserror function_id=1 location=X err_no=1 err_info=e "
                 "sys_err_no=0 sys_err_info=s packet=01\n");
            return torin_test::ReadFile(out_path).find("probe") != std::string::npos;
        },
        std::chrono::seconds(30)));
    // Stopped before the output is read for good, so that no line is still being written.
    EXPECT_EQ(follower.Stop(), 0);
    // The wait above has seen "probe" in this file, so there is at least one record to check. A
    // record taken from the .biz file would show another path here.
    for (const nlohmann::json& record : JsonLines(torin_test::ReadFile(out_path))) {
        EXPECT_EQ(record["file"], "log/Piece-Svr-2-9_0.log") << "the path as given";
    }
}

}  // namespace
}  // namespace torin_log_test
