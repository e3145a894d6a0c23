// torin_log.dll as a Windows host loads it: LoadLibraryA beside the program,
// GetProcAddress of the one export, the service reached through it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "scratch_directory.h"
#include "torin/ioc.h"
#include "torin/manager.h"
#include "torin/plugin.h"

namespace {

using GetInfoFunction = int (*)(int, LogServiceInfo*);

// Gives null when the DLL does not load or lacks the export, so callers must assert the result.
// The module handle is dropped without FreeLibrary: the DLL stays mapped, and the pointer and
// objects reached through it remain usable.
GetInfoFunction LoadPlugin() {
    std::string path = torin_win32_test::ProgramDirectory() + "torin_log.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << path << ": error " << GetLastError();
    if (module == nullptr) return nullptr;
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    return reinterpret_cast<GetInfoFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, kGetLogServiceInfoName)));
}

TEST(PluginDll, LoadsAndDescribesBothServices) {
    GetInfoFunction get_info = LoadPlugin();
    ASSERT_NE(get_info, nullptr);

    LogServiceInfo log{}, bizlog{}, beyond{};
    ASSERT_EQ(get_info(0, &log), 1);
    ASSERT_EQ(get_info(1, &bizlog), 1);
    // Indexes 0 and 1 are the whole table; 2 and a null destination both answer 0.
    EXPECT_EQ(get_info(2, &beyond), 0);
    EXPECT_EQ(get_info(0, nullptr), 0);
    EXPECT_STREQ(log.identifier, "com.corvane.torin.log");
    EXPECT_STREQ(bizlog.identifier, "com.corvane.torin.bizlog");
    EXPECT_EQ(log.version, 20090303u);
    EXPECT_STREQ(log.build_time, "Jan 12 2017 09:10:27");

    void* service = log.get_instance_entry();
    ASSERT_NE(service, nullptr);
    // Both descriptions lead to one shared object, not to an instance each.
    EXPECT_EQ(bizlog.get_instance_entry(), service);
}

TEST(PluginDll, ServiceAnswersItsInterfacesAcrossTheDllBoundary) {
    GetInfoFunction get_info = LoadPlugin();
    ASSERT_NE(get_info, nullptr);
    LogServiceInfo info{};
    ASSERT_EQ(get_info(0, &info), 1);
    // A cast from void* adjusts nothing, so this works only while the entry hands out the address
    // of the ILogService part itself.
    auto* service = static_cast<ILogService*>(info.get_instance_entry());
    ASSERT_NE(service, nullptr);

    IKnown* ioc = nullptr;
    IKnown* manager = nullptr;
    IKnown* unknown = nullptr;
    EXPECT_EQ(service->QueryInterface(torin::kIoCId, &ioc), 1);
    EXPECT_NE(ioc, nullptr);
    EXPECT_EQ(service->QueryInterface(torin::kManagerId, &manager), 1);
    EXPECT_NE(manager, nullptr);
    EXPECT_EQ(service->QueryInterface("com.corvane.torin.Nothing", &unknown), 0);
}

}  // namespace
