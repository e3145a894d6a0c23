// The fixture of the torin-log tests: a scratch directory in which the
// example host writes log files through the built plug-in, and the built
// tool run on them.
#ifndef TORIN_TESTS_END_TO_END_TORIN_LOG_TOOL_FIXTURE_H
#define TORIN_TESTS_END_TO_END_TORIN_LOG_TOOL_FIXTURE_H

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_environment.h"

namespace torin_log_test {

class ToolTest : public ::testing::Test {
  protected:
    ToolTest();

    // Runs torin-host with the configuration `config` of tests/golden/host/
    // (and its catalogue) on `script`, in the working directory.
    torin_test::ProgramRun Host(const std::string& config, const std::string& script);
    // Runs torin-log with `arguments` in the working directory.
    torin_test::ProgramRun Tool(const std::vector<std::string>& arguments);
    // Each whole line of `out` as a JSON object; a line that is none fails.
    static std::vector<nlohmann::json> JsonLines(const std::string& out);

    std::string LogDirectory() const { return work_ + "/log"; }
    // The one file of the log directory whose name ends with `extension`.
    std::string LogFileEndingWith(const std::string& extension) const;

    torin_test::ScratchDirectory scratch_;
    std::string work_;
    int runs_ = 0;
};

extern const char kToolProgram[];
extern const char kHostProgram[];

}  // namespace torin_log_test

#endif
