// End to end: `torin-host --check` over configurations and catalogues with
// one kind of mistake each: what it reports, on which line, and its exit
// status (0 clean, 1 warnings, 2 unusable).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_program_fixture.h"

namespace {

using torin_test::HostProgramTest;
using torin_test::HostRun;

// Pairs each configuration and catalogue with the exact findings and exit status that `--check`
// must give for them. Configuration builds the usual document around a few arguments, so the line
// numbers in the expected texts follow from its layout. Cases lists the inputs, and HostCheck runs
// once for each: it writes the files into the work directory, starts the program and compares what
// is printed before the closing summary. Two further tests cover the built-in example, whose whole
// output is compared, and the refusal of a script beside `--check`.
const char kPub[] =
    "  <pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" SvrID=\"7\"/></pub>\n";
// Draws no finding: `stratage` in this spelling is a name the check knows, and event 2 shows that
// `module`, `stratage` and `format` may be left out. Cases about the configuration use it so that
// their findings come from host.xml alone.
const char kCleanCatalogue[] =
    "<events>\n"
    "  <event no=\"1\" level=\"1\" module=\"core\" stratage=\"none\" format=\"%d\"/>\n"
    "  <event no=\"2\" level=\"3\"/>\n"
    "</events>\n";

// A configuration whose <args> (line 3) has `arguments`, followed by
// `plugin_lines` (from line 4) inside <plugin>, and then kPub.
std::string Configuration(const std::string& arguments, const std::string& plugin_lines = "",
                          const std::string& pub = kPub) {
    return "<host>\n  <plugin>\n    <args cfgfile=\"log.xml\" " + arguments + "/>\n" +
           plugin_lines + "  </plugin>\n" + pub + "</host>\n";
}

struct CheckCase {
    const char* name;
    std::string configuration;
    // An empty string is not the same as "-": it would write an empty log.xml.
    std::string catalogue;           // "-": no catalogue file
    std::vector<std::string> lines;  // the findings, "<work>" for the directory
    // One error outweighs the warnings: PubWithoutAppInfo has one of each and expects 2.
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// A misspelled name can cost two findings: in AppInfoIncomplete `SvrId` is reported as unknown,
// and `SvrID` is then reported as missing. For duplicates the first definition counts, both for a
// filter's `fid` and for an event's `no`, and the finding stands on the later line while naming
// the earlier one. PieceSizeThatWraps takes the first size past the limit: 4096 megabytes are 2^32
// bytes, one more than 32 bits can hold, so the size wraps to 0.
std::vector<CheckCase> Cases() {
    // Ends the finding for an unknown name whether or not a suggestion comes before it: `colour`
    // is close to no known attribute and gets this text alone.
    const std::string unread = " (the service does not read it)";
    return {
        {"Clean",
         Configuration("default_level=\"0\" bizlog_level=\"2\" max_file_size=\"10\" "
                       "total_file_size=\"100\" AddBizExToLog=\"1\" SeperateErrInfo=\"0\" "
                       "error_index_size=\"0\" log_dir=\"logs\" file_mode=\"0640\"",
                       "    <filter sid=\"s\" fid=\"f.1\" mode=\"2\"/>\n"
                       "    <filter sid=\"s\" fid=\"f.2\"/>\n"),
         kCleanCatalogue,
         {},
         0},
        {"MisspelledArguments",
         Configuration("AddBizexToLog=\"1\"\n          SeparateErrInfo=\"1\" log-dir=\"x\""),
         kCleanCatalogue,
         {"host.xml:3: warning: unknown argument \"AddBizexToLog\"; did you mean "
          "\"AddBizExToLog\"?" +
              unread,
          "host.xml:4: warning: unknown argument \"SeparateErrInfo\"; did you mean "
          "\"SeperateErrInfo\"?" +
              unread,
          "host.xml:4: warning: unknown argument \"log-dir\"; did you mean \"log_dir\"?" + unread},
         1},
        {"ValuesOutOfRange",
         Configuration("default_level=\"9\" max_file_size=\"10MB\"\n"
                       "          total_file_size=\"20\" AddBizExToLog=\"2\" "
                       "error_index_size=\"-1\"\n"
                       "          file_mode=\"0666\" bizlog_level=\"x\""),
         kCleanCatalogue,
         {"host.xml:3: warning: default_level=\"9\" is no level: the levels run from 0 (Debug) "
          "to 6",
          "host.xml:3: warning: max_file_size=\"10MB\" reads as 10: the text after the digits "
          "is not read",
          "host.xml:4: warning: total_file_size=\"20\" is outside 50 to 2097152 megabytes: it "
          "is replaced by 50",
          "host.xml:4: warning: AddBizExToLog=\"2\" counts as 1: the option takes 0 or 1",
          "host.xml:4: warning: error_index_size=\"-1\" is negative: the default of 64 stays",
          "host.xml:5: warning: file_mode=\"0666\" lets every user write the log files",
          "host.xml:5: warning: bizlog_level=\"x\" is not a number: it reads as 0"},
         1},
        {"PieceSizeThatWraps",
         Configuration("max_file_size=\"4096\""),
         kCleanCatalogue,
         {"host.xml:3: warning: max_file_size=\"4096\" is outside 0 to 4095 megabytes: it wraps "
          "around to no limit"},
         1},
        {"FiltersOutOfPlace",
         "<host>\n  <plugin>\n    <filter sid=\"s\" fid=\"early\"/>\n"
         "    <args cfgfile=\"log.xml\"/>\n    <filter sid=\"s\"/>\n"
         "    <filter fid=\"f\" mode=\"high\"/>\n    <filter fid=\"f\" Mode=\"2\"/>\n"
         "    <arg default_level=\"1\"/>\n  </plugin>\n" +
             std::string(kPub) + "</host>\n",
         kCleanCatalogue,
         {"host.xml:3: warning: \"filter\" before \"args\" is not read: filters follow \"args\"",
          "host.xml:5: warning: \"filter\" has no \"fid\": no component registers a filter "
          "under it",
          "host.xml:6: warning: mode=\"high\" is not a number: it reads as 0",
          "host.xml:7: warning: unknown attribute of \"filter\" \"Mode\"; did you mean "
          "\"mode\"?" +
              unread,
          "host.xml:7: warning: fid=\"f\" again: the filter at line 6 is the one used",
          "host.xml:8: warning: unknown element \"arg\"; did you mean \"args\"?" + unread},
         1},
        {"NoPubSection",
         "<host>\n  <plugin><args cfgfile=\"log.xml\"/></plugin>\n</host>\n",
         kCleanCatalogue,
         {"host.xml: error: no \"pub\" element: the service gets no application name, and the "
          "log files are named without one (such as 2017-01-12-.log)"},
         2},
        {"PubWithoutAppInfo",
         Configuration("", "", "  <pub>\n    <Appinfo AppName=\"App\"/>\n  </pub>\n"),
         kCleanCatalogue,
         {"host.xml:6: warning: unknown element \"Appinfo\"; did you mean \"AppInfo\"?" + unread,
          "host.xml:5: error: \"pub\" has no \"AppInfo\" element: the service refuses the "
          "section (\"PUB CONFIG ERROR: READ CO_APP_INFO FAILED.\") and names no file after "
          "the application"},
         2},
        {"AppInfoIncomplete",
         Configuration("", "", "  <pub><AppInfo AppName=\"App\" SvrId=\"7\"/></pub>\n"),
         kCleanCatalogue,
         {"host.xml:5: warning: unknown attribute of \"AppInfo\" \"SvrId\"; did you mean "
          "\"SvrID\"?" +
              unread,
          "host.xml:5: warning: \"AppInfo\" has no \"SvrName\": its part of the application "
          "name is empty",
          "host.xml:5: warning: \"AppInfo\" has no \"AppID\": its part of the application name "
          "is empty",
          "host.xml:5: warning: \"AppInfo\" has no \"SvrID\": its part of the application name "
          "is empty"},
         1},
        {"CatalogueNotFound",
         Configuration(""),
         "-",
         {"host.xml:3: error: the catalogue \"log.xml\" (cfgfile=\"log.xml\") cannot be found "
          "from the working directory <work>: the service reports \"LOAD XML "
          "FAILED.FILE:[log.xml]\" and writes every event as undefined; cfgfile is read from the "
          "working directory"},
         2},
        {"CatalogueMistakes",
         Configuration(""),
         "<events>\n"
         "  <event no=\"1\" level=\"1\" strategy=\"retry\"/>\n"
         "  <event no=\"2\" level=\"9\" Format=\"%d\"/>\n"
         "  <event no=\"1\" level=\"2\"/>\n"
         "  <event level=\"-1\"><text/></event>\n"
         "  <event no=\"3\" colour=\"red\"/>\n"
         "</events>\n",
         {"log.xml:2: warning: unknown attribute \"strategy\"; did you mean \"stratage\"?" + unread,
          "log.xml:3: warning: unknown attribute \"Format\"; did you mean \"format\"?" + unread,
          "log.xml:3: warning: level=\"9\" is above 6: it is written as 6 (Unknown)",
          "log.xml:4: warning: event 1 is defined again: the definition at line 2 is the one "
          "used",
          "log.xml:5: warning: element \"text\" inside an event is not read",
          "log.xml:5: warning: event without \"no\": it is defined as event 0",
          "log.xml:5: warning: level=\"-1\" is below 0: no level has that number",
          "log.xml:6: warning: unknown attribute \"colour\"" + unread,
          "log.xml:6: warning: event 3 has no \"level\": it is written as 0 (Debug)"},
         1},
        {"CatalogueNotWellFormed",
         Configuration(""),
         "<events>\n  <event no=\"1\" level=\"1\">\n</events>\n",
         {"log.xml:3: error: the catalogue not a well-formed XML document: Start-end tags "
          "mismatch: the service reports \"LOAD XML FAILED.FILE:[log.xml]\" and writes every "
          "event as undefined"},
         2},
        {"ConfigurationNotWellFormed",
         "<host>\n  <plugin>\n    <args cfgfile=\"log.xml\">\n  </plugin>\n</host>\n",
         kCleanCatalogue,
         {"host.xml:4: error: the configuration not a well-formed XML document: Start-end tags "
          "mismatch"},
         2},
        {"LogDirectoryWithoutParent",
         Configuration("log_dir=\"missing/logs\""),
         kCleanCatalogue,
         {"host.xml:3: warning: log_dir=\"missing/logs\": its parent missing does not exist "
          "from the working directory, and the service creates only the last directory"},
         1},
        {"LogDirectoryWithBackslashes",
         Configuration("log_dir=\" logs\\\\app\""),
         kCleanCatalogue,
         {"host.xml:3: warning: log_dir=\" logs\\\\app\" begins or ends with a blank",
          "host.xml:3: warning: log_dir=\" logs\\\\app\" holds a backslash, which is no "
          "separator here: use /"},
         1},
    };
}

// WithParamInterface adds the parameter to a fixture that is already a test class, so these cases
// share the work directory and Run with the plain tests below.
class HostCheck : public HostProgramTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(HostCheck, ReportsEachMistakeOnItsLine) {
#ifdef _WIN32
    // Leaves the test body at once, so nothing below runs there and the case is reported as
    // skipped, not as passed.
    GTEST_SKIP() << "--check is built on Linux only";
#endif
    const CheckCase& c = GetParam();
    torin_test::WriteFile(work_ + "/host.xml", c.configuration);
    // For CatalogueNotFound no file is written, so the name in `cfgfile` leads nowhere and the
    // check has to report that.
    if (c.catalogue != "-") torin_test::WriteFile(work_ + "/log.xml", c.catalogue);
    // The configuration is given by its bare name because the findings repeat the name as it was
    // given: they begin "host.xml:", not with the path of the work directory.
    HostRun run = Run({"--check", "--config", "host.xml"});
    // Not fatal, so that a wrong status still lets the findings be compared; the output is
    // attached because it usually tells why.
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    std::string expected;
    for (const std::string& line : c.lines) {
        // The work directory is known only at run time, so the expected text holds a mark for it.
        // Each finding is one whole line; a case without findings leaves `expected` empty.
        expected += torin_test::ReplaceAll(line, "<work>", work_) + "\n";
    }
    // The last occurrence is taken, so that the word inside a finding would not cut the comparison
    // short. In the Clean case the summary is the whole output and this is 0.
    const size_t summary = run.out.rfind("checked ");
    // Must be fatal: with npos, substr would take the whole output and the comparison below would
    // hide that the summary is missing.
    ASSERT_NE(summary, std::string::npos) << run.out;
    // Compares the findings as one text, so an extra, missing or reordered finding fails as well
    // as a changed one. The counts in the summary are not looked at here.
    EXPECT_EQ(run.out.substr(0, summary), expected);
    // Findings belong to standard output, errors included; even the cases with status 2 leave
    // standard error empty.
    EXPECT_EQ(run.err, "");
}

// Cases returns its list by value and ValuesIn keeps a copy, so nothing has to outlive this line
// but the string literals behind `name`.
INSTANTIATE_TEST_SUITE_P(Mistakes, HostCheck, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so a new case must be named accordingly.
                             return info.param.name;
                         });

TEST_F(HostProgramTest, CheckOfTheBuiltInExampleFindsOnlyItsLevelAboveTheScale) {
#ifdef _WIN32
    GTEST_SKIP() << "--check is built on Linux only";
#endif
    // Without `--config` the check reads the example built into the program, and its findings name
    // the documents with "(built-in)" in front.
    HostRun run = Run({"--check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "(built-in) log.xml:45: warning: level=\"9\" is above 6: it is written as 6 "
              "(Unknown)\n"
              "checked (built-in) host-config.xml and (built-in) log.xml: 1 warning, 0 errors\n");
    // Nothing is run: no log directory.
    EXPECT_FALSE(torin_test::FileExists(work_ + "/log"));
}

TEST_F(HostProgramTest, CheckTakesNoScript) {
    // No host.xml is written by this test. The refusal has to come from the arguments alone, since
    // a complaint about the file would change the error line compared below.
    HostRun run = Run({"--check", "--config", "host.xml", "script"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "torin-host: --check takes only --config FILE (see torin-host --help)\n");
}

}  // namespace
