// The "pub" argument section: the application-name text and the file-name
// prefix made from it.
#include <gtest/gtest.h>

#include <string>

#include "config/configuration_state.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_service_peer.h"
#include "support/service_instance.h"
#include "support/test_environment.h"

namespace {

using torin_log::CLog;
using torin_test::CaptureOutput;
using torin_test::ConfigureSection;
using torin_test::Service;

// Gives back the raw pointer of Get() without holding a Reading, so compare it at once, before the
// next pub section replaces the text.
const char* FilePrefix() {
    return torin_log::LogServiceTestPeer::files(Service()).file_prefix.Get();
}

// Each test counts on starting from an unconfigured service. The last one, for instance, expects
// sections_seen to be 0 before its first call.
class PubSection : public torin_test::ServiceTest {};

// One row of the table. `expected` is compared with both the application name and the file prefix,
// so it has to stay within 127 characters and hold no slash or backslash, or the two texts would
// differ.
struct NameCase {
    const char* section_body;
    const char* expected;
};

TEST_F(PubSection, ComposesTheApplicationName) {
    // Four different letters, so that a swapped or dropped attribute shows in the joined name. It
    // is also the element added to the rows that hold only "Args".
    const char* full = "<AppInfo AppName=\"a\" SvrName=\"b\" AppID=\"c\" SvrID=\"d\"/>";
    // The parts are joined as AppName-SvrName-AppID-SvrID, and a missing attribute leaves its
    // place empty, hence "a--c-d" and "---". The temporary rule needs "qeltas" somewhere in Exe,
    // in lower case, an f that begins with ".__qelt_tmpxml_" and has a non-empty text before the
    // first ".xml", and an i that is present, even if empty. That text and SvrID then form the
    // name: ".__qelt_tmpxml_A.xml.xml" gives "A-d".
    const NameCase cases[] = {
        {"<AppInfo AppName=\"a\" SvrName=\"b\" AppID=\"c\" SvrID=\"d\"/>", "a-b-c-d"},
        {"<AppInfo AppName=\"a\" AppID=\"c\" SvrID=\"d\"/>", "a--c-d"},
        {"<AppInfo AppName=\"a\" SvrName=\"b\" AppID=\"c\"/>", "a-b-c-"},
        {"<AppInfo/>", "---"},
        {"<AppInfo AppName=\"Settle\" SvrName=\"Gateway\" AppID=\"1\" SvrID=\"7\"/>",
         "Settle-Gateway-1-7"},
        // An "Args" element that does not name a temporary file changes nothing.
        {"<Args Exe=\"torin-host\" f=\"host.xml\" i=\"1\"/>", "a-b-c-d"},
        // The temporary-file rule.
        {"<Args Exe=\"/opt/qeltas/bin/launch\" f=\".__qelt_tmpxml_Trader.xml\" i=\"3\"/>",
         "Trader-d"},
        {"<Args Exe=\"qeltas\" f=\".__qelt_tmpxml_A.xml.xml\" i=\"\"/>", "A-d"},
        {"<Args Exe=\"xqeltasx.exe\" f=\".__qelt_tmpxml_T 1.xmlrest\" i=\"0\"/>", "T 1-d"},
        {"<Args Exe=\"qeltas\" f=\".__qelt_tmpxml_.xml\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"qeltas\" f=\".__qelt_tmpxml_Trader\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"qeltas\" f=\"x.__qelt_tmpxml_Trader.xml\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"qeltas\" f=\".__qelt_tmpxm_Trader.xml\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"QELTAS\" f=\".__qelt_tmpxml_Trader.xml\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"qeltas\" f=\".__qelt_tmpxml_Trader.xml\"/>", "a-b-c-d"},
        {"<Args f=\".__qelt_tmpxml_Trader.xml\" i=\"3\"/>", "a-b-c-d"},
        {"<Args Exe=\"qeltas\" i=\"3\"/>", "a-b-c-d"},
    };
    for (const NameCase& c : cases) {
        std::string body = c.section_body;
        // Without an AppInfo element the section is refused with -1, so rows that show only "Args"
        // get the full one behind it. Its SvrID "d" is the tail of "Trader-d".
        if (body.find("<AppInfo") == std::string::npos) body += full;
        EXPECT_EQ(ConfigureSection("pub", "<pub>" + body + "</pub>"), 1) << body;
        EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get(), c.expected)
            << body;
        EXPECT_STREQ(FilePrefix(), c.expected) << body;
    }
}

// With SvrID missing the dash still stands, so the name is "Trader-" and not "Trader". AppName,
// SvrName and AppID are given but play no part under the temporary-file rule.
TEST_F(PubSection, TemporaryNameKeepsTheSvrIdTail) {
    EXPECT_EQ(ConfigureSection("pub",
                               "<pub><Args Exe=\"qeltas\" f=\".__qelt_tmpxml_Trader.xml\" i=\"1\"/>"
                               "<AppInfo AppName=\"a\" SvrName=\"b\" AppID=\"c\"/></pub>"),
              1);
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get(), "Trader-");
}

TEST_F(PubSection, FilePrefixNeverLeadsOutOfTheLogDirectory) {
    // After C++ escaping SvrName is a, one backslash, b. The four values bring separators at the
    // start, middle and end of a part, and one part that is nothing but a slash.
    EXPECT_EQ(ConfigureSection("pub",
                               "<pub><AppInfo AppName=\"../../etc\" SvrName=\"a\\b\" AppID=\"/\" "
                               "SvrID=\"x/..\"/></pub>"),
              1);
    // The name in records stays as configured; only the file names change.
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get(),
                 "../../etc-a\\b-/-x/..");
    // Each slash and backslash becomes an underscore while the dots stay. With no separator left,
    // ".." is just part of one file name.
    EXPECT_STREQ(FilePrefix(), ".._.._etc-a_b-_-x_..");
}

TEST_F(PubSection, LongNamesAreCutAtTheirLimits) {
    // Longer than both limits, 1023 characters for the name and 127 for the prefix. The cut falls
    // inside AppName, so "-s-1-2" is lost from both texts.
    std::string long_name(3000, 'N');
    EXPECT_EQ(ConfigureSection("pub", "<pub><AppInfo AppName=\"" + long_name +
                                          "\" SvrName=\"s\" AppID=\"1\" SvrID=\"2\"/></pub>"),
              1);
    EXPECT_EQ(std::string(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get()),
              std::string(1023, 'N'));
    EXPECT_EQ(std::string(FilePrefix()), std::string(127, 'N'));

    // The 15 characters of the marker are not part of the name. Of the 2000 T's the first 1023
    // remain, and the "-2" from SvrID is cut off with the rest.
    std::string long_temporary = ".__qelt_tmpxml_" + std::string(2000, 'T') + ".xml";
    EXPECT_EQ(ConfigureSection("pub", "<pub><Args Exe=\"qeltas\" f=\"" + long_temporary +
                                          "\" i=\"1\"/><AppInfo SvrID=\"2\"/></pub>"),
              1);
    EXPECT_EQ(std::string(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get()),
              std::string(1023, 'T'));
    EXPECT_EQ(std::string(FilePrefix()), std::string(127, 'T'));
}

TEST_F(PubSection, ALaterSectionReplacesTheName) {
    ConfigureSection("pub",
                     "<pub><AppInfo AppName=\"One\" SvrName=\"s\" AppID=\"1\" SvrID=\"1\"/></pub>");
    // A writer in the middle of a record reads the earlier text intact.
    const torin_log::AtomicText::Reading first(
        torin_log::LogServiceTestPeer::settings(Service()).app_name);
    // Two replacements follow while `first` is held. After the second, its text is neither the
    // current one nor the one just before, so keeping only a single previous text would not be
    // enough to pass.
    ConfigureSection("pub",
                     "<pub><AppInfo AppName=\"Two\" SvrName=\"s\" AppID=\"2\" SvrID=\"2\"/></pub>");
    ConfigureSection(
        "pub", "<pub><AppInfo AppName=\"Three\" SvrName=\"s\" AppID=\"3\" SvrID=\"3\"/></pub>");
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(Service()).app_name.Get(), "Three-s-3-3");
    EXPECT_STREQ(FilePrefix(), "Three-s-3-3");
    EXPECT_STREQ(first.get(), "One-s-1-1");
}

TEST_F(PubSection, WithoutAppInfoReportsAndNeitherChangesNorStarts) {
    CLog* log = Service();
    // SvrName and AppID are missing, so the name to be preserved is "Old---1". ASSERT, because the
    // later comparisons mean nothing without it.
    ASSERT_EQ(ConfigureSection("pub", "<pub><AppInfo AppName=\"Old\" SvrID=\"1\"/></pub>"), 1);
    // Clears the pub bit that the good section above has set. Now the pub section is all that
    // startup lacks, so a refused section that still set its bit would show in sections_seen and
    // could start the service.
    torin_log::sections_seen.store(torin_log::kPluginSectionSeen);  // only "plugin" so far
    int result = 0;
    std::string output = CaptureOutput([&] {
        // "Args" satisfies the temporary-file rule, and "appinfo" differs from the required
        // element only in case. If the name were stored before AppInfo is looked up, it would no
        // longer read "Old---1".
        result = ConfigureSection("pub",
                                  "<pub><Args Exe=\"qeltas\" f=\".__qelt_tmpxml_New.xml\" i=\"1\"/>"
                                  "<appinfo AppName=\"New\"/></pub>");
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, "ERROR[log]: PUB CONFIG ERROR: READ CO_APP_INFO FAILED.\n\n");
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(log).app_name.Get(), "Old---1");
    EXPECT_STREQ(FilePrefix(), "Old---1");
    EXPECT_EQ(torin_log::sections_seen.load(), torin_log::kPluginSectionSeen);
    EXPECT_FALSE(torin_log::startup_done.load());
    // No log file has been opened either, which would be a trace of a startup.
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log).log_file.load(), nullptr);
}

TEST_F(PubSection, SetsItsBitOfTheSectionsSeen) {
    EXPECT_EQ(torin_log::sections_seen.load(), 0u);
    // An AppInfo without attributes is enough to count as seen. The pub bit alone does not start
    // the service, as the plugin section has not arrived.
    ConfigureSection("pub", "<pub><AppInfo/></pub>");
    EXPECT_EQ(torin_log::sections_seen.load(), torin_log::kPubSectionSeen);
    EXPECT_FALSE(torin_log::startup_done.load());
}

}  // namespace
