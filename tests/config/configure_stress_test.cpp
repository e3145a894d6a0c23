// Replacing the application name while other threads write records with it:
// no writer may ever see a freed or half-written text. Run under the asan and
// tsan presets as well.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration_state.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_service_peer.h"
#include "support/test_environment.h"

namespace {

using torin_log::CLog;

// Call i uses name i % kNames. As 3000 is a multiple of 8, the last call leaves name 0 in place,
// the same one that was configured before the threads began.
constexpr int kNames = 8;
constexpr int kConfigureCalls = 3000;
constexpr int kWriterThreads = 4;
constexpr int kRecordsPerWriter = 300;
constexpr int kReaderThreads = 2;

// Must spell the name exactly as the service builds it from PubSection(k): 3 gives "App3-Svr-3-3".
// The number stands in three places, so a mix of two names, such as "App3-Svr-3-5", matches none
// of the known ones.
std::string NameOf(int k) {
    return "App" + std::to_string(k) + "-Svr-" + std::to_string(k) + "-" + std::to_string(k);
}

std::string PubSection(int k) {
    std::string n = std::to_string(k);
    return "<pub><AppInfo AppName=\"App" + n + "\" SvrName=\"Svr\" AppID=\"" + n + "\" SvrID=\"" +
           n + "\"/></pub>";
}

// The application names of the Location lines of `text` (between "{" and
// "}::"), whatever the record layout.
std::vector<std::string> LocationNames(const std::string& text) {
    std::vector<std::string> names;
    size_t line_start = 0;
    while (line_start < text.size()) {
        size_t line_end = text.find('\n', line_start);
        if (line_end == std::string::npos) line_end = text.size();
        std::string line = text.substr(line_start, line_end - line_start);
        // In a line such as "Location = {App3-Svr-3-3}::" `open` is 9 and `close` is 24. The name
        // starts at 12, behind the three characters of "= {", and is 24 - 9 - 3 = 12 long. A line
        // lacking one of the marks is skipped, which the record count at the end of the test would
        // reveal.
        size_t label = line.find("Location");
        size_t open = line.find("= {");
        size_t close = line.find("}::");
        if (label != std::string::npos && open != std::string::npos && close != std::string::npos &&
            open < close) {
            names.push_back(line.substr(open + 3, close - open - 3));
        }
        // Steps over the newline. For a last line without one this goes past the end of the text
        // and ends the loop.
        line_start = line_end + 1;
    }
    return names;
}

class ConfigureStress : public torin_test::ServiceTest {
  protected:
    // Keeps a TORIN_HOME of the surrounding environment out of the test, which looks for its
    // records below scratch_.path().
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
};

TEST_F(ConfigureStress, WritersNeverSeeAFreedOrTornApplicationName) {
    // The format takes an int and a text, matching the `i` and "running" that the writers pass for
    // event 1001.
    torin_test::WriteFile("log.xml",
                          "<events><event no=\"1001\" level=\"1\" description=\"started\" "
                          "module=\"core\" format=\"%d components, state %s\"/></events>");
    CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_EQ(torin_test::ConfigureSection("plugin",
                                           "<plugin><args default_level=\"0\" "
                                           "bizlog_level=\"0\"/></plugin>"),
              1);
    // The second of the two sections completes startup, so the service is running before a writer
    // exists. Name 0 is one of the known names, which makes even the earliest record checkable.
    ASSERT_EQ(torin_test::ConfigureSection("pub", PubSection(0)), 1);
    ASSERT_TRUE(torin_log::startup_done.load());

    // Filled before the threads start and only read afterwards, so the readers can share it
    // without a lock.
    std::set<std::string> known;
    std::vector<ConfigNode*> sections;
    for (int k = 0; k < kNames; ++k) {
        known.insert(NameOf(k));
        // Parsed ahead, so the configuring thread spends its time on Configure alone and reuses
        // the eight nodes. The ASSERT has to come before the first thread too: leaving the test
        // with a joinable std::thread would terminate the program.
        sections.push_back(torin_test::ParseSection(PubSection(k)));
        ASSERT_NE(sections.back(), nullptr);
    }

    std::atomic<bool> configuring{true};
    std::atomic<int> failed_writes{0};
    std::atomic<int> unknown_texts{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriterThreads; ++w) {
        // `w` is captured by value because the loop variable changes while the thread runs. The
        // other locals are taken by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kRecordsPerWriter; ++i) {
                // Each writer alternates between the two calls, 150 of each, and neighbouring
                // writers start with different ones.
                int result =
                    (i + w) % 2 == 0
                        ? log->WriteEvent("Stress", 1001, i, "running")
                        : log->WriteBizException(1, "Stress", i, "late answer", w, "timeout", 42);
                if (result != 1) failed_writes.fetch_add(1);
            }
        });
    }
    // Readers take the texts the way the writers do: through a reading, then
    // read them to the end while Configure replaces them.
    for (int r = 0; r < kReaderThreads; ++r) {
        threads.emplace_back([&] {
            while (configuring.load()) {
                // Both readings stay alive until the copies below are finished, so a replacement
                // in between must leave these texts readable.
                const torin_log::AtomicText::Reading name_reading(
                    torin_log::LogServiceTestPeer::settings(log).app_name);
                const torin_log::AtomicText::Reading prefix_reading(
                    torin_log::LogServiceTestPeer::files(log).file_prefix);
                std::string name = name_reading.GetOrEmpty();
                std::string prefix = prefix_reading.GetOrEmpty();
                // Name and prefix are checked one by one, not against each other, since a
                // Configure call may fall between the two readings. The same set serves both, as
                // these names have no separators and are short.
                if (known.count(name) == 0 || known.count(prefix) == 0) unknown_texts.fetch_add(1);
            }
        });
    }
    std::thread configurer([&] {
        for (int i = 1; i <= kConfigureCalls; ++i) {
            EXPECT_EQ(
                torin_log::LogServiceTestPeer::ioc(log)->Configure("pub", sections[i % kNames]), 1);
        }
        // Ends the readers' loops. Without it the joins below would wait forever.
        configuring.store(false);
    });
    configurer.join();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(failed_writes.load(), 0);
    EXPECT_EQ(unknown_texts.load(), 0);
    // 3000 % 8 is 0, so both texts must end as "App0-Svr-0-0".
    EXPECT_EQ(torin_log::LogServiceTestPeer::settings(log).app_name.GetOrEmpty(),
              NameOf(kConfigureCalls % kNames));
    EXPECT_EQ(torin_log::LogServiceTestPeer::files(log).file_prefix.GetOrEmpty(),
              NameOf(kConfigureCalls % kNames));

    // Every record carries one of the configured names, whole.
    size_t records = 0;
    std::string directory = scratch_.path() + "/log";
    for (const std::string& file : torin_test::ListDirectory(directory)) {
        for (const std::string& name :
             LocationNames(torin_test::ReadFile(directory + "/" + file))) {
            ++records;
            EXPECT_EQ(known.count(name), 1u) << file << ": " << name;
        }
    }
    // 4 writers with 300 records each make 1200 Location lines. This also catches lost records and
    // guards against the loop above passing because it found nothing.
    EXPECT_EQ(records, static_cast<size_t>(kWriterThreads * kRecordsPerWriter));
}

}  // namespace
