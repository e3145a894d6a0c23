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
#include <string>

#include "torin/ioc.h"
#include "torin/manager.h"
#include "torin/plugin.h"

namespace {

using GetInfoFunction = int (*)(int, LogServiceInfo*);

// Each test loads the plug-in afresh, but the loader hands back a library that is already in the
// process, so tests run in one process share the service and whatever state it has. Everything a
// test touches is reached from the one function looked up here, so the test links to none of the
// plug-in's own symbols.
class LoadedPlugin : public ::testing::Test {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests call get_info_
    // without checking it.
    void SetUp() override {
#ifdef _WIN32
        std::string path = TORIN_LOG_PLUGIN_PATH;
        // LoadLibrary expects backslashes in a path, while the build may supply forward slashes.
        std::replace(path.begin(), path.end(), '/', '\\');
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
        // Through void*: FARPROC and the export's own type are unrelated.
        get_info_ = reinterpret_cast<GetInfoFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, kGetLogServiceInfoName)));
#else
        // RTLD_NOW resolves function references at load time, so a missing one fails here and not
        // in the middle of a later test. RTLD_LOCAL keeps the plug-in's symbols out of the lookups
        // of libraries loaded later.
        void* handle = dlopen(TORIN_LOG_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        get_info_ = reinterpret_cast<GetInfoFunction>(dlsym(handle, kGetLogServiceInfoName));
#endif
        ASSERT_NE(get_info_, nullptr);
    }
    // The library is never unloaded: the service lives until the process ends.

    ILogService* CreateService() {
        // EXPECT is used because ASSERT returns without a value and so compiles only in void
        // functions. Repeated calls are expected to give the same object, not a new one.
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
    // Only this init entry is called; the log service's own is merely compared with it.
    EXPECT_EQ(bizlog.init_entry(nullptr, nullptr), 0);
    EXPECT_NE(log.init_entry, bizlog.init_entry);

    LogServiceInfo untouched;
    // The fill is neither zero nor a likely value, so a refused call that cleared the structure
    // would show up as well as one that filled it.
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

// Each of the three objects asked for each identifier: the object it
// answers with, or 0 and the out-pointer as the asker leaves it (the
// argument object clears it, the others keep it). A null out-pointer is
// always refused.
TEST_F(LoadedPlugin, EachObjectAnswersItsIdentifiers) {
    // The first three values are also indexes into objects; kNone is 3, one past the end, so it
    // must be tested for before any indexing.
    enum Object { kService, kManager, kIoC, kNone };
    ILogService* service = CreateService();
    ASSERT_NE(service, nullptr);
    IKnown* objects[3] = {service, nullptr, nullptr};
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.Manager", &objects[kManager]), 1);
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.IoC", &objects[kIoC]), 1);
    ASSERT_NE(objects[kManager], nullptr);
    ASSERT_NE(objects[kIoC], nullptr);
    EXPECT_NE(objects[kIoC], objects[kManager]);

    // The table is not symmetric: the IoC object leads to the manager, but the manager does not
    // lead back. The "LOG" row shows that case matters.
    struct Case {
        Object asker;
        const char* id;
        Object answer;
    } cases[] = {
        {kService, "com.corvane.torin.log", kService},
        {kService, "com.corvane.torin.Manager", kManager},
        {kService, "com.corvane.torin.IoC", kIoC},
        {kService, "com.corvane.torin.bizlog", kNone},
        {kService, "com.corvane.torin.LOG", kNone},
        {kService, "", kNone},
        {kService, "x", kNone},
        {kIoC, "com.corvane.torin.log", kService},
        {kIoC, "com.corvane.torin.Manager", kManager},
        {kIoC, "com.corvane.torin.IoC", kIoC},
        {kIoC, "com.corvane.torin.bizlog", kNone},
        {kManager, "com.corvane.torin.Manager", kManager},
        {kManager, "com.corvane.torin.log", kService},
        {kManager, "com.corvane.torin.IoC", kNone},
        {kManager, "com.corvane.torin.bizlog", kNone},
    };
    // Never dereferenced; being neither null nor a real object, it tells a kept pointer from a
    // cleared one.
    IKnown* const sentinel = reinterpret_cast<IKnown*>(0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("asker ") + std::to_string(c.asker) + ", \"" + c.id + "\"");
        IKnown* out = sentinel;
        const int answer = objects[c.asker]->QueryInterface(c.id, &out);
        if (c.answer == kNone) {
            EXPECT_EQ(answer, 0);
            // For "com.corvane.torin.bizlog", the IoC object leaves null here, while the manager
            // leaves 0x1234.
            EXPECT_EQ(out, c.asker == kIoC ? nullptr : sentinel);
        } else {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(out, objects[c.answer]);
        }
    }
    // All three askers answer both identifiers in the table above, so a 0 here can only come from
    // the null out-pointer.
    for (IKnown* asker : objects) {
        EXPECT_EQ(asker->QueryInterface("com.corvane.torin.log", nullptr), 0);
        EXPECT_EQ(asker->QueryInterface("com.corvane.torin.Manager", nullptr), 0);
    }
}

TEST_F(LoadedPlugin, ReservedSlotsAnswerOne) {
    ILogService* service = CreateService();
    IKnown* manager = nullptr;
    IKnown* ioc = nullptr;
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.Manager", &manager), 1);
    ASSERT_EQ(service->QueryInterface("com.corvane.torin.IoC", &ioc), 1);
    // The downcasts are unchecked and rely on each identifier having returned the matching
    // interface.
    EXPECT_EQ(static_cast<IIoC*>(ioc)->Reserved(nullptr, nullptr), 1);
    EXPECT_EQ(static_cast<IManager*>(manager)->Reserved(nullptr), 1);
}

TEST_F(LoadedPlugin, ReferenceCountsAreNotKept) {
    ILogService* service = CreateService();
    IKnown* manager = nullptr;
    IKnown* ioc = nullptr;
    service->QueryInterface("com.corvane.torin.Manager", &manager);
    service->QueryInterface("com.corvane.torin.IoC", &ioc);
    // The cast gives the list a single element type, without which the loop would not compile.
    for (IKnown* object : {static_cast<IKnown*>(service), manager, ioc}) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(object->AddRef(), 1);
            EXPECT_EQ(object->Release(), 1);
            // The second Release is deliberate: five rounds make 5 AddRef and 10 Release calls,
            // which would take a real count below zero and destroy the object.
            EXPECT_EQ(object->Release(), 1);
        }
    }
    IKnown* again = nullptr;
    EXPECT_EQ(service->QueryInterface("com.corvane.torin.Manager", &again), 1);
    EXPECT_EQ(again, manager);
}

}  // namespace
