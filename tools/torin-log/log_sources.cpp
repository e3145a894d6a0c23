/*
 * Finds the log files a command reads, sorts them and walks their records. ResolveOperands turns
 * the command line into entries, listing directories through ListLogDirectory. ReadOnlyLogFile
 * then opens an entry and remembers the file's size, and WalkLogFile feeds the records up to that
 * size to a visitor. Failures go to the Diagnostics passed in, so one bad operand does not keep
 * the others from being read.
 */
#include "log_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/file_name.h"
#include "platform/characters.h"

namespace torin_log_tool {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const char* end) {
    size_t length = std::strlen(end);
    // The size test comes first, as the subtraction would wrap for a name shorter than the
    // extension.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

int KindOfName(const std::string& name) {
    for (int kind = 0; kind < torin_log::kFileKindCount; ++kind) {
        if (EndsWith(name, torin_log::FileExtension(kind))) return kind;
    }
    return -1;
}

// Walks both names together, comparing runs of digits as numbers and other characters one by one.
// "a_9.log" comes before "a_10.log" because the run "9" is shorter than "10", though '9' sorts
// after '1'. Runs are never converted to integers, so their length cannot overflow anything.
bool WrittenBefore(const std::string& left, const std::string& right) {
    size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (torin_log::IsDigit(left[i]) && torin_log::IsDigit(right[j])) {
            size_t i_end = i, j_end = j;
            while (i_end < left.size() && torin_log::IsDigit(left[i_end])) ++i_end;
            while (j_end < right.size() && torin_log::IsDigit(right[j_end])) ++j_end;
            // Without leading zeros the longer run is the larger number.
            size_t i_first = i, j_first = j;
            while (i_first + 1 < i_end && left[i_first] == '0') ++i_first;
            while (j_first + 1 < j_end && right[j_first] == '0') ++j_first;
            if (i_end - i_first != j_end - j_first) return i_end - i_first < j_end - j_first;
            // Runs of equal length without leading zeros order as text just as they do as numbers.
            int order = left.compare(i_first, i_end - i_first, right, j_first, j_end - j_first);
            if (order != 0) return order < 0;
            // Equal numbers are skipped with their zeros, so "a_07" and "a_7" are equivalent:
            // neither is before the other.
            i = i_end;
            j = j_end;
            continue;
        }
        if (left[i] != right[j]) return left[i] < right[j];
        ++i;
        ++j;
    }
    // One name has run out, and the one with less left comes first.
    return left.size() - i < right.size() - j;
}

// Appends to `files` only once the whole directory has been read. An empty result still returns
// true, even when it is reported.
bool ListLogDirectory(const std::string& directory, const std::vector<int>& kinds,
                      std::vector<LogFileEntry>* files, Diagnostics& diagnostics,
                      bool report_empty) {
    std::error_code failure;
    if (!fs::is_directory(directory, failure)) {
        diagnostics.Error(directory + ": no such directory");
        return false;
    }
    std::vector<LogFileEntry> found;
    for (fs::directory_iterator it(directory, failure), end; !failure && it != end;
         it.increment(failure)) {
        // Has an error code of its own, because the loop ends on `failure`: an entry that cannot
        // be examined is skipped and the listing goes on.
        std::error_code regular_failure;
        if (!it->is_regular_file(regular_failure)) continue;
        std::string name = it->path().filename().string();
        int kind = KindOfName(name);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        std::error_code size_failure;
        uint64_t size = it->file_size(size_failure);
        // A file whose size cannot be read stays in the list with size 0.
        found.push_back(LogFileEntry{it->path().string(), name, kind, size_failure ? 0 : size});
    }
    if (failure) {
        diagnostics.Error(directory + ": cannot be read: " + failure.message());
        return false;
    }
    // Directory iteration has no defined order, so the written order comes from the names alone.
    std::sort(found.begin(), found.end(), [](const LogFileEntry& a, const LogFileEntry& b) {
        return WrittenBefore(a.name, b.name);
    });
    if (found.empty() && report_empty) {
        // "holds no .biz files", "holds no .log or .bizx files"; "log" for
        // more kinds.
        std::string names = "log";
        if (kinds.size() <= 2) {
            names = torin_log::FileExtension(kinds[0]);
            if (kinds.size() == 2)
                names += std::string(" or ") + torin_log::FileExtension(kinds[1]);
        }
        diagnostics.Error(directory + ": holds no " + names + " files");
    }
    // Each directory is sorted by itself and added behind the files of earlier operands.
    files->insert(files->end(), found.begin(), found.end());
    return true;
}

// Keeps the order of the operands and does not remove duplicates: a file named twice is listed
// twice. The result is empty when nothing could be resolved.
std::vector<LogFileEntry> ResolveOperands(const std::vector<std::string>& operands,
                                          const std::vector<int>& kinds, Diagnostics& diagnostics) {
    std::vector<LogFileEntry> files;
    if (operands.empty()) {
        ListLogDirectory("log", kinds, &files, diagnostics);
        return files;
    }
    for (const std::string& operand : operands) {
        std::error_code failure;
        fs::file_status status = fs::status(operand, failure);
        if (fs::is_directory(status)) {
            ListLogDirectory(operand, kinds, &files, diagnostics);
        } else if (fs::exists(status)) {
            uint64_t size = fs::file_size(operand, failure);
            // A file named directly may have kind -1; `kinds` filters only directory listings.
            files.push_back(LogFileEntry{operand, fs::path(operand).filename().string(),
                                         KindOfName(operand), failure ? 0 : size});
        } else {
            diagnostics.Error(operand + ": no such file or directory");
        }
    }
    return files;
}

uint64_t TotalSize(const std::vector<LogFileEntry>& files) {
    uint64_t total = 0;
    for (const LogFileEntry& file : files) total += file.size;
    return total;
}

bool ReadOnlyLogFile::Open(const std::string& path) {
    file_->Close();
    // Refresh must run before identity_.regular is read, since it fills identity_.
    return file_->Open(path.c_str()) && Refresh() && identity_.regular;
}

bool ReadOnlyLogFile::Refresh() {
    return file_->Identify(&identity_);
}

torin_log::ErrorLogSnapshot ReadOnlyLogFile::Snapshot() const {
    torin_log::ErrorLogSnapshot snapshot;
    // The snapshot refers to the same file object, so a later Open on this log also changes what
    // the snapshot reads. The identity is a copy and keeps the size of this moment.
    snapshot.file = file_;
    snapshot.identity = identity_;
    return snapshot;
}

bool WalkLogFile(const LogFileEntry& file, ReadOnlyLogFile& log, uint64_t offset,
                 torin_log::RecordVisitor& visitor, Diagnostics& diagnostics) {
    uint64_t end = 0;
    torin_log::WalkResult result =
        torin_log::WalkRecords(log.file(), log.size(), offset, visitor, &end);
    // Any other result counts as success.
    if (result == torin_log::WalkResult::kReadError || result == torin_log::WalkResult::kNoMemory) {
        diagnostics.Error(file.path + ": cannot be read");
        return false;
    }
    return true;
}

bool WalkLogFile(const LogFileEntry& file, torin_log::RecordVisitor& visitor,
                 Diagnostics& diagnostics) {
    ReadOnlyLogFile log;
    if (!log.Open(file.path)) {
        diagnostics.Error(file.path + ": cannot be opened");
        return false;
    }
    return WalkLogFile(file, log, 0, visitor, diagnostics);
}

void ReportBeforeFirstRecord(const LogFileEntry& file, uint64_t from, uint64_t to,
                             Diagnostics& diagnostics) {
    // `file.size` dates from the listing and the file may have grown since, hence >=. For a size
    // of 500, the range 0 to 500 means no record at all, while 0 to 120 is reported as 120 bytes
    // of damage.
    if (from == 0 && to >= file.size) {
        diagnostics.Error(file.path + ": not a log file of the torin_log service");
    } else {
        diagnostics.Damaged(file.path, from,
                            std::to_string(to - from) + " bytes before the first record");
    }
}

}  // namespace torin_log_tool
