/*
 * Configuration text is parsed into a node tree and handed to the service singleton's argument
 * object, while environment changes and standard output are confined to a scope or a single call.
 */
#include "support/configuration_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/log_service_peer.h"
#include "torin_config/documents.h"

namespace torin_test {

namespace {

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value != nullptr ? value : "");  // "" removes it
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

}  // namespace

ConfigNode* ParseSection(const std::string& xml) {
    ConfigNode* root = torin_config::LoadText(xml.c_str());
    EXPECT_NE(root, nullptr) << "does not parse: " << xml;
    return root;
}

int ConfigureSection(const char* section, const std::string& xml) {
    ConfigNode* root = ParseSection(xml);
    // The parse failure is already recorded as a test failure, so 0 only keeps a null root from
    // Configure.
    if (root == nullptr) return 0;
    return torin_log::LogServiceTestPeer::ioc(torin_log::GetLogServiceInstance())
        ->Configure(section, root);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* previous = std::getenv(name);
    was_set_ = previous != nullptr;
    // Copied before SetVariable runs, since changing the environment may invalidate the pointer
    // getenv returned.
    if (was_set_) previous_ = previous;
    SetVariable(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    SetVariable(name_.c_str(), was_set_ ? previous_.c_str() : nullptr);
}

std::string CaptureOutput(const std::function<void()>& action) {
    // Text still buffered from earlier would otherwise land in the capture.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace torin_test
