// The argument sections and the event catalogue from arbitrary XML: the
// document's root handed to Configure as a "plugin" and as a "pub" section,
// its "plugin" and "pub" children as a host configuration holds them, and
// its children read as catalogue definitions.
//
// Input: the XML text.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "config/catalogue.h"
#include "config/configuration_state.h"
#include "fuzz_support.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"
#include "support/log_service_peer.h"
#include "support/service_reset.h"
#include "torin_config/documents.h"
#include "torin_config/testing.h"

namespace {

using torin_log::CLog;

// What the "plugin" section promises about the sizes it sets.
void CheckSizes(const CLog& log) {
    const uint32_t total = torin_log::LogServiceTestPeer::settings(&log).total_file_size.load();
    FUZZ_CHECK(total == 0 || (total >= 50 && total <= 2097152));
    if (total != 0)
        FUZZ_CHECK(torin_log::LogServiceTestPeer::settings(&log).piece_count.load() >= 1);
    FUZZ_CHECK(torin_log::LogServiceTestPeer::settings(&log).max_file_size.load() != 0);
    if (const char* path = torin_log::LogServiceTestPeer::settings(&log).catalogue_path.Get())
        FUZZ_CHECK(std::strlen(path) < 4096);
}

// The file-name prefix fits its 127 characters and names no directory.
void CheckNames(const CLog& log) {
    const char* prefix = torin_log::LogServiceTestPeer::files(&log).file_prefix.GetOrEmpty();
    FUZZ_CHECK(std::strlen(prefix) <= torin_log::kFilePrefixMaxLength);
    FUZZ_CHECK(std::strchr(prefix, '/') == nullptr && std::strchr(prefix, '\\') == nullptr);
    FUZZ_CHECK(std::strlen(torin_log::LogServiceTestPeer::settings(&log).app_name.GetOrEmpty()) <
               4096);
}

void CheckFilters(CLog& log) {
    for (torin_log::FilterArgument* argument =
             torin_log::LogServiceTestPeer::filter_arguments(&log).first();
         argument != nullptr; argument = argument->next.load()) {
        if (argument->fid) FUZZ_CHECK(log.FindFilterArgument(argument->fid.get()) != nullptr);
    }
}

void CheckCatalogue(const CLog& log) {
    for (const auto& [no, definition] :
         torin_log::LogServiceTestPeer::catalogue(&log).definitions()) {
        FUZZ_CHECK(no == definition.no);
        FUZZ_CHECK(definition.level <= 6);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    torin_fuzz::EnterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ConfigNode* root = torin_config::LoadText(text.c_str());
    if (root == nullptr) return 0;
    // Each input meets a fresh service, which goes with the input. The
    // start-up loads the catalogue file the arguments name; here the
    // catalogue is read from the input instead, never from a file.
    torin_log::startup_done.store(true);
    CLog* log = torin_log::GetLogServiceInstance();
    FUZZ_CHECK(log != nullptr && torin_log::LogServiceTestPeer::manager(log) != nullptr &&
               torin_log::LogServiceTestPeer::ioc(log) != nullptr);

    for (const char* section : {"plugin", "pub"}) {
        const int result = torin_log::LogServiceTestPeer::ioc(log)->Configure(section, root);
        FUZZ_CHECK(result == 1 || result == -1);
        if (ConfigNode* child = root->GetChild(section)) {
            const int child_result =
                torin_log::LogServiceTestPeer::ioc(log)->Configure(section, child);
            FUZZ_CHECK(child_result == 1 || child_result == -1);
        }
        CheckSizes(*log);
        CheckNames(*log);
    }
    CheckFilters(*log);

    torin_log::LogServiceTestPeer::catalogue(log).Load(root);
    CheckCatalogue(*log);

    torin_log::ResetLogServiceForTests();
    torin_config::ReleaseDocuments();
    return 0;
}
