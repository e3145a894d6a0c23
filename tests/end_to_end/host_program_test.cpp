// End to end: the built torin-host program runs scripts against the built
// plug-in in a temporary directory; its answers and the files it leaves are
// compared with golden transcripts under tests/end_to_end/golden/host/.
//
// TORIN_UPDATE_GOLDEN=1 rewrites the transcripts from the run; read the
// changes by eye against the record layouts before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/host_program_fixture.h"

namespace {

using torin_test::CountRecords;
using torin_test::HostProgramTest;
using torin_test::HostRun;
using torin_test::kPlugin;
using torin_test::ScriptArguments;

// One run of the script is checked twice: a few answers by name, so that a failure says what went
// wrong, and then everything against the golden transcript.
TEST_F(HostProgramTest, DateModeWritesEveryKindAndAnswersEveryCommand) {
    CopyInputs({"catalogue.xml", "date-mode.xml", "date-mode.script"});
    // The length is given because the first byte is zero: built from the pointer alone, the string
    // would end there and the file would be empty.
    torin_test::WriteFile(work_ + "/request.bin", std::string("\x00\xff\x10", 3));
    auto arguments = ScriptArguments("date-mode.xml", "date-mode.script");
    HostRun run = Run(arguments);
    // A failed run ends the test here, before its output is compared with the transcript.
    ASSERT_EQ(run.status, 0) << run.err;

    // The count walks over the two business error records between the system
    // error records and finds both of them.
    EXPECT_NE(
        run.out.find("request GetLogCount (3): result 0\ncount(I,255) | datetime(S,255)\n2 | "),
        std::string::npos);
    // 00ff10 is the hexadecimal form of the three bytes 00, ff and 10, the same as those written
    // to request.bin, so the zero byte did not cut the packet short.
    EXPECT_NE(run.out.find("| 101 | 00ff10\n"), std::string::npos) << "the second record's packet";
    // The answers and the log files form one text, so a change in either shows up in the same
    // comparison.
    ExpectGolden("date-mode.transcript", Transcript(arguments, run) + LogFiles());
}

// Two runs share one directory. The first fills a piece and begins the next, and the second must
// go on in the files that the first left.
TEST_F(HostProgramTest, PieceModeCopiesRollsOverAndResumesAfterARestart) {
    CopyInputs({"catalogue.xml", "piece-mode.xml", "piece-mode.script", "piece-restart.script"});
    auto first = ScriptArguments("piece-mode.xml", "piece-mode.script");
    HostRun run = Run(first);
    ASSERT_EQ(run.status, 0) << run.err;
    // The list is exact: only the .log file has a piece 1, while .err and .warning stay at piece
    // 0.
    EXPECT_EQ(LogNames(),
              (std::vector<std::string>{"Piece-Svr-2-9_0.err", "Piece-Svr-2-9_0.log",
                                        "Piece-Svr-2-9_0.warning", "Piece-Svr-2-9_1.log"}));
    // Both pieces are read before the second run, since that run appends to the newest one and the
    // old count is needed for comparison.
    std::string piece0 = torin_test::ReadFile(work_ + "/log/Piece-Svr-2-9_0.log");
    std::string piece1 = torin_test::ReadFile(work_ + "/log/Piece-Svr-2-9_1.log");
    // 1048576 is 1024 * 1024, so the first piece must hold at least 1 MB before the next one
    // begins.
    EXPECT_GE(piece0.size(), 1048576u) << "a piece is full at max_file_size";
    // The sum over both pieces does not depend on where the rollover fell, but a record lost or
    // written twice at that point changes it.
    EXPECT_EQ(CountRecords(piece0) + CountRecords(piece1), 5 + 4000);
    // LogFiles() reads the files as they are now, so this must come before the second run. The
    // transcript later shows both states.
    std::string transcript = Transcript(first, run) + LogFiles();

    auto second = ScriptArguments("piece-mode.xml", "piece-restart.script");
    run = Run(second);
    ASSERT_EQ(run.status, 0) << run.err;
    // piece1 still holds the text from before the restart. One record more in the same file means
    // that it was neither emptied nor passed over for a new piece.
    EXPECT_EQ(CountRecords(torin_test::ReadFile(work_ + "/log/Piece-Svr-2-9_1.log")),
              CountRecords(piece1) + 1)
        << "the restarted service continues the newest piece";
    ExpectGolden("piece-mode.transcript", transcript + Transcript(second, run) + LogFiles());
}

TEST_F(HostProgramTest, BadScriptLinesAreReportedWithTheirNumbersAndTheRestRuns) {
    CopyInputs({"catalogue.xml", "date-mode.xml", "script-errors.script"});
    auto arguments = ScriptArguments("date-mode.xml", "script-errors.script");
    HostRun run = Run(arguments);
    EXPECT_EQ(run.status, 1);
    for (int line : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        EXPECT_NE(run.err.find("torin-host: script-errors.script:" + std::to_string(line) + ": "),
                  std::string::npos)
            << "line " << line << " in:\n"
            << run.err;
    }
    EXPECT_EQ(run.err.find("script-errors.script:1:"), std::string::npos);
    EXPECT_EQ(run.err.find("script-errors.script:13:"), std::string::npos);
    ExpectGolden("script-errors.transcript", Transcript(arguments, run) + LogFiles());
}

TEST_F(HostProgramTest, ReadsTheScriptFromStandardInput) {
    CopyInputs({"catalogue.xml", "date-mode.xml"});
    // The "-" in place of a script name selects standard input, which the messages then call
    // "stdin". The second line is wrong on purpose, to show that lines are counted there too.
    HostRun run = Run({"--plugin", kPlugin, "--config", "date-mode.xml", "-"},
                      "eventf Boot 1001 2 'from stdin'\nbogus\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("torin-host: stdin:2: unknown command \"bogus\""), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("start notification: 1\n"), std::string::npos) << run.out;
    ASSERT_EQ(LogNames().size(), 1u);
    // The values 2 and 'from stdin' fill the two places of the message. The quotes make the two
    // words one value.
    EXPECT_NE(torin_test::ReadFile(work_ + "/log/" + LogNames()[0])
                  .find("Message     = 2 components, state from stdin\n"),
              std::string::npos);
}

// Eight threads write 500 equal records each, and the log must then be exactly 4000 copies of one
// record.
TEST_F(HostProgramTest, ConcurrentLoadLeavesWholeRecords) {
    CopyInputs({"catalogue.xml", "date-mode.xml"});
    HostRun run = Run({"--plugin", kPlugin, "--config", "date-mode.xml", "-"},
                      "load 8 500 event Load 1002 x\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Mask puts <seconds> and <rate> in place of the measured figures, which differ from run to
    // run.
    EXPECT_NE(Mask(run.out).find("load: 8 threads x 500 event records: 4000 written, 0 failed, "
                                 "<seconds> s, <rate> records/s\n"),
              std::string::npos)
        << run.out;
    ASSERT_EQ(LogNames().size(), 1u);
    std::string log = Mask(torin_test::ReadFile(work_ + "/log/" + LogNames()[0]));
    // With the time masked, every record has the same text, so the order in which the threads
    // wrote does not matter and any torn or mixed record breaks the equality.
    const std::string record =
        "[YYYY-MM-DD hh:mm:ss]\n"
        "            ID          = 1002\n"
        "            Description = load record\n"
        "            Level       = Event\n"
        "            Module      = load\n"
        "            Location    = {App-Svr-1-7}::Load\n"
        "            Effect      = none\n"
        "            Strategy    = none\n"
        "            Message     = record x of the load\n";
    std::string expected;
    for (int i = 0; i < 4000; ++i) expected += record;
    // A plain comparison inside EXPECT_TRUE keeps a failure to one short message, where EXPECT_EQ
    // would print both texts of 4000 records.
    EXPECT_TRUE(log == expected) << "records are missing, torn or interleaved";
}

TEST_F(HostProgramTest, UnusableSetupsGiveOneLineAndStatusTwo) {
    CopyInputs({"catalogue.xml", "date-mode.xml", "date-mode.script"});
    // The plugin element is still open when </host> comes, so the document is not well formed.
    torin_test::WriteFile(work_ + "/broken.xml", "<host><plugin></host>");
    // A system library can be loaded but does not have the plug-in's entry point, so this case
    // gets past loading and fails at the lookup of the export.
    const std::string no_export = TORIN_OS_LIBRARY_PATH;
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--plugin", work_ + "/missing.so", "--config", "date-mode.xml", "date-mode.script"},
         "torin-host: cannot load the plug-in " + work_ + "/missing.so: "},
        {{"--plugin", no_export, "--config", "date-mode.xml", "date-mode.script"},
         "torin-host: the plug-in " + no_export + " has no export GetLogServiceInfo"},
        {{"--plugin", kPlugin, "--config", "missing.xml", "date-mode.script"},
         "torin-host: cannot read the configuration missing.xml"},
        {{"--plugin", kPlugin, "--config", "broken.xml", "date-mode.script"},
         "torin-host: the configuration broken.xml is not a well-formed XML document"},
        {{"--plugin", kPlugin, "--config", "date-mode.xml", "missing.script"},
         "torin-host: cannot read the script missing.script"},
        {{"date-mode.script"}, "torin-host: a script needs --config FILE"},
        {{"--frobnicate"}, "torin-host: unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        HostRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        // Only the start is compared, because some messages go on with a reason given by the
        // system. The newline count below makes sure that this is the only line.
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << "expected: " << c.says << "\ngot: " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
        // No log directory may appear, as each of these setups must fail before anything is
        // logged.
        EXPECT_FALSE(torin_test::FileExists(work_ + "/log")) << c.says;
    }
}

TEST_F(HostProgramTest, HelpDocumentsEveryCommandWithAnExample) {
    HostRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* command : {"eventf", "event", "syserror", "syserror-data", "bizerror", "bizex",
                                "request", "load", "start", "cd", "files", "show", "echo"}) {
        std::string name = command;
        // The newline and two spaces tie the name to the start of an entry, and the space after it
        // keeps "eventf" from passing for "event".
        EXPECT_NE(run.out.find("\n  " + name + " "), std::string::npos) << name;
        // An example may have arguments or be the bare command, so the name may be followed by a
        // space or by the end of the line.
        EXPECT_TRUE(run.out.find("\n      e.g. " + name + " ") != std::string::npos ||
                    run.out.find("\n      e.g. " + name + "\n") != std::string::npos)
            << name;
    }
    for (const char* option : {"--plugin LIB", "--config FILE", "--no-start", "--help"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(HostProgramTest, DefaultRunShowsEveryKindAndAllSixCommands) {
    // The built-in example uses only its own files, whatever TORIN_HOME says.
    // The temporary directory: TMPDIR on POSIX, TMP or TEMP on Windows.
    HostRun run =
        Run({"--plugin", kPlugin}, "",
            {{"TMPDIR", work_}, {"TMP", work_}, {"TEMP", work_}, {"TORIN_HOME", "/nowhere"}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The directory name goes on after "torin-host-" with a part that the test does not know, so
    // only the beginning is searched for.
    const std::string announced =
        "working directory: " + work_ + torin_log::platform::kPathSeparator + "torin-host-";
    size_t at = run.out.find(announced);
    ASSERT_NE(at, std::string::npos) << run.out;
    // Skipping the label leaves `at` on the first character of the path, which the next line takes
    // up to the end of the line.
    at += std::string("working directory: ").size();
    std::string log = run.out.substr(at, run.out.find('\n', at) - at) + "/log/";
    for (const char* kind : {".log", ".biz", ".bin", ".bizx", ".err", ".warning"}) {
        EXPECT_TRUE(torin_test::FileExists(log + "Settle-Gateway-1-7_0" + kind)) << kind;
    }
    // The numbers follow the order of the list, from GetFuncList as 0 to GetLogByIndex as 5, so
    // the order of the names matters.
    int id = 0;
    for (const char* name :
         {"GetFuncList", "SetLevel", "GetLogInfo", "GetLogCount", "GetBizLogs", "GetLogByIndex"}) {
        EXPECT_NE(run.out.find("request " + std::string(name) + " (" + std::to_string(id++) +
                               "): result "),
                  std::string::npos)
            << name;
    }
    for (const char* shown :
         {"ID          = 1001", "ID          =7777", "Error no.       = 7",
          "Company errid    = C042", "level           = Error", "2 | Settle-Gat",
          "3 | 由于此结果集可能很大，经讨论决定封闭此功能", "10000 written, 0 failed"}) {
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown;
    }
    // An answer of this form would mean that one of the calls of the example wrote no record.
    EXPECT_EQ(run.out.find(": 0 (nothing written)"), std::string::npos);
}

}  // namespace
