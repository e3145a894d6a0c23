// The naming routine: the name each file kind must have at this moment.
#include "files/file_name.h"

#include <cstdio>
#include <ctime>

#include "files/log_directory.h"
#include "files/log_file_set.h"
#include "platform/file_system.h"
#include "platform/local_time.h"

namespace torin_log {

namespace {

constexpr const char* kExtensions[kFileKindCount] = {".log",  ".biz", ".bin",
                                                     ".bizx", ".err", ".warning"};
// Longest name of the piece that a rollover deletes.
constexpr size_t kOldPieceNameCapacity = 260;

}  // namespace

const char* FileExtension(int kind) {
    return kind >= 0 && kind < kFileKindCount ? kExtensions[kind] : "";
}

void FormatPieceName(char* buffer, size_t capacity, const char* prefix, uint32_t piece, int kind) {
    std::snprintf(buffer, capacity, "%s_%u%s", prefix, piece, FileExtension(kind));
}

namespace {

void FormatDate(char (&text)[48], const struct tm& local) {
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
}

}  // namespace

void FormatDateName(char* buffer, size_t capacity, const struct tm& local, const char* prefix,
                    int kind) {
    char date_text[48];
    FormatDate(date_text, local);
    std::snprintf(buffer, capacity, "%10s-%s%s", date_text, prefix, FileExtension(kind));
}

void LogFileSet::ComingFileName(int kind, char* name, size_t capacity) const {
    name[0] = '\0';
    if (kind < 0 || kind >= kFileKindCount) return;
    const AtomicText::Reading reading(file_prefix);
    const char* prefix = reading.GetOrEmpty();
    if (limits_.total_file_size.load(std::memory_order_relaxed) != 0) {
        const uint32_t piece = sequence_[kind];
        FormatPieceName(name, capacity, prefix, piece == kNoPieceNumber ? 0 : piece, kind);
        return;
    }
    if (is_piece.load(std::memory_order_relaxed)) return;
    const LocalTimeNow& now = CurrentLocalTime();
    if (now.converted) FormatDateName(name, capacity, now.local, prefix, kind);
}

bool LogFileSet::ComposeFileName(int kind, bool full, BeforeFileChange* before_change) {
    if (kind < 0 || kind >= kFileKindCount) return false;
    char* name = file_names_[kind];
    const char* extension = kExtensions[kind];

    // The prefix is read only when a name is composed: the common case
    // returns before.
    if (limits_.total_file_size.load(std::memory_order_relaxed) != 0) {
        if (!full && name[0] != '\0') return false;
        const AtomicText::Reading reading(file_prefix);
        const char* prefix = reading.GetOrEmpty();
        if (!full) {
            if (sequence_[kind] == kNoPieceNumber) sequence_[kind] = 0;
            FormatPieceName(name, kFileNameCapacity, prefix, sequence_[kind], kind);
            return true;
        }
        // Rollover: the next piece, and the one that leaves the window goes.
        sequence_[kind] = (sequence_[kind] + 1) % kNoPieceNumber;
        FormatPieceName(name, kFileNameCapacity, prefix, sequence_[kind], kind);
        uint32_t old_piece =
            (sequence_[kind] - limits_.piece_count.load(std::memory_order_relaxed) +
             kNoPieceNumber) %
            kNoPieceNumber;
        char old_name[kOldPieceNameCapacity];
        FormatPieceName(old_name, sizeof(old_name), prefix, old_piece, kind);
        LogDirectoryPath old_path;
        bool located = old_path.Build(old_name, limits_.file_mode.load(std::memory_order_relaxed));
        CLogFile* file = FileOfKind(kind);
        if (before_change != nullptr) before_change->BeforeChange();
        if (file != nullptr) file->Close();
        // A piece that is not there (or cannot be deleted) is no matter.
        if (located) platform::RemoveFile(old_path.text());
        return true;
    }

    // The conversion PrepareFile made and the record's time stamp uses, so
    // that the common case compares a date and converts nothing within a
    // second, and the record lands in the file of its own date.
    const LocalTimeNow& now = LastLocalTime();
    if (!now.converted) return false;
    const struct tm& local = now.local;
    // The whole date is compared: the same day of another month is a new day.
    const int32_t date = now.date;
    if (last_date_[kind] != date) {
        last_date_[kind] = date;
        last_day_[kind] = local.tm_mday;
    } else if (!full) {
        return false;
    }
    const AtomicText::Reading reading(file_prefix);
    const char* prefix = reading.GetOrEmpty();
    if (is_piece.load(std::memory_order_relaxed)) {
        char date_text[48];
        FormatDate(date_text, local);
        std::snprintf(name, kFileNameCapacity, "%10s-%s_%d-%d-%d%s", date_text, prefix,
                      local.tm_hour, local.tm_min, local.tm_sec, extension);
    } else {
        FormatDateName(name, kFileNameCapacity, local, prefix, kind);
    }
    return true;
}

}  // namespace torin_log
