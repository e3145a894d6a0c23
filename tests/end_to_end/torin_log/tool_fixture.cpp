/*
 * Sets up a private working directory with the golden configurations and runs the two built
 * programs in it. Host writes logs there, Tool reads them, and both go through RunIn, so they
 * share the same directory and environment. JsonLines and LogFileEndingWith turn the results into
 * values for the tests and report bad ones as test failures.
 */
#include "tool_fixture.h"

#include <filesystem>
#include <sstream>

namespace torin_log_test {

namespace fs = std::filesystem;

const char kToolProgram[] = TORIN_LOG_TOOL_PATH;
const char kHostProgram[] = TORIN_HOST_PROGRAM_PATH;

namespace {

const std::string kGoldenDirectory = TORIN_SOURCE_DIR "/tests/end_to_end/golden/host/";

torin_test::ProgramRun RunIn(const std::string& directory, const std::string& spool,
                             std::vector<std::string> arguments) {
    torin_test::ProgramCall call;
    call.arguments = std::move(arguments);
    call.directory = directory;
    // A fixed time zone keeps the times in the logs independent of the machine.
    call.environment = {{"TZ", "UTC0"}, {"TORIN_HOME", std::nullopt}};
    call.spool_directory = spool;
    return torin_test::RunProgram(call);
}

}  // namespace

ToolTest::ToolTest() {
    fs::create_directory(scratch_.path() + "/work");
    // canonical needs a path that exists, so the directory is made first.
    work_ = fs::canonical(scratch_.path() + "/work").string();
    for (const char* name : {"catalogue.xml", "date-mode.xml", "piece-mode.xml"}) {
        fs::copy_file(kGoldenDirectory + name, work_ + "/" + name);
    }
}

torin_test::ProgramRun ToolTest::Host(const std::string& config, const std::string& script) {
    // The counter gives each run its own script file, kept outside work_.
    std::string path = scratch_.path() + "/run" + std::to_string(++runs_) + ".script";
    torin_test::WriteFile(path, script);
    return RunIn(work_, scratch_.path(),
                 {kHostProgram, "--plugin", TORIN_LOG_PLUGIN_PATH, "--config", config, path});
}

torin_test::ProgramRun ToolTest::Tool(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {kToolProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunIn(work_, scratch_.path(), words);
}

// If `out` has no newline, rfind gives npos, npos + 1 wraps to 0 and the result is empty.
std::vector<nlohmann::json> ToolTest::JsonLines(const std::string& out) {
    std::vector<nlohmann::json> values;
    // A last line still being written is left for the next read.
    std::istringstream lines(out.substr(0, out.rfind('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
        // The last argument turns exceptions off: a bad line gives a discarded value, which fails
        // the check below.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(value.is_object()) << line;
        values.push_back(value);
    }
    return values;
}

std::string ToolTest::LogFileEndingWith(const std::string& extension) const {
    std::string found;
    for (const std::string& name : torin_test::ListDirectory(LogDirectory())) {
        // The size is tested first, since the subtraction would wrap for a name shorter than the
        // extension.
        if (name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            EXPECT_TRUE(found.empty()) << "two files end with " << extension;
            found = LogDirectory() + "/" + name;
        }
    }
    EXPECT_FALSE(found.empty()) << "no file ends with " << extension;
    return found;
}

}  // namespace torin_log_test
