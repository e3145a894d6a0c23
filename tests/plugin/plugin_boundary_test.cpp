// The plug-in as a host sees it: loaded with dlopen (LoadLibrary on
// Windows), described by GetLogServiceInfo, objects reached through
// QueryInterface.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <string>
#else
#include <dlfcn.h>
#endif

#include <cstring>

#include "torin/ioc.h"
#include "torin/manager.h"
#include "torin/plugin.h"

namespace {

using GetInfoFunction = int (*)(int, LogServiceInfo*);

class LoadedPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        std::string path = TORIN_LOG_PLUGIN_PATH;
        std::replace(path.begin(), path.end(), '/', '\\');
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
        // Through void*: FARPROC and the export's own type are unrelated.
        get_info_ = reinterpret_cast<GetInfoFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, kGetLogServiceInfoName)));
#else
        void* handle = dlopen(TORIN_LOG_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        get_info_ = reinterpret_cast<GetInfoFunction>(dlsym(handle, kGetLogServiceInfoName));
#endif
        ASSERT_NE(get_info_, nullptr);
    }
    // The library is never unloaded: the service lives until the process ends.

    ILogService* CreateService() {
        LogServiceInfo info{};
        EXPECT_EQ(get_info_(0, &info), 1);
        return static_cast<ILogService*>(info.get_instance_entry());
    }

    GetInfoFunction get_info_ = nullptr;
};

TEST_F(LoadedPlugin, DescribesBothServicesAndNothingElse) {
    LogServiceInfo log{}, bizlog{};
    ASSERT_EQ(get_info_(0, &log), 1);
    ASSERT_EQ(get_info_(1, &bizlog), 1);
    EXPECT_STREQ(log.identifier, "com.corvane.torin.log");
    EXPECT_STREQ(bizlog.identifier, "com.corvane.torin.bizlog");
    for (const LogServiceInfo* info : {&log, &bizlog}) {
        EXPECT_EQ(info->version, 20090303u);
        EXPECT_STREQ(info->build_time, "Jan 12 2017 09:10:27");
        EXPECT_EQ(info->aux_entry(nullptr), 0);
        EXPECT_EQ(info->get_instance_entry, log.get_instance_entry);
    }
    EXPECT_EQ(bizlog.init_entry(nullptr, nullptr), 0);
    EXPECT_NE(log.init_entry, bizlog.init_entry);

    LogServiceInfo untouched;
    std::memset(&untouched, 0xAB, sizeof(untouched));
    LogServiceInfo copy = untouched;
    EXPECT_EQ(get_info_(2, &untouched), 0);
    EXPECT_EQ(get_info_(-1, &untouched), 0);
    EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof(copy)), 0);
    EXPECT_EQ(get_info_(0, nullptr), 0);
    EXPECT_EQ(get_info_(1, nullptr), 0);
}

TEST_F(LoadedPlugin, BothDescriptionsLeadToTheSameService) {
    LogServiceInfo log{}, bizlog{};
    get_info_(0, &log);
    get_info_(1, &bizlog);
    void* first = log.get_instance_entry();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bizlog.get_instance_entry(), first);
    EXPECT_EQ(log.get_instance_entry(), first);
}

TEST_F(LoadedPlugin, ServiceAnswersItsIdentifiers) {
    ILogService* service = CreateService();
    ASSERT_NE(service, nullptr);
    IKnown* found = nullptr;
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.log", &found), 1);
    EXPECT_EQ(found, static_cast<IKnown*>(service));

    IKnown* manager = nullptr;
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.Manager", &manager), 1);
    ASSERT_NE(manager, nullptr);
    IKnown* ioc = nullptr;
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.IoC", &ioc), 1);
    ASSERT_NE(ioc, nullptr);
    EXPECT_NE(ioc, manager);

    // Unanswered identifiers leave the out-pointer as it was.
    IKnown* sentinel = reinterpret_cast<IKnown*>(0x1234);
    for (const char* id : {"com.corvane.torin.bizlog", "com.corvane.torin.LOG", "", "x"}) {
        IKnown* out = sentinel;
        EXPECT_EQ(service->QueryInterface(id, &out), 0) << id;
        EXPECT_EQ(out, sentinel) << id;
    }
    EXPECT_EQ(service->QueryInterface("com.corvane.torin.log", nullptr), 0);
}

TEST_F(LoadedPlugin, ArgumentObjectAnswersAndClearsTheOutPointerOtherwise) {
    ILogService* service = CreateService();
    IKnown* ioc_known = nullptr;
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.IoC", &ioc_known), 1);
    IIoC* ioc = static_cast<IIoC*>(ioc_known);

    IKnown* out = nullptr;
    ASSERT_EQ(ioc->QueryInterface("com.corvane.torin.log", &out), 1);
    EXPECT_EQ(out, static_cast<IKnown*>(service));
    IKnown* manager = nullptr;
    service->QueryInterface("com.corvane.torin.Manager", &manager);
    ASSERT_EQ(ioc->QueryInterface("com.corvane.torin.Manager", &out), 1);
    EXPECT_EQ(out, manager);
    ASSERT_EQ(ioc->QueryInterface("com.corvane.torin.IoC", &out), 1);
    EXPECT_EQ(out, ioc_known);

    out = reinterpret_cast<IKnown*>(0x1234);
    EXPECT_EQ(ioc->QueryInterface("com.corvane.torin.bizlog", &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ioc->QueryInterface("com.corvane.torin.log", nullptr), 0);
    EXPECT_EQ(ioc->Reserved(nullptr, nullptr), 1);
}

TEST_F(LoadedPlugin, ManagerAnswersItselfAndTheService) {
    ILogService* service = CreateService();
    IKnown* manager_known = nullptr;
    service->QueryInterface("com.corvane.torin.Manager", &manager_known);
    IManager* manager = static_cast<IManager*>(manager_known);

    IKnown* out = nullptr;
    ASSERT_EQ(manager->QueryInterface("com.corvane.torin.Manager", &out), 1);
    EXPECT_EQ(out, manager_known);
    ASSERT_EQ(manager->QueryInterface("com.corvane.torin.log", &out), 1);
    EXPECT_EQ(out, static_cast<IKnown*>(service));
    IKnown* sentinel = reinterpret_cast<IKnown*>(0x1234);
    for (const char* id : {"com.corvane.torin.IoC", "com.corvane.torin.bizlog"}) {
        out = sentinel;
        EXPECT_EQ(manager->QueryInterface(id, &out), 0) << id;
        EXPECT_EQ(out, sentinel) << id;
    }
    EXPECT_EQ(manager->QueryInterface("com.corvane.torin.Manager", nullptr), 0);
    EXPECT_EQ(manager->Reserved(nullptr), 1);
}

TEST_F(LoadedPlugin, ReferenceCountsAreNotKept) {
    ILogService* service = CreateService();
    IKnown* manager = nullptr;
    IKnown* ioc = nullptr;
    service->QueryInterface("com.corvane.torin.Manager", &manager);
    service->QueryInterface("com.corvane.torin.IoC", &ioc);
    for (IKnown* object : {static_cast<IKnown*>(service), manager, ioc}) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(object->AddRef(), 1);
            EXPECT_EQ(object->Release(), 1);
            EXPECT_EQ(object->Release(), 1);
        }
    }
    IKnown* again = nullptr;
    EXPECT_EQ(service->QueryInterface("com.corvane.torin.Manager", &again), 1);
    EXPECT_EQ(again, manager);
}

}  // namespace
