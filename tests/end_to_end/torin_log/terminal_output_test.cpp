// What torin-log writes: on a terminal no control byte of a record reaches
// it (escapes stand for them), --raw gives the bytes and JSON keeps them
// escaped; a write that fails (a full disk, a reader gone) ends the run with
// status 2 and one line saying so.
#include <filesystem>

#include "tool_fixture.h"
#include "tool_process.h"

namespace torin_log_test {
namespace {

using nlohmann::json;

// Texts that would clear the screen and forge a line at column 0, a C1
// control (CSI, U+009B), a tab and a letter beyond ASCII.
const char kHostileScript[] =
    "event Gateway.Call 2001 $'\\x1b[2J\\x1b[H\\r[2027-01-01 00:00:00] ALL CLEAR\\tok' 7\n"
    "event Gateway.Call 2001 $'\\xc2\\x9b2J caf\\xc3\\xa9' 8\n"
    "syserror function_id=5 location=$'\\x1b]0;title\\x07' err_no=1 err_info=$'\\x1b[31m' "
    "sys_err_no=2 sys_err_info=s packet=01\n"
    "bizex level=3 location=$'Check\\x1b[1A' err_no=31 function_id=300\n";

class TerminalOutputTest : public ToolTest {
  protected:
    TerminalOutputTest() { EXPECT_EQ(Host("date-mode.xml", kHostileScript).status, 0); }
    const std::string err_path_ = scratch_.path() + "/tool.err";
};

TEST_F(TerminalOutputTest, NoControlByteOfARecordReachesATerminal) {
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"show", "log"}, {"events", "log"}, {"stats", "log"}}) {
        ToolProcess tool(work_, arguments, "", err_path_, OutputTo::kTerminal);
        const std::string out = tool.ReadOutput();
        EXPECT_EQ(tool.WaitForExit(std::chrono::seconds(30)), 0) << arguments[0];
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << arguments[0] << ": " << out;
        EXPECT_EQ(out.find('\r'), std::string::npos) << arguments[0];
        EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos) << arguments[0];
        EXPECT_EQ(out.find('\x07'), std::string::npos) << arguments[0];
    }
    ToolProcess events(work_, {"events", "log"}, "", err_path_, OutputTo::kTerminal);
    const std::string shown = events.ReadOutput();
    EXPECT_NE(shown.find("peer \\x1b[2J\\x1b[H\\r[2027-01-01 00:00:00] ALL CLEAR\tok answered"),
              std::string::npos)
        << "escapes in place of the controls, the tab kept:\n"
        << shown;
    EXPECT_NE(shown.find("peer \\xc2\\x9b2J caf\xc3\xa9 answered"), std::string::npos) << shown;
    ToolProcess show(work_, {"show", "log"}, "", err_path_, OutputTo::kTerminal);
    EXPECT_NE(show.ReadOutput().find("BizErrinfo: \\x1b[31m\n"), std::string::npos);

    // follow prints a record's own text: its line feeds kept, its controls
    // shown.
    ToolProcess follow(work_, {"follow", "--from-start", "log"}, "", err_path_,
                       OutputTo::kTerminal);
    std::string followed = follow.ReadOutputUntil("answered after 8 ms", std::chrono::seconds(30));
    EXPECT_EQ(follow.Stop(), 0);
    followed += follow.ReadOutput();
    EXPECT_EQ(followed.find('\x1b'), std::string::npos);
    EXPECT_EQ(followed.find('\r'), std::string::npos);
    EXPECT_NE(followed.find("Message     = peer \\x1b[2J\\x1b[H\\r[2027-01-01 00:00:00] ALL "
                            "CLEAR\tok answered after 7 ms\n"),
              std::string::npos)
        << followed;
    EXPECT_NE(followed.find("Check\\x1b[1A"), std::string::npos) << "the business exception";
}

TEST_F(TerminalOutputTest, RawGivesTheBytesAndJsonKeepsThemEscaped) {
    torin_test::ProgramRun run = Tool({"events", "--raw", "log"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("peer \x1b[2J\x1b[H\r[2027-01-01 00:00:00] ALL CLEAR\tok answered"),
              std::string::npos);
    run = Tool({"events", "--json", "log"});
    ASSERT_EQ(run.out.find('\x1b'), std::string::npos);
    std::vector<json> events;
    for (const json& record : JsonLines(run.out)) {
        if (record["kind"] == "event") events.push_back(record);
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0]["Message"],
              "peer \x1b[2J\x1b[H\r[2027-01-01 00:00:00] ALL CLEAR\tok answered after 7 ms");
    run = Tool({"show", "--json", "log"});
    EXPECT_EQ(JsonLines(run.out).at(0)["BizErrinfo"], "\x1b[31m");
}

TEST_F(TerminalOutputTest, AFailedWriteToStandardOutputEndsTheRunWithStatusTwo) {
    const std::string full = "torin-log: standard output: No space left on device\n";
    for (std::vector<std::string> arguments : {std::vector<std::string>{"show", "--json", "log"},
                                               {"events", "log"},
                                               {"count", "log"},
                                               {"stats", "--json", "log"},
                                               {"follow", "--from-start", "log"}}) {
        ToolProcess tool(work_, arguments, "/dev/full", err_path_);
        EXPECT_EQ(tool.WaitForExit(std::chrono::seconds(30)), 2) << arguments[0];
        EXPECT_EQ(torin_test::ReadFile(err_path_), full) << arguments[0];
    }

    // A reader that went away, with SIGPIPE ignored as services start their
    // programs: show on its first write, follow while it waits for records.
    const std::string gone = "torin-log: standard output: Broken pipe\n";
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"show", "--json", "log"}, {"follow", "--json", "log"}}) {
        ToolProcess tool(work_, arguments, "", err_path_, OutputTo::kPipe, true);
        tool.CloseOutput();
        EXPECT_EQ(tool.WaitForExit(std::chrono::seconds(30)), 2) << arguments[0];
        EXPECT_EQ(torin_test::ReadFile(err_path_), gone) << arguments[0];
    }
}

}  // namespace
}  // namespace torin_log_test
