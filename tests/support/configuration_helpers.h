// Helpers of the configuration tests: handing sections to the service,
// controlling environment variables, reading what went to standard output.
#ifndef TORIN_TESTS_SUPPORT_CONFIGURATION_HELPERS_H
#define TORIN_TESTS_SUPPORT_CONFIGURATION_HELPERS_H

#include <functional>
#include <string>

#include "torin/config.h"

namespace torin_test {

// The root element of `xml`, parsed by the torin_config stand-in (a test
// failure when it does not parse).
ConfigNode* ParseSection(const std::string& xml);

// Configure(section, root of `xml`) on the service's argument object.
int ConfigureSection(const char* section, const std::string& xml);

// Sets an environment variable (or unsets it, for a null value) and puts the
// previous state back when it goes.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::string previous_;
    bool was_set_;
};

// Everything `action` wrote to standard output.
std::string CaptureOutput(const std::function<void()>& action);

}  // namespace torin_test

#endif
