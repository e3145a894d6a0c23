#include "plugin/fork_guard.h"

#include <atomic>

#include "files/log_directory.h"
#include "manager/log_manager.h"
#include "platform/event_log.h"
#include "platform/fork_handlers.h"
#include "plugin/log_service.h"
#include "records/filter.h"

namespace torin_log {

namespace {

// The query, file-group and filter mutexes taken by the prepare handler, in
// the order taken. Only the forking thread touches them, between its prepare
// handler and its parent or child handler.
constexpr int kMaxHeld = kFileKindCount + 2;
TORIN2::CThreadMutex* held[kMaxHeld];
int held_count = 0;

void Hold(TORIN2::CThreadMutex* mutex) {
    if (mutex == nullptr || held_count == kMaxHeld) return;
    for (int i = 0; i < held_count; ++i) {
        if (held[i] == mutex) return;
    }
    mutex->Acquire();
    held[held_count++] = mutex;
}

// The group locks of the file groups, which the writers and the queries
// take, as the file set lists them.
GroupLock* held_groups[LogFileSet::kGroupCount];
size_t held_group_count = 0;

// The texts writers read beside their replacement.
constexpr int kTextCount = CLog::ForkHolds::kTextCount;
AtomicText* held_texts[kTextCount];

// The order is the one the service takes them in when it nests them: the
// creation lock, the queries' lock (a query takes the error log's group
// lock inside it), then the lock of a file group, then the event log. The
// filter set's lock is never held with another one. The texts' locks come
// first: a replacement may wait, holding its text's lock, for readers
// that are writers waiting for a group lock, so a text's lock is never
// waited for while a group lock is held.
void PrepareFork() {
    HoldServiceCreation();
    CLog* log = ExistingLogService();
    if (log != nullptr) {
        const CLog::ForkHolds holds = log->HoldsForFork();
        for (size_t i = 0; i < CLog::ForkHolds::kTextCount; ++i) held_texts[i] = holds.texts[i];
        for (AtomicText* text : held_texts) {
            if (text != nullptr) text->HoldForFork();
        }
        // A query in progress ends first: a child would otherwise find its
        // lock taken for ever.
        Hold(holds.query);
        held_group_count = holds.group_count;
        for (size_t i = 0; i < held_group_count; ++i) {
            held_groups[i] = holds.groups[i];
            held_groups[i]->Acquire();
        }
        Hold(holds.filters);
    }
    platform::HoldEventLogForFork();
}

void ReleaseAfterFork(bool in_child) {
    platform::ReleaseEventLogAfterFork();
    while (held_count > 0) held[--held_count]->Release();
    while (held_group_count > 0) {
        GroupLock* lock = held_groups[--held_group_count];
        if (in_child) {
            lock->ResetInChild();
        } else {
            lock->Release();
        }
    }
    for (int i = kTextCount; i-- > 0;) {
        if (held_texts[i] != nullptr) held_texts[i]->ReleaseAfterFork(in_child);
        held_texts[i] = nullptr;
    }
    ReleaseServiceCreation();
}

void ReleaseInParent() {
    ReleaseAfterFork(false);
}

void ReleaseInChild() {
    ReleaseAfterFork(true);
}

}  // namespace

void RegisterForkGuard() {
    static std::atomic<bool> registered{false};
    if (registered.exchange(true)) return;
    platform::RegisterForkHandlers(PrepareFork, ReleaseInParent, ReleaseInChild);
}

}  // namespace torin_log
