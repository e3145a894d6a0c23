// End to end: the built torin-host program runs scripts against the built
// plug-in in a temporary directory; its answers and the files it leaves are
// compared with golden transcripts under tests/end_to_end/golden/host/, with time
// stamps, dates, timings and the directory masked.
//
// TORIN_UPDATE_GOLDEN=1 rewrites the transcripts from the run; read the
// changes by eye against the record layouts before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/program_run.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;

const std::string kHostProgram = TORIN_HOST_PROGRAM_PATH;
const std::string kPlugin = TORIN_LOG_PLUGIN_PATH;
const std::string kGoldenDirectory = TORIN_SOURCE_DIR "/tests/end_to_end/golden/host/";

using HostRun = torin_test::ProgramRun;

// Files larger than this appear in a transcript as their size, their record
// count and their first records only.
constexpr size_t kLargestShownFile = 64 * 1024;
constexpr size_t kRecordsShownOfLargeFiles = 6;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        hex += (i % 16 == 0 ? (i == 0 ? "" : "\n") : " ");
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex + (bytes.empty() ? "" : "\n");
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether `text` holds, at `at`, the characters of `shape`, in which each 'd'
// stands for a decimal digit.
bool HasShape(const std::string& text, size_t at, const char* shape) {
    for (size_t i = 0; shape[i] != '\0'; ++i, ++at) {
        if (at >= text.size()) return false;
        bool digit = text[at] >= '0' && text[at] <= '9';
        if (shape[i] == 'd' ? !digit : text[at] != shape[i]) return false;
    }
    return true;
}

constexpr char kTimeStampShape[] = "[dddd-dd-dd dd:dd:dd]\n";

// Where each record of a log file begins: at its time-stamp line.
std::vector<size_t> RecordStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        if (HasShape(text, at, kTimeStampShape)) starts.push_back(at);
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return starts;
}

// Dates and times become YYYY-MM-DD and hh:mm:ss.
std::string MaskDates(const std::string& text) {
    std::string masked;
    for (size_t at = 0; at < text.size();) {
        if (HasShape(text, at, "dddd-dd-dd dd:dd:dd")) {
            masked += "YYYY-MM-DD hh:mm:ss";
            at += 19;
        } else if (HasShape(text, at, "dddd-dd-dd")) {
            masked += "YYYY-MM-DD";
            at += 10;
        } else {
            masked += text[at++];
        }
    }
    return masked;
}

// The timing at the end of a load's line, and the size of an error log in a
// file listing (the error log holds the directory's name).
std::string MaskLine(const std::string& line) {
    const std::string speed_end = " records/s";
    size_t seconds = line.rfind(", ", line.rfind(" s, "));
    if (line.rfind("load: ", 0) == 0 && seconds != std::string::npos &&
        line.size() > speed_end.size() &&
        line.compare(line.size() - speed_end.size(), speed_end.size(), speed_end) == 0) {
        return line.substr(0, seconds) + ", <seconds> s, <rate> records/s";
    }
    size_t digits = line.find_first_not_of(' ');
    size_t name = line.find("  ", digits);
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".biz") == 0 &&
        digits != std::string::npos && name != std::string::npos &&
        line.find_first_not_of("0123456789", digits) == name) {
        return line.substr(0, digits) + "<size>" + line.substr(name);
    }
    return line;
}

int CountRecords(const std::string& text) {
    return static_cast<int>(RecordStarts(text).size());
}

class HostProgramTest : public ::testing::Test {
  protected:
    HostProgramTest() {
        fs::create_directory(scratch_.path() + "/work");
        work_ = fs::canonical(scratch_.path() + "/work").string();
    }

    // Copies golden inputs into the working directory.
    void CopyInputs(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            fs::copy_file(kGoldenDirectory + name, work_ + "/" + name,
                          fs::copy_options::overwrite_existing);
        }
    }

    // Runs torin-host with `arguments` in the working directory, `input` on
    // its standard input, TORIN_HOME unset and TZ=UTC unless `environment`
    // says otherwise (a value of nullopt unsets the variable).
    HostRun Run(const std::vector<std::string>& arguments, const std::string& input = "",
                std::map<std::string, std::optional<std::string>> environment = {}) {
        environment.emplace("TORIN_HOME", std::nullopt);
        environment.emplace("TZ", "UTC0");
        torin_test::ProgramCall call;
        call.arguments = {kHostProgram};
        call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
        call.directory = work_;
        call.input = input;
        call.environment = std::move(environment);
        call.spool_directory = scratch_.path();
        return torin_test::RunProgram(call);
    }

    // What may differ between two runs of the same script: the directory,
    // the plug-in's path, dates and times, the speed of a load and the size
    // of error logs (they hold the directory).
    std::string Mask(std::string text) const {
        text = ReplaceAll(text, work_, "<dir>");
        text = ReplaceAll(text, "<dir>" + std::string(torin_log::platform::kLogDirectory),
                          "<dir>/log/");
        text = ReplaceAll(text, kPlugin, "<plugin>");
        text = MaskDates(text);
        std::istringstream lines(text);
        std::string masked;
        for (std::string line; std::getline(lines, line);) masked += MaskLine(line) + "\n";
        if (!text.empty() && text.back() != '\n') masked.pop_back();
        return masked;
    }

    // The log directory as text: every file by name, with its contents
    // (packet files in hex), or its size and record count when it is large.
    std::string LogFiles() const {
        std::string transcript;
        for (const std::string& name : torin_test::ListDirectory(work_ + "/log")) {
            std::string bytes = torin_test::ReadFile(work_ + "/log/" + name);
            transcript += "--- log/" + Mask(name) + "\n";
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0) {
                transcript += Hex(bytes);
            } else if (bytes.size() > kLargestShownFile) {
                std::vector<size_t> starts = RecordStarts(bytes);
                transcript += "(" + std::to_string(bytes.size()) + " bytes, " +
                              std::to_string(starts.size()) + " records; the first " +
                              std::to_string(kRecordsShownOfLargeFiles) + ":)\n";
                size_t end = starts.size() > kRecordsShownOfLargeFiles
                                 ? starts[kRecordsShownOfLargeFiles]
                                 : bytes.size();
                transcript += Mask(bytes.substr(0, end));
            } else {
                transcript += Mask(bytes);
            }
        }
        return transcript;
    }

    std::string Transcript(const std::vector<std::string>& arguments, const HostRun& run) const {
        std::string command = "$ torin-host";
        for (const std::string& argument : arguments) command += " " + Mask(argument);
        return command + "\nexit status " + std::to_string(run.status) + "\n--- standard output\n" +
               Mask(run.out) + "--- standard error\n" + Mask(run.err);
    }

    void ExpectGolden(const std::string& name, const std::string& actual) const {
        std::string path = kGoldenDirectory + name;
        if (std::getenv("TORIN_UPDATE_GOLDEN") != nullptr) {
            torin_test::WriteFile(path, actual);
            return;
        }
        ASSERT_TRUE(torin_test::FileExists(path)) << path;
        EXPECT_EQ(torin_test::ReadFile(path), actual)
            << "the run differs from " << path
            << " (after checking the run by eye, TORIN_UPDATE_GOLDEN=1 rewrites it)";
    }

    std::vector<std::string> LogNames() const { return torin_test::ListDirectory(work_ + "/log"); }

    torin_test::ScratchDirectory scratch_;
    std::string work_;
};

std::vector<std::string> ScriptArguments(const std::string& config, const std::string& script) {
    return {"--plugin", kPlugin, "--no-start", "--config", config, script};
}

TEST_F(HostProgramTest, DateModeWritesEveryKindAndAnswersEveryCommand) {
    CopyInputs({"catalogue.xml", "date-mode.xml", "date-mode.script"});
    torin_test::WriteFile(work_ + "/request.bin", std::string("\x00\xff\x10", 3));
    auto arguments = ScriptArguments("date-mode.xml", "date-mode.script");
    HostRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;

    // The count walks over the two business error records between the system
    // error records and finds both of them.
    EXPECT_NE(
        run.out.find("request GetLogCount (3): result 0\ncount(I,255) | datetime(S,255)\n2 | "),
        std::string::npos);
    EXPECT_NE(run.out.find("| 101 | 00ff10\n"), std::string::npos) << "the second record's packet";
    ExpectGolden("date-mode.transcript", Transcript(arguments, run) + LogFiles());
}

TEST_F(HostProgramTest, PieceModeCopiesRollsOverAndResumesAfterARestart) {
    CopyInputs({"catalogue.xml", "piece-mode.xml", "piece-mode.script", "piece-restart.script"});
    auto first = ScriptArguments("piece-mode.xml", "piece-mode.script");
    HostRun run = Run(first);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LogNames(),
              (std::vector<std::string>{"Piece-Svr-2-9_0.err", "Piece-Svr-2-9_0.log",
                                        "Piece-Svr-2-9_0.warning", "Piece-Svr-2-9_1.log"}));
    std::string piece0 = torin_test::ReadFile(work_ + "/log/Piece-Svr-2-9_0.log");
    std::string piece1 = torin_test::ReadFile(work_ + "/log/Piece-Svr-2-9_1.log");
    EXPECT_GE(piece0.size(), 1048576u) << "a piece is full at max_file_size";
    EXPECT_EQ(CountRecords(piece0) + CountRecords(piece1), 5 + 4000);
    std::string transcript = Transcript(first, run) + LogFiles();

    auto second = ScriptArguments("piece-mode.xml", "piece-restart.script");
    run = Run(second);
    ASSERT_EQ(run.status, 0) << run.err;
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
    HostRun run = Run({"--plugin", kPlugin, "--config", "date-mode.xml", "-"},
                      "eventf Boot 1001 2 'from stdin'\nbogus\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("torin-host: stdin:2: unknown command \"bogus\""), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("start notification: 1\n"), std::string::npos) << run.out;
    ASSERT_EQ(LogNames().size(), 1u);
    EXPECT_NE(torin_test::ReadFile(work_ + "/log/" + LogNames()[0])
                  .find("Message     = 2 components, state from stdin\n"),
              std::string::npos);
}

TEST_F(HostProgramTest, ConcurrentLoadLeavesWholeRecords) {
    CopyInputs({"catalogue.xml", "date-mode.xml"});
    HostRun run = Run({"--plugin", kPlugin, "--config", "date-mode.xml", "-"},
                      "load 8 500 event Load 1002 x\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Mask(run.out).find("load: 8 threads x 500 event records: 4000 written, 0 failed, "
                                 "<seconds> s, <rate> records/s\n"),
              std::string::npos)
        << run.out;
    ASSERT_EQ(LogNames().size(), 1u);
    std::string log = Mask(torin_test::ReadFile(work_ + "/log/" + LogNames()[0]));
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
    EXPECT_TRUE(log == expected) << "records are missing, torn or interleaved";
}

TEST_F(HostProgramTest, UnusableSetupsGiveOneLineAndStatusTwo) {
    CopyInputs({"catalogue.xml", "date-mode.xml", "date-mode.script"});
    torin_test::WriteFile(work_ + "/broken.xml", "<host><plugin></host>");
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
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << "expected: " << c.says << "\ngot: " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "") << c.says;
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
        EXPECT_NE(run.out.find("\n  " + name + " "), std::string::npos) << name;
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

    const std::string announced =
        "working directory: " + work_ + torin_log::platform::kPathSeparator + "torin-host-";
    size_t at = run.out.find(announced);
    ASSERT_NE(at, std::string::npos) << run.out;
    at += std::string("working directory: ").size();
    std::string log = run.out.substr(at, run.out.find('\n', at) - at) + "/log/";
    for (const char* kind : {".log", ".biz", ".bin", ".bizx", ".err", ".warning"}) {
        EXPECT_TRUE(torin_test::FileExists(log + "Settle-Gateway-1-7_0" + kind)) << kind;
    }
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
    EXPECT_EQ(run.out.find(": 0 (nothing written)"), std::string::npos);
}

}  // namespace
