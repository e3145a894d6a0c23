#include "plugin/log_service.h"

#include <mutex>
#include <new>

#include "files/log_directory.h"
#include "manager/log_manager.h"
#include "platform/interface_call.h"
#include "platform/query_interface.h"
#include "plugin/fork_guard.h"
#include "plugin/log_ioc.h"

namespace torin_log {

namespace {

std::atomic<CLog*> the_service{nullptr};
// Serialises only the creation of the service object, so two threads that
// ask for it first at the same moment get the same one.
std::mutex creation_mutex;

}  // namespace

CLog::CLog() {
    // Published by GetLogServiceInstance once made: a thread that finds the
    // service finds it whole, with its management and argument objects.
    RegisterForkGuard();
    filter_set = new (std::nothrow) CFilter;
    manager = new (std::nothrow) CLogManager(this, files, settings, settings, counters);
    if (manager != nullptr) manager->AddRef();
    ioc = new (std::nothrow) CLogIoC;
    if (ioc != nullptr) ioc->AddRef();
}

CLog::~CLog() {
    // Only a test destroys the service: the next call creates a new one.
    CLog* self = this;
    the_service.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    delete filter_set;
    filter_set = nullptr;
    // Release frees nothing: the management and argument objects stay alive.
    if (manager != nullptr) manager->Release();
    if (ioc != nullptr) ioc->Release();
}

int CLog::QueryInterface(const char* id, IKnown** object) {
    return AnswerQueryInterface(
        id, object,
        {{torin::kLogServiceId, this}, {torin::kManagerId, manager}, {torin::kIoCId, ioc}}, {});
}

CLog* ExistingLogService() {
    return the_service.load(std::memory_order_acquire);
}

void HoldServiceCreation() {
    creation_mutex.lock();
}

void ReleaseServiceCreation() {
    creation_mutex.unlock();
}

CLog::ForkHolds CLog::HoldsForFork() {
    ForkHolds holds;
    if (manager != nullptr) holds.query = manager->query_lock();
    holds.group_count = files.GroupLocks(holds.groups);
    if (filter_set != nullptr) holds.filters = &filter_set->mutex;
    holds.texts[0] = &settings.app_name;
    holds.texts[1] = &settings.catalogue_path;
    holds.texts[2] = &files.file_prefix;
    holds.texts[3] = &files.used_prefixes;
    holds.texts[4] = &LogDirectorySetting();
    return holds;
}

CLog* GetLogServiceInstance() {
    CLog* service = the_service.load(std::memory_order_acquire);
    if (service != nullptr) return service;
    std::lock_guard<std::mutex> lock(creation_mutex);
    service = the_service.load(std::memory_order_acquire);
    if (service != nullptr) return service;
    // On failure the pointer stays empty and the next call tries again.
    service = new (std::nothrow) CLog;
    if (service != nullptr) the_service.store(service, std::memory_order_release);
    return service;
}

int InitLogService(void*, void*) {
    return platform::InterfaceCall(-1, [] {
        if (!EnterStartup()) return 0;
        CLog* log = GetLogServiceInstance();
        if (log == nullptr) return -1;
        return StartLogService(log->ConfigurationParts());
    });
}

}  // namespace torin_log
