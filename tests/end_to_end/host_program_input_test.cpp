// End to end: torin-host given inputs that used to crash it or mislead it:
// eventf values that do not fit the event's format, a configuration nested
// deeper than a stack, directories where files belong, a script that begins
// with a byte-order mark, a bad plug-in in the default run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/host_program_fixture.h"

namespace {

using torin_test::HostProgramTest;
using torin_test::HostRun;
using torin_test::kPlugin;
using torin_test::ScriptArguments;

// A configuration of "App-Svr-1-7" whose catalogue is `catalogue`.
std::string Configuration(const std::string& catalogue) {
    // The catalogue name is put into the attribute as it stands, without escaping, so callers pass
    // plain file names. The result must begin with exactly "<host>":
    // ConfigurationNestedDeeperThanAStackIsRead cuts that tag off and puts its own elements in its
    // place.
    return "<host><plugin><args cfgfile=\"" + catalogue +
           "\" default_level=\"0\"/></plugin>"
           "<pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" SvrID=\"7\"/></pub></host>";
}

// Events 3001 and 3002 use conversions that eventf can pass, and 3003 has no format at all. Each
// event from 5001 to 5006 holds one conversion that must be refused, so that a refusal can be
// traced to a single cause. The repeated 3002 shows that the first definition is the one used.
const char kCatalogue[] =
    "<catalogue>\n"
    "  <event no=\"3001\" level=\"3\" format=\"order %s rejected with code 0x%08x\"/>\n"
    "  <event no=\"3002\" level=\"1\" format=\"%-5s|%*d|%.*s|%hhx|%c|%%|%m\"/>\n"
    "  <event no=\"3002\" level=\"1\" format=\"the second definition does not count: %d\"/>\n"
    "  <event no=\"3003\" level=\"1\"/>\n"
    "  <event no=\"5001\" level=\"1\" format=\"%f\"/>\n"
    "  <event no=\"5002\" level=\"1\" format=\"%ld\"/>\n"
    "  <event no=\"5003\" level=\"1\" format=\"%s%n\"/>\n"
    "  <event no=\"5004\" level=\"1\" format=\"%p\"/>\n"
    "  <event no=\"5005\" level=\"1\" format=\"%1$s\"/>\n"
    "  <event no=\"5006\" level=\"1\" format=\"%ls\"/>\n"
    "</catalogue>\n";

// All commands go through one run on standard input. The refusals are then looked up by line
// number in the error output, and the accepted commands by their messages in the log.
TEST_F(HostProgramTest, EventfPassesEachValueAsTheEventsFormatTakesIt) {
    torin_test::WriteFile(work_ + "/catalogue.xml", kCatalogue);
    torin_test::WriteFile(work_ + "/host.xml", Configuration("catalogue.xml"));
    // The host quotes the format in its refusals, so the three refusals of event 3001 share this
    // text.
    const std::string format = "event 3001's format \"order %s rejected with code 0x%08x\"";
    struct Line {
        std::string command;
        std::string refusal;  // empty: written
    } lines[] = {
        {"eventf Settle.Order 3001 1001 42", ""},  // a number for %s is a text
        {"eventf Settle.Order 3001 A-2 0x2b", ""},
        {"eventf Settle.Order 3001 A-3", format + " takes 2 values, got 1"},
        {"eventf Settle.Order 3001 A-4 42 43", format + " takes 2 values, got 3"},
        {"eventf Settle.Order 3001 A-5 x42",
         "value 2 of " + format + " needs a 32-bit integer for \"%08x\", got \"x42\""},
        {"eventf Mixed 3002 left 7 3 3 abcdef 255 65", ""},
        {"eventf Mixed 3002 left 7 3 3 abcdef 255",
         "event 3002's format \"%-5s|%*d|%.*s|%hhx|%c|%%|%m\" takes 7 values, got 6"},
        {"eventf Plain 3003 7 x", ""},  // no format: no value is read
        {"eventf Undefined 77 7 x", ""},
        {"eventf Double 5001 1.5", "the conversion \"%f\" is not one eventf can pass"},
        {"eventf Long 5002 1", "the conversion \"%ld\" takes a wider integer than int"},
        {"eventf Count 5003 x 1", "the conversion \"%n\" is not one eventf can pass"},
        {"eventf Pointer 5004 1", "the conversion \"%p\" is not one eventf can pass"},
        {"eventf Numbered 5005 x", "the conversion \"%1$\" numbers its argument"},
        {"eventf Wide 5006 x", "the conversion \"%ls\" takes a wide text"},
    };
    // One command a line keeps the table and the script in step: lines[i] is script line i + 1,
    // which the loop below relies on.
    std::string script;
    for (const Line& line : lines) script += line.command + "\n";
    HostRun run = Run({"--plugin", kPlugin, "--config", "host.xml", "-"}, script);
    // Status 1 means that some lines were refused while the others still ran.
    EXPECT_EQ(run.status, 1) << run.err;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const std::string at = "torin-host: stdin:" + std::to_string(i + 1) + ": ";
        const size_t reported = run.err.find(at);
        if (lines[i].refusal.empty()) {
            EXPECT_EQ(reported, std::string::npos) << lines[i].command << "\n" << run.err;
            continue;
        }
        // This must stop the test on failure, because substr with npos as its start would throw.
        ASSERT_NE(reported, std::string::npos) << lines[i].command << "\n" << run.err;
        // Only the text up to the end of this line is searched, so a refusal reported for another
        // command cannot satisfy the check.
        const std::string said = run.err.substr(reported, run.err.find('\n', reported) - reported);
        EXPECT_NE(said.find(lines[i].refusal), std::string::npos) << lines[i].command << "\n"
                                                                  << said;
    }
    // LogNames()[0] is read next, so the test must not go on with an empty list.
    ASSERT_EQ(LogNames().size(), 1u);
    const std::string log = torin_test::ReadFile(work_ + "/log/" + LogNames()[0]);
    // 42 is 2a in hexadecimal, padded to eight digits as 0000002a. For event 3002, "left" is
    // padded to five columns, width 7 puts six spaces before 3, precision 3 cuts "abcdef" to
    // "abc", 255 gives ff and 65 gives A. That uses seven values, as %% and %m take none. The
    // expected text ends before the output of %m, which depends on the error number of the moment.
    for (const char* message :
         {"order 1001 rejected with code 0x0000002a\n", "order A-2 rejected with code 0x0000002b\n",
          "left |      3|abc|ff|A|%|"}) {
        EXPECT_NE(log.find(std::string("Message     = ") + message), std::string::npos)
            << message << " in\n"
            << log;
    }
    // Five table entries have an empty refusal, and each leaves one record. A sixth record would
    // mean that a refused command was written after all.
    EXPECT_EQ(torin_test::CountRecords(log), 5);
}

// Without the catalogue the event number alone can still be written, but the values cannot be
// passed, since their types come from the format. The file missing.xml is deliberately not
// created.
TEST_F(HostProgramTest, EventfWithoutItsCatalogueRefusesValues) {
    torin_test::WriteFile(work_ + "/host.xml", Configuration("missing.xml"));
    HostRun run = Run({"--plugin", kPlugin, "--config", "host.xml", "-"},
                      "eventf Boot 1001\neventf Boot 1001 3 ready\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("> eventf Boot 1001\neventf: 1 (ok)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("torin-host: stdin:2: the event catalogue missing.xml could not be "
                           "read, so the types of the values are unknown"),
              std::string::npos)
        << run.err;
}

TEST_F(HostProgramTest, ConfigurationNestedDeeperThanAStackIsRead) {
    CopyInputs({"catalogue.xml"});
    // The opening and closing tags add 7 and 8 bytes a level, so the document has about 1.1 MB of
    // pure nesting. A reader that recursed once for each level would need 75000 stack frames.
    const int depth = 75000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<level>";
    for (int i = 0; i < depth; ++i) deep += "</level>";
    const std::string configuration = Configuration("catalogue.xml");
    // The nested elements come first under the root, so the reader has to get through all of them
    // before it reaches the plugin and pub sections.
    torin_test::WriteFile(work_ + "/deep.xml",
                          "<host>" + deep + configuration.substr(std::string("<host>").size()));
    HostRun run = Run({"--plugin", kPlugin, "--config", "deep.xml", "-"}, "eventf Boot 1001 3 x\n");
#ifdef _WIN32
    // XmlLite refuses documents nested deeper than its element depth limit:
    // the host says so in one line.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "torin-host: the configuration deep.xml is not a well-formed XML document\n");
    // The expectations below are for a reader that accepts the depth.
    return;
#endif
    EXPECT_EQ(run.status, 0) << run.err;
    // The two sections directly follow each other, which shows that the part after the nesting was
    // read and that nothing was configured in between.
    EXPECT_NE(run.out.find("configure \"plugin\": 1\nconfigure \"pub\": 1\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("eventf: 1 (ok)\n"), std::string::npos) << run.out;
}

TEST_F(HostProgramTest, DirectoriesWhereFilesBelongGiveOneLineAndStatusTwo) {
    // All the real inputs are present, so the directory is the only thing wrong in each case.
    CopyInputs({"catalogue.xml", "date-mode.xml", "date-mode.script"});
    torin_test::MakeDirectory(work_ + "/folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {ScriptArguments("folder", "date-mode.script"),
         "torin-host: the configuration folder is a directory\n"},
        {ScriptArguments("date-mode.xml", "folder"),
         "torin-host: the script folder is a directory\n"},
    };
    for (const Case& c : cases) {
        HostRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        // The whole error output is compared, so a second line would fail as well.
        EXPECT_EQ(run.err, c.says);
        EXPECT_EQ(run.out, "") << c.says;
    }
}

TEST_F(HostProgramTest, ByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    CopyInputs({"catalogue.xml", "date-mode.xml"});
    // The mark is a literal of its own because a hexadecimal escape takes in every hexadecimal
    // digit that follows: joined to the text, "\xBF" would swallow the "ec" of "echo".
    torin_test::WriteFile(work_ + "/marked.script",
                          "\xEF\xBB\xBF"
                          "echo first\necho second\n");
    HostRun run = Run(ScriptArguments("date-mode.xml", "marked.script"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The command is echoed without the mark. Had the three bytes stayed, they would stand between
    // "> " and "echo".
    EXPECT_NE(run.out.find("> echo first\nfirst\n> echo second\nsecond\n"), std::string::npos)
        << run.out;
}

TEST_F(HostProgramTest, DefaultRunWithABadPluginLeavesNoDirectory) {
    // The default run makes its working directory in the temporary directory, so all three
    // variables point at work_, where a leftover would be seen.
    HostRun run = Run({"--plugin", work_ + "/missing.so"}, "",
                      {{"TMPDIR", work_}, {"TMP", work_}, {"TEMP", work_}});
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 matches only at the start of the text. What follows the colon is the
    // reason for the failure, which differs between systems.
    EXPECT_EQ(run.err.rfind("torin-host: cannot load the plug-in " + work_ + "/missing.so: ", 0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(torin_test::ListDirectory(work_), std::vector<std::string>{});
}

}  // namespace
