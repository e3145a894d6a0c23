// The fixture of the end-to-end tests of torin-host: the built program runs
// scripts against the built plug-in in a temporary directory, and its
// answers and the files it leaves can be compared with golden transcripts
// under tests/end_to_end/golden/host/, with time stamps, dates, timings and the
// directory masked. For the test programs that are given the paths of the
// program, the plug-in and the sources (TORIN_HOST_PROGRAM_PATH,
// TORIN_LOG_PLUGIN_PATH, TORIN_SOURCE_DIR).
#ifndef TORIN_TESTS_SUPPORT_HOST_PROGRAM_FIXTURE_H
#define TORIN_TESTS_SUPPORT_HOST_PROGRAM_FIXTURE_H

#include <gtest/gtest.h>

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

namespace torin_test {

inline const std::string kHostProgram = TORIN_HOST_PROGRAM_PATH;
inline const std::string kPlugin = TORIN_LOG_PLUGIN_PATH;
inline const std::string kGoldenDirectory = TORIN_SOURCE_DIR "/tests/end_to_end/golden/host/";

using HostRun = ProgramRun;

// Files larger than this appear in a transcript as their size, their record
// count and their first records only.
inline constexpr size_t kLargestShownFile = 64 * 1024;
inline constexpr size_t kRecordsShownOfLargeFiles = 6;

inline std::string Hex(const std::string& bytes) {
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

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether `text` holds, at `at`, the characters of `shape`, in which each 'd'
// stands for a decimal digit.
inline bool HasShape(const std::string& text, size_t at, const char* shape) {
    for (size_t i = 0; shape[i] != '\0'; ++i, ++at) {
        if (at >= text.size()) return false;
        bool digit = text[at] >= '0' && text[at] <= '9';
        if (shape[i] == 'd' ? !digit : text[at] != shape[i]) return false;
    }
    return true;
}

inline constexpr char kTimeStampShape[] = "[dddd-dd-dd dd:dd:dd]\n";

// Where each record of a log file begins: at its time-stamp line.
inline std::vector<size_t> RecordStarts(const std::string& text) {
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
inline std::string MaskDates(const std::string& text) {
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
inline std::string MaskLine(const std::string& line) {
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

inline int CountRecords(const std::string& text) {
    return static_cast<int>(RecordStarts(text).size());
}

class HostProgramTest : public ::testing::Test {
  protected:
    HostProgramTest() {
        std::filesystem::create_directory(scratch_.path() + "/work");
        work_ = std::filesystem::canonical(scratch_.path() + "/work").string();
    }

    // Copies golden inputs into the working directory.
    void CopyInputs(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            std::filesystem::copy_file(kGoldenDirectory + name, work_ + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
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

inline std::vector<std::string> ScriptArguments(const std::string& config,
                                                const std::string& script) {
    return {"--plugin", kPlugin, "--no-start", "--config", config, script};
}

}  // namespace torin_test

#endif
