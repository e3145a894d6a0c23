// The "plugin" argument section: catalogue path, thresholds, size limits,
// options and filter arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "config/catalogue_path.h"
#include "config/configuration_state.h"
#include "config/number_text.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_manager_peer.h"
#include "support/log_service_peer.h"
#include "support/service_instance.h"
#include "support/test_environment.h"

namespace {

using torin_log::CLog;
using torin_test::CaptureOutput;
using torin_test::ConfigureSection;
using torin_test::ParseSection;
using torin_test::ScopedEnvironment;
using torin_test::Service;

// Checks what the "plugin" section leaves in the service's settings, its filter list and the
// section flags. Args wraps attributes into a one-element section, and most tests pass that text
// to ConfigureSection and read the results back through the test peers. Tests that need a node
// inside a larger document, or one with scripted answers, call Configure on the service directly.
// Settings live in the service and carry over from one Configure call to the next, so a test
// either stores its starting values first or relies on the order of its steps. The number reader
// and the path composer are also called directly for their edge cases.
std::string Args(const std::string& attributes) {
    return "<plugin><args " + attributes + "/></plugin>";
}

class PluginSection : public torin_test::ServiceTest {
  protected:
    // Null unsets the variable, so a TORIN_HOME from the surrounding environment cannot put a
    // prefix in front of the composed paths. Tests that need a value set their own on top.
    ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

// ---- numbers ----

TEST(ReadDecimal, ReadsLikeStrtolInBaseTenAndSaturatesAt32Bits) {
    // Reading skips leading white space, takes one sign and stops at the first byte that is no
    // decimal digit: "12abc" gives 12, "0x1F" stops at the x and gives 0, "- 5" gives 0 because a
    // blank follows the sign. A leading zero does not mean octal, so "010" is 10.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},
        {"  \t-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0x1F", 0},
        {"010", 10},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(torin_log::ReadDecimal(c.text), c.expected) << (c.text ? c.text : "(null)");
    }
}

// ---- catalogue path ----

struct PathCase {
    const char* home;      // TORIN_HOME, null: unset
    const char* variable;  // value of CFG, null: unset
    const char* cfgfile;   // attribute text as written in XML, null: absent
    const char* expected;
};

// A name without "$" gets TORIN_HOME plus "/bin/" in front, but when the variable is a ";" list,
// its first entry and "/" without "bin". A leading "$CFG" is replaced by the first entry of that
// variable. Separators at the joint are merged: "C:\x\" and "\log.xml" give "C:\x\log.xml". An
// unset CFG gives no prefix and does not fall back to TORIN_HOME, while a list whose first entry
// is empty still leaves "/".
TEST_F(PluginSection, ComposesTheCataloguePath) {
    const PathCase cases[] = {
        {nullptr, nullptr, nullptr, "log.xml"},
        {"D:\\app", nullptr, nullptr, "log.xml"},
        {"D:\\app", nullptr, "", "log.xml"},
        {nullptr, nullptr, "events.xml", "events.xml"},
        {"D:\\app", nullptr, "log.xml", "D:\\app/bin/log.xml"},
        {"D:\\app;E:\\old", nullptr, "log.xml", "D:\\app/log.xml"},
        {"/opt/torin", nullptr, "/etc/log.xml", "/opt/torin/bin/etc/log.xml"},
        {nullptr, "C:\\x;C:\\y", "$CFG/etc/log.xml", "C:\\x/etc/log.xml"},
        {nullptr, "C:\\x\\", "$CFG\\log.xml", "C:\\x\\log.xml"},
        {nullptr, "/etc/torin", "$CFG", "/etc/torin/"},
        {nullptr, ";/ignored", "$CFG/log.xml", "/log.xml"},
        {"D:\\app", nullptr, "$CFG/log.xml", "log.xml"},
        {nullptr, nullptr, "/cfg/log.xml", "cfg/log.xml"},
        {nullptr, nullptr, "\\cfg\\log.xml", "cfg\\log.xml"},
        {nullptr, nullptr, "   log.xml", "log.xml"},
#ifdef _WIN32
        // XmlLite, as XML 1.0 asks, takes no references to control
        // characters other than tab, line feed and carriage return.
        {nullptr, nullptr, "&#9;&#10;&#13;&#255; log.xml", "log.xml"},
#else
        {nullptr, nullptr, "&#1;&#31;&#128;&#255; log.xml", "log.xml"},
#endif
        {nullptr, nullptr, "&#127;log.xml", "\x7Flog.xml"},
        // Nothing but skipped bytes: no usable name, so the default.
        {nullptr, nullptr, "   ", "log.xml"},
#ifdef _WIN32
        {"D:\\app", nullptr, "&#9; &#200;", "log.xml"},
#else
        {"D:\\app", nullptr, "&#1; &#200;", "log.xml"},
#endif
    };
    for (const PathCase& c : cases) {
        ScopedEnvironment home("TORIN_HOME", c.home);
        ScopedEnvironment variable("CFG", c.variable);
        // A null cfgfile leaves the attribute out, which is a different input from an empty one.
        // The table has a row for each, and both end at the plain default, even with TORIN_HOME
        // set.
        std::string attributes = c.cfgfile ? std::string("cfgfile=\"") + c.cfgfile + "\"" : "";
        EXPECT_EQ(ConfigureSection("plugin", Args(attributes)), 1);
        const char* path = torin_log::LogServiceTestPeer::settings(Service()).catalogue_path.Get();
        ASSERT_NE(path, nullptr) << attributes;
        EXPECT_STREQ(path, c.expected) << attributes << " TORIN_HOME=" << (c.home ? c.home : "-");
    }
}

// 1022 bytes of the prefix and one separator make 1023 characters, or 1024 bytes with the
// terminator. Nothing is left for "bin" or the file name, so both forms of the value end in the
// same text.
TEST_F(PluginSection, OverlongPathPartsAreCutToTheWorkArea) {
    std::string home(2000, 'a');
    ScopedEnvironment environment("TORIN_HOME", home.c_str());
    ScopedEnvironment variable("CFG", home.c_str());
    for (const char* value : {"log.xml", "$CFG/log.xml"}) {
        char path[torin_log::kPathCapacity];
        // Filled with a visible byte so that a missing terminator shows: strnlen would then return
        // the full size and the size assertion below would fail.
        std::memset(path, 'x', sizeof(path));
        torin_log::ComposeCataloguePath(value, path, sizeof(path));
        std::string composed(path, strnlen(path, sizeof(path)));
        ASSERT_LT(composed.size(), sizeof(path)) << value;
        EXPECT_EQ(composed, std::string(1022, 'a') + "/") << value;
    }
    // A variable name of 3000 characters must not overrun the composer's work area either.
    // TORIN_HOME is still set to the long text here, so the plain result also shows that it is not
    // used in place of the unknown variable.
    std::string long_name = "$" + std::string(3000, 'V') + "/log.xml";
    char path[16];
    torin_log::ComposeCataloguePath(long_name.c_str(), path, sizeof(path));
    EXPECT_STREQ(path, "log.xml");  // no such variable: empty prefix
}

// ---- thresholds, sizes, options ----

TEST_F(PluginSection, LevelsAreTakenWhenPresentAndKeptWhenAbsent) {
    // The steps build on each other without a reset: the second section names only bizlog_level,
    // so default_level must still be 3 from the first.
    CLog* log = Service();
    EXPECT_EQ(ConfigureSection("plugin", Args("default_level=\"3\" bizlog_level=\" -2x\"")), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 3);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).bizlog_level.load(), -2);
    EXPECT_EQ(ConfigureSection("plugin", Args("bizlog_level=\"99999999999\"")), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 3);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).bizlog_level.load(), INT32_MAX);
    // Text without digits counts as present and reads as 0. Only a missing attribute keeps the old
    // level.
    EXPECT_EQ(ConfigureSection("plugin", Args("default_level=\"text\"")), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 0);
}

TEST_F(PluginSection, FileModeIsTakenAsOctalTextAndKeptWhenUnreadable) {
    CLog* log = Service();
    // Read before the first Configure call, so this is the value a fresh service starts with.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).file_mode.load(), 0640u);
    EXPECT_EQ(ConfigureSection("plugin", Args("file_mode=\"0600\"")), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).file_mode.load(), 0600u);
    // The whole text must be octal digits. A trailing "x" or blank spoils it, unlike the level
    // attributes, where " -2x" is read as -2. Comparing with 0600 and not 0640 shows that the
    // current mode is kept, not set back to the default.
    for (const char* text : {"0644x", "rw-r-----", "", "640 "}) {
        EXPECT_EQ(ConfigureSection("plugin", Args("file_mode=\"" + std::string(text) + "\"")), 1);
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).file_mode.load(), 0600u) << text;
    }
    EXPECT_EQ(ConfigureSection("plugin", Args("default_level=\"1\"")), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).file_mode.load(), 0600u)
        << "absent: kept";
}

struct SizeCase {
    const char* attributes;
    // In bytes, although the attribute is given in megabytes.
    uint32_t max_file_size;
    // In megabytes, as in the attribute.
    uint32_t total_file_size;
    // The total divided by the piece size, rounded up: 501 MB in pieces of 50 MB needs 11.
    uint32_t piece_count;
};

// A total outside 50 to 2097152 becomes 50, and so does unreadable text, which reads as 0. The
// piece size in bytes wraps at 32 bits: 4097 MB comes out as 1 MB and -1 as 0xFFF00000. A product
// of 0, from 0 or from 4096 MB, becomes 0xFFFFFFFF, so a total of 100 MB then fits in one piece.
// Without a total, no pieces are counted.
TEST_F(PluginSection, SizeLimitsAndPieceCount) {
    constexpr uint32_t kMegabyte = 1048576;
    // Each case starts from 7 MB pieces, no total and 0 pieces, so "unchanged"
    // shows as those values.
    const SizeCase cases[] = {
        {"total_file_size=\"49\"", 50 * kMegabyte, 50, 1},
        {"total_file_size=\"2097153\"", 50 * kMegabyte, 50, 1},
        {"total_file_size=\"-100\"", 50 * kMegabyte, 50, 1},
        {"total_file_size=\"lots\"", 50 * kMegabyte, 50, 1},
        {"total_file_size=\"50\"", 50 * kMegabyte, 50, 1},
        {"total_file_size=\"2097152\"", 50 * kMegabyte, 2097152, 41944},
        {"total_file_size=\"500\"", 50 * kMegabyte, 500, 10},
        {"total_file_size=\"501\"", 50 * kMegabyte, 501, 11},
        // A total below the range is raised to 50 before the pieces are counted.
        {"max_file_size=\"10\" total_file_size=\"25\"", 10 * kMegabyte, 50, 5},
        {"max_file_size=\"10\" total_file_size=\"75\"", 10 * kMegabyte, 75, 8},
        {"max_file_size=\"3\" total_file_size=\"2097152\"", 3 * kMegabyte, 2097152, 699051},
        {"max_file_size=\"10\" total_file_size=\"100\"", 10 * kMegabyte, 100, 10},
        {"max_file_size=\"0\" total_file_size=\"100\"", 0xFFFFFFFFu, 100, 1},
        {"max_file_size=\"4096\" total_file_size=\"100\"", 0xFFFFFFFFu, 100, 1},
        {"max_file_size=\"10\"", 10 * kMegabyte, 0, 0},
        {"max_file_size=\"0\"", 0xFFFFFFFFu, 0, 0},
        {"max_file_size=\"4097\"", kMegabyte, 0, 0},
        {"max_file_size=\"-1\"", 0xFFF00000u, 0, 0},
        {"max_file_size=\"2.5\"", 2 * kMegabyte, 0, 0},
        {"default_level=\"1\"", 7 * kMegabyte, 0, 0},
    };
    CLog* log = Service();
    for (const SizeCase& c : cases) {
        // 7 MB also tells "kept" from "replaced": a total given alone sets the piece size to 50
        // MB, while a section with neither limit leaves the 7.
        torin_log::LogServiceTestPeer::settings(log).max_file_size.store(7 * kMegabyte);
        torin_log::LogServiceTestPeer::settings(log).total_file_size.store(0);
        torin_log::LogServiceTestPeer::settings(log).piece_count.store(0);
        EXPECT_EQ(ConfigureSection("plugin", Args(c.attributes)), 1);
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).max_file_size.load(),
                  c.max_file_size)
            << c.attributes;
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).total_file_size.load(),
                  c.total_file_size)
            << c.attributes;
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).piece_count.load(), c.piece_count)
            << c.attributes;
    }
}

TEST_F(PluginSection, ErrorIndexSizeIsTheServicesOwnSetting) {
    constexpr size_t kMegabyte = 1048576;
    // The attribute counts megabytes and the setting bytes. Zero is a valid size of its own,
    // whereas a negative number is ignored like a missing attribute.
    const struct {
        const char* attributes;
        size_t bytes;
    } cases[] = {
        {"error_index_size=\"16\"", 16 * kMegabyte},
        {"error_index_size=\"0\"", 0},  // no index
        {"error_index_size=\"-1\"", 3 * kMegabyte},
        {"default_level=\"1\"", 3 * kMegabyte},
    };
    CLog* log = Service();
    // A fresh service starts from the default, whatever an earlier one had.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).error_index_bytes.load(),
              torin_log::kDefaultErrorLogIndexBytes);
    for (const auto& c : cases) {
        // 3 MB appears in no attribute of the table, so finding it afterwards means that the
        // section did not touch the setting.
        torin_log::LogServiceTestPeer::settings(log).error_index_bytes.store(3 * kMegabyte);
        EXPECT_EQ(ConfigureSection("plugin", Args(c.attributes)), 1);
        EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).error_index_bytes.load(), c.bytes)
            << c.attributes;
    }
    torin_log::LogServiceTestPeer::settings(log).error_index_bytes.store(0);
}

// The order of the three sections is the test: the first and the last are the same text, yet the
// flag differs, because the max_file_size between them switched it on and nothing switches it
// back.
TEST_F(PluginSection, MaxFileSizeSetsPieceNamingForGood) {
    torin_log::CLogManager* manager = torin_log::LogServiceTestPeer::manager(Service());
    ConfigureSection("plugin", Args("total_file_size=\"100\""));
    EXPECT_FALSE(torin_log::LogManagerTestPeer::files(manager).is_piece.load());
    // The value 0 is enough: the attribute's presence sets the flag, not a limit that pieces could
    // reach.
    ConfigureSection("plugin", Args("max_file_size=\"0\""));
    EXPECT_TRUE(torin_log::LogManagerTestPeer::files(manager).is_piece.load());
    ConfigureSection("plugin", Args("total_file_size=\"100\""));
    EXPECT_TRUE(torin_log::LogManagerTestPeer::files(manager).is_piece.load());
}

// A value is read as a number and is true when above zero, so "-1" is false, and "yes" is false
// because it reads as 0.
TEST_F(PluginSection, BooleanOptions) {
    struct Case {
        const char* value;  // null: absent
        // Rows with a value start from the opposite of the expected result, so they pass only if
        // the option was really written. The two null rows start from both states to show that
        // each is kept.
        bool initial;
        bool expected;
    } cases[] = {
        {"0", true, false},   {"-1", true, false},   {"yes", true, false},
        {"", true, false},    {"1", false, true},    {"2", false, true},
        {" 7 ", false, true}, {nullptr, true, true}, {nullptr, false, false},
    };
    CLog* log = Service();
    for (const char* key : {"AddBizExToLog", "SeperateErrInfo"}) {
        std::atomic<bool>& option =
            std::strcmp(key, "AddBizExToLog") == 0
                ? torin_log::LogServiceTestPeer::settings(log).add_biz_ex_to_log
                : torin_log::LogServiceTestPeer::settings(log).seperate_err_info;
        // The option that the key does not name. It is reset to false for each row, so a key that
        // also wrote the wrong option would show in the rows that set true.
        std::atomic<bool>& other =
            &option == &torin_log::LogServiceTestPeer::settings(log).add_biz_ex_to_log
                ? torin_log::LogServiceTestPeer::settings(log).seperate_err_info
                : torin_log::LogServiceTestPeer::settings(log).add_biz_ex_to_log;
        for (const Case& c : cases) {
            option.store(c.initial);
            other.store(false);
            std::string attributes =
                c.value ? std::string(key) + "=\"" + c.value + "\"" : std::string();
            EXPECT_EQ(ConfigureSection("plugin", Args(attributes)), 1);
            EXPECT_EQ(option.load(), c.expected) << key << " " << attributes;
            EXPECT_FALSE(other.load()) << key << " " << attributes;
        }
    }
}

// ---- filter arguments ----

using FilterTuple = std::tuple<std::string, std::string, int32_t>;

// Copies the service's filter list, in list order, into values that can be compared at once; an
// empty list gives an empty vector.
std::vector<FilterTuple> FilterArguments() {
    std::vector<FilterTuple> found;
    for (torin_log::FilterArgument* argument =
             torin_log::LogServiceTestPeer::filter_arguments(Service()).first();
         argument != nullptr; argument = argument->next.load()) {
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The walk
        // therefore goes on after a null text, and the copy below must replace it, since a
        // std::string cannot be built from null.
        EXPECT_NE(argument->sid, nullptr);
        EXPECT_NE(argument->fid, nullptr);
        found.emplace_back(argument->sid ? argument->sid.get() : "(null)",
                           argument->fid ? argument->fid.get() : "(null)", argument->mode);
    }
    return found;
}

// Only "filter" elements that are later siblings of "args" count: the one before it, the nested
// one and the capitalised "Filter" are passed over, and other elements or comments do not end the
// walk. A missing sid or fid becomes an empty text, a missing mode 1, and a mode without digits 0.
TEST_F(PluginSection, FiltersFollowingArgsInDocumentOrder) {
    const char* section =
        "<plugin>"
        "  <filter sid=\"before\" fid=\"args\" mode=\"9\"/>"
        "  <args default_level=\"2\"/>"
        "  <filter sid=\"trade\" fid=\"order\" mode=\"4\"/>"
        "  <other sid=\"no\" fid=\"no\"/>"
        "  <!-- a comment between filters -->"
        "  <filter sid=\"trade\" fid=\"audit\"><filter sid=\"nested\" fid=\"no\"/></filter>"
        "  <Filter sid=\"case\" fid=\"no\"/>"
        "  <filter fid=\"anonymous\" mode=\"-3\"/>"
        "  <filter sid=\"quote\" mode=\"x\"/>"
        "</plugin>";
    EXPECT_EQ(ConfigureSection("plugin", section), 1);
    std::vector<FilterTuple> expected = {
        {"trade", "order", 4}, {"trade", "audit", 1}, {"", "anonymous", -3}, {"quote", "", 0}};
    EXPECT_EQ(FilterArguments(), expected);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(Service()).default_level.load(), 2);

    // The list is never cleared: the same section appends its filters again.
    EXPECT_EQ(ConfigureSection("plugin", section), 1);
    // A copy, because a vector must not be given a range of its own elements to insert: growing it
    // could invalidate the iterators being read.
    std::vector<FilterTuple> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(FilterArguments(), expected);
}

// With no "args" child, the walk begins at the next sibling of the "plugin" element. The filter
// inside that element is therefore not found, while those after it are, across the "pub" element
// between them.
TEST_F(PluginSection, WithoutArgsTheWalkStartsAfterTheSectionItself) {
    CLog* log = Service();
    ConfigNode* root = ParseSection(
        "<sections>"
        "  <plugin cfgfile=\"no.xml\" default_level=\"5\"><filter sid=\"inside\" "
        "fid=\"x\"/></plugin>"
        "  <filter sid=\"after\" fid=\"f1\" mode=\"2\"/>"
        "  <pub/>"
        "  <filter sid=\"later\" fid=\"f2\"/>"
        "</sections>");
    ASSERT_NE(root, nullptr);
    ConfigNode* plugin = root->GetChild("plugin");
    ASSERT_NE(plugin, nullptr);
    // Called directly because the node must keep its siblings from the larger document.
    EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", plugin), 1);
    std::vector<FilterTuple> expected = {{"after", "f1", 2}, {"later", "f2", 1}};
    EXPECT_EQ(FilterArguments(), expected);
    // Attributes on the "plugin" element itself are not read: the level stays 1, not 5.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 1);
    // No path is composed at all here, whereas an "args" element without cfgfile sets the default
    // name.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).catalogue_path.Get(), nullptr);
    EXPECT_EQ(torin_log::sections_seen.load(), torin_log::kPluginSectionSeen);
}

// ---- the double lookup of "args" ----

// A section whose "args" child is answered by `answers`, one per lookup.
class ScriptedSection final : public ConfigNode {
  public:
    explicit ScriptedSection(std::vector<ConfigNode*> answers) : answers_(std::move(answers)) {}
    ConfigNode* GetChild(const char* name) override {
        // Only lookups of "args" use up an answer. Once the answers run out, or for another name,
        // the result is null. An answer may itself be null, which scripts a lookup that fails.
        if (std::strcmp(name, "args") != 0 || lookups_ >= answers_.size()) return nullptr;
        return answers_[lookups_++];
    }
    const char* GetAttribute(const char*) override { return nullptr; }
    const char* GetName() override { return "plugin"; }
    // With no children or siblings of its own, the section offers no filters, so a filter that
    // turns up must come from the siblings of the "args" node handed out.
    ConfigNode* GetFirstChild() override { return nullptr; }
    ConfigNode* GetNextSibling() override { return nullptr; }

  private:
    std::vector<ConfigNode*> answers_;
    size_t lookups_ = 0;
};

// The first lookup finds "args" and the second does not. Configure then returns -1 instead of 1,
// and the values in the node that was found first must not reach the settings.
TEST_F(PluginSection, ArgsLostOnTheSecondLookupIsReportedAndChangesNothing) {
    CLog* log = Service();
    ConfigNode* args = ParseSection("<args default_level=\"4\" cfgfile=\"x.xml\"/>");
    ScriptedSection section({args, nullptr});
    int result = 0;
    std::string output = CaptureOutput(
        [&] { result = torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", &section); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(output, "ERROR[log]: LOG CONFIG TAG <args> IS MISSED\n");
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).catalogue_path.Get(), nullptr);
    EXPECT_EQ(torin_log::sections_seen.load(), 0u);
}

TEST_F(PluginSection, TheSecondAnswerForArgsIsTheOneUsed) {
    CLog* log = Service();
    ConfigNode* first = ParseSection("<args default_level=\"4\"/>");
    // Parsed inside a "plugin" element so that "args" has a filter as its sibling. The walk
    // follows the siblings of the second answer, although the scripted section does not know them.
    ConfigNode* second =
        ParseSection("<plugin><args default_level=\"6\"/><filter sid=\"s\" fid=\"f\"/></plugin>");
    ScriptedSection section({first, second->GetChild("args")});
    std::string output = CaptureOutput([&] {
        EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", &section), 1);
    });
    EXPECT_EQ(output, "");
    // 6 comes from the second answer; 4 would mean that the first node had been read.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 6);
    EXPECT_EQ(FilterArguments(), (std::vector<FilterTuple>{{"s", "f", 1}}));
}

// ---- sections that are not handled ----

TEST_F(PluginSection, OtherSectionNamesAndMissingNodesChangeNothing) {
    CLog* log = Service();
    std::string section =
        "<plugin><args default_level=\"5\"/><filter sid=\"s\" fid=\"f\"/></plugin>";
    // Section names must match exactly, including case. An unknown name is no failure: the call
    // still returns 1.
    for (const char* name : {"Plugin", "plugins", "", "PUB", "log"}) {
        EXPECT_EQ(ConfigureSection(name, section), 1) << name;
    }
    EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure(nullptr, ParseSection(section)),
              1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", nullptr), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("pub", nullptr), 1);
    // The section text asks for level 5 and one filter, so the starting level and an empty list
    // show that it was not read under a wrong or null name.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::filter_arguments(log).first(), nullptr);
    // The flags belong to the namespace and not to the service object, so this check also relies
    // on the test starting with no section seen.
    EXPECT_EQ(torin_log::sections_seen.load(), 0u);
    EXPECT_FALSE(torin_log::startup_done.load());
}

}  // namespace
