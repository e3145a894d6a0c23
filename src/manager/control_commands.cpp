// The operator's commands: list the commands, set the event threshold,
// report the settings, the current main log name and the event counters.
#include <cstring>
#include <optional>

#include "manager/log_manager.h"

namespace torin_log {

namespace {

constexpr int kScale = 4;

// The main log's current name, copied under the lock that guards its
// recomposition, so a name being rewritten is never seen half-written.
void CopyMainLogName(const LogFileSet& files, char (&name)[kFileNameCapacity]) {
    CBaseLogFile* log_file = files.log_file.load(std::memory_order_acquire);
    // Declared outside the `if` so that the lock, once taken, lasts until the function returns and
    // covers the copy. Without a log file there is no lock to take, and the name is copied as it
    // stands.
    std::optional<GroupLock::Holder> lock;
    if (log_file != nullptr) lock.emplace(log_file->group_lock);
    std::strncpy(name, files.FileName(kKindLog), kFileNameCapacity - 1);
    // strncpy writes no terminator when the name fills all the bytes it was given.
    name[kFileNameCapacity - 1] = '\0';
}

}  // namespace

int GetFuncList(CLogManager* manager, ManagementRequest*, ManagementResponse* response) {
    if (manager == nullptr || response == nullptr) return -1;
    response->AddField("function_id", 'S', 255, kScale);
    response->AddField("function_name", 'S', 255, kScale);
    // Each command adds its values in the order of the two fields above, so id and name must stay
    // paired; a command without a name still adds an empty string to keep the row complete.
    for (const auto& [id, entry] : manager->commands) {
        response->AddInt(static_cast<int>(id));
        response->AddString(entry.name ? entry.name.get() : "");
    }
    return 0;
}

int SetLevel(CLogManager* manager, ManagementRequest* request, ManagementResponse* response) {
    if (manager == nullptr || request == nullptr || response == nullptr) return -1;
    int level = request->GetInt("level");
    // The number alone cannot show whether the request had the field, so its presence is checked
    // separately and `level` counts only when it is there.
    bool present = request->FindField("level") != -1;
    // Levels 0 to 4 are accepted, the same five that GetLogInfo has counters for; 5 is refused.
    if (present && level >= 0 && level <= 4 && manager->owner != nullptr) {
        response->AddField("result", 'S', 255, kScale);
        manager->options.default_level.store(level, std::memory_order_relaxed);
        response->AddString("OK");
        return 0;
    }
    // A missing field, a level out of range and a manager without an owner all end here with the
    // same answer, and the threshold keeps its old value.
    response->AddField("error_no", 'S', 255, kScale);
    response->AddField("error_info", 'S', 255, kScale);
    response->AddInt(1);
    response->AddString("no such log level!");
    return -1;
}

int GetLogInfo(CLogManager* manager, ManagementRequest*, ManagementResponse* response) {
    if (manager == nullptr || response == nullptr) return -1;
    // Unlike SetLevel's refusal, this error returns 0, so a caller learns of it only from the
    // response's fields.
    if (manager->owner == nullptr) {
        response->AddField("error_no", 'S', 255, kScale);
        response->AddField("error_info", 'S', 255, kScale);
        response->AddInt(2);
        response->AddString("internal error:cannot get log service from log manager!");
        return 0;
    }

    static const char* const kCounterFields[2][5] = {
        {"count_before_start_debug", "count_before_start_event", "count_before_start_warning",
         "count_before_start_error", "count_before_start_crushed"},
        {"count_before_stop_debug", "count_before_stop_event", "count_before_stop_warning",
         "count_before_stop_error", "count_before_stop_crushed"}};
    // Fifteen fields are declared, five settings and two rows of five counters; the values below
    // must be added in exactly this order.
    response->AddField("filename", 'S', 255, kScale);
    response->AddField("level", 'I', 255, kScale);
    response->AddField("bizlevel", 'I', 255, kScale);
    response->AddField("isPiece", 'S', 255, kScale);
    response->AddField("maix_file_size", 'I', 255, kScale);
    for (const auto& row : kCounterFields) {
        for (const char* field : row) response->AddField(field, 'I', 255, kScale);
    }

    // The lock is held for the copy only, not while the response is built.
    char name[kFileNameCapacity];
    CopyMainLogName(manager->files, name);
    response->AddString(name);
    response->AddInt(manager->options.default_level.load(std::memory_order_relaxed));
    response->AddInt(manager->options.bizlog_level.load(std::memory_order_relaxed));
    response->AddString(manager->files.is_piece.load(std::memory_order_relaxed) ? "true" : "false");
    // No limit is all bits set, which the host sees as -1.
    response->AddInt(
        static_cast<int32_t>(manager->limits.max_file_size.load(std::memory_order_relaxed)));
    // Rows and levels run as in kCounterFields, so event_counts[1][2] fills
    // "count_before_stop_warning". Each counter is loaded on its own: events logged meanwhile may
    // show in some values and not in others.
    for (const auto& row : manager->counters.event_counts) {
        for (int level = 0; level < 5; ++level) {
            response->AddInt(row[level].load(std::memory_order_relaxed));
        }
    }
    return 0;
}

}  // namespace torin_log
