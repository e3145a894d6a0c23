// The example host configuration and catalogue of examples/ configure and
// start the service as they say.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/configuration_state.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_service_peer.h"
#include "support/test_environment.h"
#include "torin_config/documents.h"

namespace {

using torin_log::CLog;

// Ends in a slash, so file names are appended directly.
const std::string kExamples = std::string(TORIN_SOURCE_DIR) + "/examples/";

// The conversions of a printf format, without flags and widths ("%08x" -> 'x').
std::vector<char> Conversions(const std::string& format) {
    std::vector<char> found;
    // "%08x" is found at 0, the search for the end skips "08" and stops at 3, and 'x' is kept.
    // Length modifiers are not skipped, so "%ld" would yield 'l'.
    for (size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at + 1)) {
        size_t end = format.find_first_not_of("0123456789-+ #.", at + 1);
        // A '%' with nothing but flags or digits behind it ends the scan.
        if (end == std::string::npos) break;
        if (format[end] != '%') found.push_back(format[end]);
        // Continues behind the conversion character. For "%%d" this passes the second '%', so the
        // 'd' is rightly taken as plain text.
        at = end;
    }
    return found;
}

class ExampleConfiguration : public torin_test::ServiceTest {
  protected:
    // Keeps the surrounding environment's TORIN_HOME from influencing where the service looks for
    // its files.
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

TEST_F(ExampleConfiguration, StartsTheServiceWithTheExampleCatalogue) {
    // Copied under the name that the example configuration gives as its catalogue path, checked
    // below as "log.xml". It has to be there before the pub section, the second of the two, starts
    // the service.
    torin_test::WriteFile("log.xml", torin_test::ReadFile(kExamples + "log.xml"));
    ConfigNode* root = torin_config::LoadFile((kExamples + "host-config.xml").c_str());
    ASSERT_NE(root, nullptr);
    CLog* log = torin_log::GetLogServiceInstance();
    // The capture spans both calls, and so the startup that the second one sets off. The empty
    // output then shows that neither section nor catalogue gave cause for a message.
    std::string output = torin_test::CaptureOutput([&] {
        EXPECT_EQ(
            torin_log::LogServiceTestPeer::ioc(log)->Configure("plugin", root->GetChild("plugin")),
            1);
        EXPECT_EQ(torin_log::LogServiceTestPeer::ioc(log)->Configure("pub", root->GetChild("pub")),
                  1);
    });
    EXPECT_EQ(output, "");
    EXPECT_TRUE(torin_log::startup_done.load());

    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(log).app_name.Get(), "Settle-Gateway-1-7");
    EXPECT_STREQ(torin_log::LogServiceTestPeer::files(log).file_prefix.Get(), "Settle-Gateway-1-7");
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(log).catalogue_path.Get(), "log.xml");
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).default_level.load(), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).bizlog_level.load(), 2);
    // This setting holds the multiplied value, 10485760, while total_file_size below holds the
    // plain 100.
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).max_file_size.load(), 10u * 1048576u);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).total_file_size.load(), 100u);
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).piece_count.load(), 10u);
    EXPECT_TRUE(torin_log::LogServiceTestPeer::settings(log).seperate_err_info.load());
    EXPECT_FALSE(torin_log::LogServiceTestPeer::settings(log).add_biz_ex_to_log.load());
    // The filters form a linked list, walked here through its atomic `next` pointers. Only their
    // number is checked.
    std::vector<std::tuple<std::string, std::string, int>> filters;
    for (auto* argument = torin_log::LogServiceTestPeer::filter_arguments(log).first();
         argument != nullptr; argument = argument->next.load()) {
        filters.emplace_back(argument->sid.get(), argument->fid.get(), argument->mode);
    }
    EXPECT_EQ(filters.size(), 3u);

    // About a dozen events, every level, formats with %d, %s and %x only.
    EXPECT_GE(torin_log::LogServiceTestPeer::catalogue(log).definitions().size(), 10u);
    // Sets drop duplicates, so the comparisons below demand that each listed level and conversion
    // occurs at least once and that no other one does. Adding an event with a new level or
    // conversion to the example means changing them.
    std::set<int32_t> levels;
    std::set<char> conversions;
    for (const auto& [no, definition] :
         torin_log::LogServiceTestPeer::catalogue(log).definitions()) {
        levels.insert(definition.level);
        // ASSERT, not EXPECT, because the loop below builds a std::string from the format, which
        // must not be null.
        ASSERT_NE(definition.format, nullptr) << no;
        EXPECT_NE(definition.description, nullptr) << no;
        EXPECT_NE(definition.module, nullptr) << no;
        for (char conversion : Conversions(definition.format.get())) conversions.insert(conversion);
    }
    EXPECT_EQ(levels, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Conversions leaves out "%%", so a literal percent sign in a format does not disturb this.
    EXPECT_EQ(conversions, (std::set<char>{'d', 's', 'x'}));
    // The README's example call matches event 1001: an int and a text.
    EXPECT_EQ(
        Conversions(
            torin_log::LogServiceTestPeer::catalogue(log).definitions().at(1001).format.get()),
        (std::vector<char>{'d', 's'}));
}

}  // namespace
