// The start-up: once only, the six file objects, the configuration maker,
// the event catalogue and the scan of old pieces.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration_state.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/configuration_helpers.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/service_instance.h"
#include "support/service_reset.h"
#include "support/test_environment.h"
#include "torin/plugin.h"
#include "torin_config/testing.h"

namespace {

using torin_log::CLog;
using torin_log::EventDefinition;
using torin_test::CaptureOutput;
using torin_test::ConfigureSection;
using torin_test::Service;

// Drives the service's start-up through its three ways in: configuring the "pub" and "plugin"
// sections, calling InitLogService, and calling the init entry from GetLogServiceInfo. Each test
// prepares files in the working directory, triggers the start-up, then looks at the captured
// output, the catalogue, the file objects and the piece numbers through the test peers. The
// start-up runs once per service object, so the catalogue and old log files must exist before the
// call that triggers it, and a table of cases must forget the earlier start-up before each row.
constexpr char kPub[] =
    "<pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" SvrID=\"7\"/></pub>";

// Base of the tests here. Nothing is configured for them, so a test decides itself whether the
// second section or a direct Start() sets the start-up off.
class Startup : public torin_test::ServiceTest {
  protected:
    // Returns InitLogService's own result and appends what it printed to output_. A test that
    // starts twice must clear output_ in between, or the first message is compared again.
    int Start() {
        int result = 0;
        output_ += CaptureOutput([&] { result = torin_log::InitLogService(nullptr, nullptr); });
        return result;
    }
    // Wraps the given elements in a root element, so an empty string still gives a well-formed
    // catalogue. The default name is the path the service reads when no cfgfile argument was
    // given.
    void WriteCatalogue(const std::string& events, const std::string& name = "log.xml") {
        torin_test::WriteFile(name, "<?xml version=\"1.0\"?>\n<events>\n" + events + "</events>\n");
    }
    // Returns null when the number is not defined. The pointer leads into the current service's
    // catalogue, so don't keep it across ForgetStartup().
    const EventDefinition* Find(int32_t no) {
        auto found = torin_log::LogServiceTestPeer::catalogue(Service()).definitions().find(no);
        return found != torin_log::LogServiceTestPeer::catalogue(Service()).definitions().end()
                   ? &found->second
                   : nullptr;
    }

    // Keeps TORIN_HOME unset for the life of the test. If it were set, the catalogue would be
    // looked for elsewhere and the relative paths in the expected messages would not match.
    torin_test::ScopedEnvironment no_home_{"TORIN_HOME", nullptr};
    // Collects the output of every Start() call; some tests assign a capture of their own to it
    // instead.
    std::string output_;
};

// Forgets an earlier start-up so a table can start again, with a new
// service object.
void ForgetStartup() {
    // The configuration goes with the old service: a test that relies on a section has to
    // configure it again after this call.
    torin_log::ResetLogServiceForTests();
}

// Lists the file objects in order of kind. Comparing two such lists compares pointers, which shows
// whether the objects were replaced, not merely whether they look alike.
std::vector<torin_log::CLogFile*> FileObjects() {
    std::vector<torin_log::CLogFile*> files;
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        files.push_back(torin_log::LogServiceTestPeer::files(Service()).FileOfKind(kind));
    }
    return files;
}

// ---- when the start-up runs ----

TEST_F(Startup, RunsWhenBothSectionsHaveBeenHandledInEitherOrder) {
    WriteCatalogue("<event no=\"1\"/>");
    for (bool pub_first : {false, true}) {
        SCOPED_TRACE(pub_first ? "pub first" : "plugin first");
        // Needed in the first round too, so that both orders begin from the same state; without it
        // the second round would find startup_done already true.
        ForgetStartup();
        const char* first = pub_first ? "pub" : "plugin";
        const char* second = pub_first ? "plugin" : "pub";
        auto section = [](const char* name) -> std::string {
            return std::string(name) == "pub" ? kPub : "<plugin><args/></plugin>";
        };
        std::string output = CaptureOutput([&] {
            EXPECT_EQ(ConfigureSection(first, section(first)), 1);
            // One section alone must not start the service, whichever it is: the catalogue path
            // comes from "plugin" and the application's names from "pub".
            EXPECT_FALSE(torin_log::startup_done.load());
            EXPECT_EQ(ConfigureSection(second, section(second)), 1);
        });
        EXPECT_EQ(output, "");
        EXPECT_TRUE(torin_log::startup_done.load());
        // The single definition shows that the start-up really read log.xml and did not just set
        // its flag.
        EXPECT_EQ(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().size(), 1u);
    }
}

TEST_F(Startup, RunsExactlyOnceHoweverOftenItIsReached) {
    WriteCatalogue("<event no=\"1\"/>");
    ConfigureSection("plugin", "<plugin><args/></plugin>");
    ConfigureSection("pub", kPub);
    // Taken after the first start-up, as the reference for the pointer comparison below.
    std::vector<torin_log::CLogFile*> files = FileObjects();
    for (torin_log::CLogFile* file : files) EXPECT_NE(file, nullptr);

    // A later catalogue would be noticed if it were loaded again.
    WriteCatalogue("<event no=\"2\"/>");
    std::string output = CaptureOutput([&] {
        for (int i = 0; i < 3; ++i) {
            // The section is still accepted with 1, but its catalogue does not exist: a repeated
            // start-up would print a load failure and spoil the empty output.
            EXPECT_EQ(
                ConfigureSection("plugin", "<plugin><args cfgfile=\"missing.xml\"/></plugin>"), 1);
            EXPECT_EQ(ConfigureSection("pub", kPub), 1);
            // A call that finds the start-up already done returns 0.
            EXPECT_EQ(torin_log::InitLogService(nullptr, nullptr), 0);
        }
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(FileObjects(), files);
    ASSERT_EQ(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().size(), 1u);
    EXPECT_NE(Find(1), nullptr);
}

TEST_F(Startup, ConcurrentFirstCallsStartOnce) {
    // Without a catalogue every start-up would print its message: one line
    // shows one start-up.
    std::atomic<bool> go{false};
    // Counts the threads that got -1. Only the call that carries out the start-up reports its
    // failure, so of the eight callers one is expected here.
    std::atomic<int> failures{0};
    std::string output = CaptureOutput([&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                if (torin_log::InitLogService(nullptr, nullptr) == -1) failures.fetch_add(1);
            });
        }
        // Released only after all threads exist, so that their first calls fall as close together
        // as possible.
        go.store(true);
        for (std::thread& thread : threads) thread.join();
    });
    EXPECT_EQ(output, "ERROR[log]: LOAD XML FAILED.FILE:[log.xml]\n\n");
    EXPECT_EQ(failures.load(), 1);
}

TEST_F(Startup, TheHostsInitEntryBeforeTheArgumentsLoadsTheDefaultCatalogue) {
    WriteCatalogue("<event no=\"5\" level=\"2\"/>");
    std::filesystem::create_directory("log");
    // This dated file is what a scan would delete. It is the witness that the later
    // total_file_size argument no longer causes one.
    torin_test::WriteFile("log/2016-12-31-App-Svr-1-7.log", "old\n");
    LogServiceInfo info{};
    ASSERT_EQ(GetLogServiceInfo(0, &info), 1);
    // Goes through the function pointer that a host receives, with neither section configured yet.
    output_ = CaptureOutput([&] { EXPECT_EQ(info.init_entry(nullptr, nullptr), 0); });
    EXPECT_EQ(output_, "");
    EXPECT_STREQ(torin_log::LogServiceTestPeer::settings(Service()).catalogue_path.Get(),
                 "log.xml");
    EXPECT_NE(Find(5), nullptr);
    EXPECT_EQ(torin_log::LogServiceTestPeer::config_server(Service()).load(), GetCfgSvrInstance());

    // Arguments that arrive later repeat neither the catalogue nor the scan.
    WriteCatalogue("<event no=\"6\"/>", "other.xml");
    // Both values would have an effect before the start-up: cfgfile would choose other.xml and
    // total_file_size would turn on the scan.
    ConfigureSection("plugin",
                     "<plugin><args cfgfile=\"other.xml\" total_file_size=\"100\"/></plugin>");
    ConfigureSection("pub", kPub);
    EXPECT_EQ(Find(6), nullptr);
    EXPECT_TRUE(torin_test::FileExists("log/2016-12-31-App-Svr-1-7.log"));
}

// ---- the file objects ----

TEST_F(Startup, CreatesTheSixFileObjectsOfTheirKinds) {
    WriteCatalogue("");
    EXPECT_EQ(Start(), 0);
    CLog* log = Service();
    // A failed dynamic_cast gives null, so each of these three checks proves both that the object
    // exists and that it has the expected class.
    EXPECT_NE(dynamic_cast<torin_log::CBaseLogFile*>(
                  torin_log::LogServiceTestPeer::files(log).log_file.load()),
              nullptr);
    EXPECT_NE(dynamic_cast<torin_log::CBizLogFile*>(
                  torin_log::LogServiceTestPeer::files(log).biz_file.load()),
              nullptr);
    EXPECT_NE(dynamic_cast<torin_log::CBaseLogFile*>(
                  torin_log::LogServiceTestPeer::files(log).bizx_file.load()),
              nullptr);
    for (torin_log::CLogFile* plain :
         {torin_log::LogServiceTestPeer::files(log).bin_file.load(),
          torin_log::LogServiceTestPeer::files(log).err_file.load(),
          torin_log::LogServiceTestPeer::files(log).warning_file.load()}) {
        // Must come first: dynamic_cast of a null pointer is null as well, so the two checks below
        // would pass for a missing object.
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(dynamic_cast<torin_log::CBaseLogFile*>(plain), nullptr);
        EXPECT_EQ(dynamic_cast<torin_log::CBizLogFile*>(plain), nullptr);
    }
    // The start-up creates the objects without opening a file; the path stays null until then.
    for (torin_log::CLogFile* file : FileObjects()) EXPECT_EQ(file->GetPath(), nullptr);
}

// ---- failures ----

TEST_F(Startup, WithoutAConfigurationMakerReportsAndKeepsTheFileObjects) {
    WriteCatalogue("<event no=\"1\"/>");
    // This switch is not tied to the service object, so it is turned back right after the call,
    // before any check, to keep it from reaching later tests.
    torin_config::SetMakerMissing(true);
    EXPECT_EQ(Start(), -1);
    torin_config::SetMakerMissing(false);
    EXPECT_EQ(output_, "ERROR[log]: LOAD CONFIG-MAKER FAILED[LOG::CONFIG]\n\n");
    for (torin_log::CLogFile* file : FileObjects()) EXPECT_NE(file, nullptr);
    EXPECT_TRUE(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().empty());
    // The configuration server is recorded even though the maker could not be had from it.
    EXPECT_EQ(torin_log::LogServiceTestPeer::config_server(Service()).load(), GetCfgSvrInstance());
    // Entered once: no second try, even now that the maker is back.
    output_.clear();
    // The 0 here means that there was nothing left to do, not that the service is fully set up:
    // the catalogue stays empty after the failed first try.
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(output_, "");
    EXPECT_TRUE(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().empty());
}

TEST_F(Startup, AMissingOrBrokenCatalogueIsReportedWithItsPath) {
    // Three ways to fail with the same message: no such file, elements left unclosed, and a file
    // of zero bytes.
    struct Case {
        const char* cfgfile;
        const char* contents;  // null: no file
        const char* message;
    } cases[] = {
        {"conf/events.xml", nullptr, "ERROR[log]: LOAD XML FAILED.FILE:[conf/events.xml]\n\n"},
        {"broken.xml", "<events><event no=\"1\">",
         "ERROR[log]: LOAD XML FAILED.FILE:[broken.xml]\n\n"},
        {"empty.xml", "", "ERROR[log]: LOAD XML FAILED.FILE:[empty.xml]\n\n"},
    };
    for (const Case& c : cases) {
        ForgetStartup();
        if (c.contents != nullptr) torin_test::WriteFile(c.cfgfile, c.contents);
        // Only "plugin" is configured, which sets the path without starting anything. The start-up
        // is left to Start() below, where its output is captured.
        ConfigureSection("plugin",
                         std::string("<plugin><args cfgfile=\"") + c.cfgfile + "\"/></plugin>");
        output_.clear();
        EXPECT_EQ(Start(), -1) << c.cfgfile;
        EXPECT_EQ(output_, c.message);
        EXPECT_TRUE(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().empty());
        for (torin_log::CLogFile* file : FileObjects()) EXPECT_NE(file, nullptr);
    }
}

TEST_F(Startup, AVeryLongCataloguePathIsCutInTheMessage) {
    // Eleven characters more than the message can show: 999 of the 1010 remain. The closing
    // bracket and the blank line still follow, so the path is cut and not the message as a whole.
    std::string path(1010, 'p');
    ConfigureSection("plugin", "<plugin><args cfgfile=\"" + path + "\"/></plugin>");
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(output_, "ERROR[log]: LOAD XML FAILED.FILE:[" + std::string(999, 'p') + "]\n\n");
}

// ---- the catalogue ----

TEST_F(Startup, ReadsEveryChildOfTheRootAsADefinition) {
    // The element's name does not matter, only its place directly below the root: alarm and x
    // count, while the event nested in x (number 50) does not. Unknown attributes are passed over.
    WriteCatalogue(
        "<event no=\"1001\" level=\"1\" description=\"service started\" effect=\"none\" "
        "format=\"%d components, state %s\" location=\"Init\" module=\"core\" "
        "stratage=\"nothing to do\" unknown=\"ignored\"/>\n"
        "<alarm no=\"2\"/>\n"
        "<!-- a comment is no definition -->\n"
        "<x no=\"-40\" level=\"4\"><event no=\"50\" level=\"1\"/></x>\n");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(output_, "");
    std::vector<int32_t> numbers;
    for (const auto& [no, definition] :
         torin_log::LogServiceTestPeer::catalogue(Service()).definitions()) {
        numbers.push_back(no);
        EXPECT_EQ(definition.no, no);
    }
    // The definitions are walked in ascending order of number, not in the file's order, which was
    // 1001, 2, -40.
    EXPECT_EQ(numbers, (std::vector<int32_t>{-40, 2, 1001}));

    const EventDefinition* full = Find(1001);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->level, 1);
    EXPECT_STREQ(full->description.get(), "service started");
    EXPECT_STREQ(full->effect.get(), "none");
    EXPECT_STREQ(full->format.get(), "%d components, state %s");
    EXPECT_STREQ(full->location.get(), "Init");
    EXPECT_STREQ(full->module.get(), "core");
    EXPECT_STREQ(full->stratage.get(), "nothing to do");

    const EventDefinition* bare = Find(2);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->level, 0);
    for (const torin_log::OwnedText* text : {&bare->description, &bare->effect, &bare->format,
                                             &bare->location, &bare->module, &bare->stratage}) {
        // An attribute that is absent leaves a null pointer, not an empty string, so code that
        // uses these texts has to allow for null.
        EXPECT_EQ(*text, nullptr);
    }
}

TEST_F(Startup, NumbersAndLevelsOfDefinitions) {
    // Levels are capped at 6 but have no lower limit: 9 gives 6, -3 stays. Text without a number
    // gives 0. Reading skips a leading blank, takes a sign and stops at the first other character,
    // so " +16x" is 16. A number too large for the type becomes INT32_MAX; as a level it is then
    // capped to 6.
    struct Case {
        const char* attributes;
        int32_t no;
        int32_t level;
    } cases[] = {
        {"no=\"10\" level=\"9\"", 10, 6},
        {"no=\"11\" level=\"6\"", 11, 6},
        {"no=\"12\" level=\"-3\"", 12, -3},
        {"no=\"13\"", 13, 0},
        {"no=\"14\" level=\"high\"", 14, 0},
        {"no=\"15\" level=\"99999999999\"", 15, 6},
        {"no=\" +16x\" level=\"2\"", 16, 2},
        {"no=\"99999999999\" level=\"3\"", INT32_MAX, 3},
        {"level=\"5\"", 0, 5},
    };
    std::string events;
    for (const Case& c : cases) events += std::string("<event ") + c.attributes + "/>\n";
    WriteCatalogue(events);
    EXPECT_EQ(Start(), 0);
    // The numbers in the table must stay distinct, since a repeated one would be dropped and make
    // this count too small.
    EXPECT_EQ(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().size(),
              std::size(cases));
    for (const Case& c : cases) {
        const EventDefinition* definition = Find(c.no);
        ASSERT_NE(definition, nullptr) << c.attributes;
        EXPECT_EQ(definition->level, c.level) << c.attributes;
    }
}

TEST_F(Startup, TheFirstDefinitionOfANumberWins) {
    // A missing number counts as 0, so the fourth element takes 0 and the fifth, which states it,
    // is the duplicate. That leaves the numbers 0, 7 and 8.
    WriteCatalogue(
        "<event no=\"7\" level=\"2\" description=\"first\"/>\n"
        "<event no=\"8\" description=\"other\"/>\n"
        "<event no=\"7\" level=\"5\" description=\"second\"/>\n"
        "<event level=\"1\" description=\"zero first\"/>\n"
        "<event no=\"0\" description=\"zero second\"/>\n");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(output_, "");
    ASSERT_EQ(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().size(), 3u);
    EXPECT_STREQ(Find(7)->description.get(), "first");
    // The later element changes nothing at all: neither its level 5 nor its description is merged
    // into the first.
    EXPECT_EQ(Find(7)->level, 2);
    EXPECT_STREQ(Find(0)->description.get(), "zero first");
}

TEST_F(Startup, AnEmptyRootGivesAnEmptyCatalogue) {
    // The root carries a number of its own to show that it is not taken for a definition.
    torin_test::WriteFile("log.xml", "<events version=\"2\" no=\"3\"/>");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(output_, "");
    EXPECT_TRUE(torin_log::LogServiceTestPeer::catalogue(Service()).definitions().empty());
}

// ---- the scan of old pieces ----

class StartupScan : public Startup {
  protected:
    // Configures only "pub", so the start-up is still pending and each test sets it off by
    // configuring "plugin", after its catalogue is in place.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory("log"));
        torin_test::WriteFile(kOldDatedFile, "old\n");
        ConfigureSection("pub", kPub);
    }
    static constexpr char kOldDatedFile[] = "log/2016-12-31-App-Svr-1-7.log";
};

TEST_F(StartupScan, RunsAfterTheCatalogueWhenATotalSizeIsConfigured) {
    WriteCatalogue("<event no=\"1\"/>");
    // This is the second section, so the whole start-up, scan included, happens inside this call.
    ConfigureSection("plugin", "<plugin><args total_file_size=\"100\"/></plugin>");
    EXPECT_TRUE(torin_log::startup_done.load());
    EXPECT_EQ(output_, "");
    EXPECT_FALSE(torin_test::FileExists(kOldDatedFile));
    // No pieces on disk: kinds 0 to 3 start at piece 0, ".err" and ".warning"
    // keep "no piece yet".
    const uint32_t expected[] = {0, 0, 0, 0, torin_log::kNoPieceNumber, torin_log::kNoPieceNumber};
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        EXPECT_EQ(torin_log::LogFileSetTestPeer::sequence(
                      torin_log::LogServiceTestPeer::files(Service()))[kind],
                  expected[kind])
            << kind;
    }
}

TEST_F(StartupScan, DoesNotRunWithoutATotalSize) {
    WriteCatalogue("<event no=\"1\"/>");
    // A limit for the single file does not turn on the scan; without a total size the old file
    // stays and no kind gets a piece number.
    ConfigureSection("plugin", "<plugin><args max_file_size=\"10\"/></plugin>");
    EXPECT_TRUE(torin_log::startup_done.load());
    EXPECT_TRUE(torin_test::FileExists(kOldDatedFile));
    for (uint32_t sequence :
         torin_log::LogFileSetTestPeer::sequence(torin_log::LogServiceTestPeer::files(Service())))
        EXPECT_EQ(sequence, torin_log::kNoPieceNumber);
}

// The catalogue's failure is reported, and the pieces are scanned all the
// same: numbering would start again at 0 and old dated files would stay.
TEST_F(StartupScan, RunsAlsoWithoutACatalogueOrAMaker) {
    struct Case {
        const char* name;
        bool maker_missing;
        const char* message;
    } cases[] = {
        {"no catalogue", false, "ERROR[log]: LOAD XML FAILED.FILE:[log.xml]\n\n"},
        {"no configuration maker", true, "ERROR[log]: LOAD CONFIG-MAKER FAILED[LOG::CONFIG]\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStartup();
        // Written anew in every round, because the scan of the round before has deleted it.
        torin_test::WriteFile(kOldDatedFile, "old\n");
        // An existing piece with number 3, so that a scan that ran can be told from numbering that
        // starts at 0.
        torin_test::WriteFile("log/App-Svr-1-7_3.log", "");
        // ForgetStartup() dropped what SetUp configured; without this the "plugin" section below
        // would be the first one and start nothing.
        ConfigureSection("pub", kPub);
        // Has to be set before the "plugin" section, which starts the service at once.
        torin_config::SetMakerMissing(c.maker_missing);
        output_ = CaptureOutput(
            [] { ConfigureSection("plugin", "<plugin><args total_file_size=\"100\"/></plugin>"); });
        torin_config::SetMakerMissing(false);
        EXPECT_EQ(output_, c.message);
        EXPECT_FALSE(torin_test::FileExists(kOldDatedFile));
        const auto& sequence = torin_log::LogFileSetTestPeer::sequence(
            torin_log::LogServiceTestPeer::files(Service()));
        // Numbering resumes at the piece found, 3, for ".log" alone. The ".biz" kind has no piece
        // on disk and begins at 0.
        EXPECT_EQ(sequence[torin_log::kKindLog], 3u);
        EXPECT_EQ(sequence[torin_log::kKindBiz], 0u);
        for (torin_log::CLogFile* file : FileObjects()) EXPECT_NE(file, nullptr);
    }
}

}  // namespace
