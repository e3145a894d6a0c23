#include "files/retention.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/file_name.h"
#include "files/log_directory.h"
#include "files/log_file_set.h"
#include "platform/characters.h"
#include "platform/file_system.h"
#include "torin_os/os.h"

namespace torin_log {

namespace {

// Where a dated name's prefix begins: after "yyyy-mm-dd-".
constexpr size_t kDatedPrefixOffset = 11;
// Longest path of a dated file that the scan deletes, terminator included.
constexpr size_t kDeletePathCapacity = 260;

// A signed decimal number from at most `width` characters: an optional sign,
// then the leading digits.
int ReadNumber(const char* text, int width) {
    int position = 0;
    bool negative = false;
    if (position < width && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    int value = 0;
    for (; position < width && IsDigit(text[position]); ++position) {
        value = value * 10 + (text[position] - '0');
    }
    return negative ? -value : value;
}

bool HasValidDate(const char* name) {
    for (int i = 0; i < 10; ++i) {
        if (!IsDigit(name[i]) && name[i] != '-') return false;  // also ends at the NUL
    }
    int year = ReadNumber(name, 4);
    int month = ReadNumber(name + 5, 2);
    int day = ReadNumber(name + 8, 2);
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int GroupOfExtension(const char* extension) {
    for (int kind = kKindLog; kind <= kKindBizx; ++kind) {
        if (std::strcmp(extension, FileExtension(kind)) == 0) return kind;
    }
    return -1;
}

}  // namespace

bool ParsePieceNumber(const char* text, uint32_t* number) {
    if (text == nullptr || !IsDigit(text[0])) return false;
    uint32_t value = 0;
    for (const char* c = text;; ++c) {
        value = value * 10 + static_cast<uint32_t>(*c - '0');
        char next = c[1];
        if (next == '\0' || next == '.') break;
        if (!IsDigit(next)) return false;
    }
    if (number != nullptr) *number = value;
    return true;
}

void CollectPieceFile(const char* name, const char* prefix, PieceNumberCollector* collector) {
    if (name == nullptr || prefix == nullptr || collector == nullptr) return;
    const char* dot = std::strrchr(name, '.');
    const char* underscore = std::strrchr(name, '_');
    if (dot == nullptr || underscore == nullptr) return;
    if (std::strncmp(name, prefix, std::strlen(prefix)) != 0) return;
    int group = GroupOfExtension(dot);
    if (group < 0) return;
    uint32_t number = 0;
    if (!ParsePieceNumber(underscore + 1, &number)) return;
    collector->Add(group, number);
}

bool IsDatedFileOf(const char* name, const char* prefix) {
    if (name == nullptr || prefix == nullptr || !HasValidDate(name)) return false;
    // "yyyy-mm-dd" alone has no 12th character.
    if (std::strlen(name) <= kDatedPrefixOffset) return false;
    const char* rest = name + kDatedPrefixOffset;
    size_t prefix_length = std::strlen(prefix);
    if (std::strncmp(rest, prefix, prefix_length) != 0) return false;
    // Only this application's own names: another application whose name
    // merely begins like this one's ("App-Svr-1-70") keeps its files.
    char after = rest[prefix_length];
    return after == '.' || after == '_';
}

uint32_t ResumedPieceNumber(uint32_t* numbers, int32_t count, uint32_t piece_count,
                            uint32_t current) {
    if (numbers == nullptr || count <= 0) return 0;
    std::sort(numbers, numbers + count);
    uint64_t first = numbers[0];
    uint64_t last = numbers[count - 1];
    uint64_t window = piece_count;
    bool near_wrap = last + window > kNoPieceNumber || last < window;
    if (!near_wrap) return numbers[count - 1];
    bool straddles = (last + window) % kNoPieceNumber > first;
    if (!straddles) return numbers[count - 1];
    // The pieces after the wrap are the newest: the largest one below the
    // window size.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (numbers[i] < piece_count) return numbers[i];
    }
    return current;
}

void LogFileSet::ScanOldLogFiles() {
    // The pattern is "<log directory>/*"; without the directory nothing is
    // scanned and every kind starts at piece 0.
    char pattern[kLogPathCapacity + 1];
    if (!ComposeLogDirectory(pattern, kLogPathCapacity)) return;
    std::strcat(pattern, "*");
    TORIN2::ConvertDir(pattern);
    void* listing = TORIN2::OpenDir(pattern);
    if (listing == nullptr) return;
    pattern[std::strlen(pattern) - 1] = '\0';  // the directory, ending in the separator

    const AtomicText::Reading reading(file_prefix);
    const char* prefix = reading.GetOrEmpty();
    uint32_t window = limits_.piece_count.load(std::memory_order_relaxed);
    PieceNumberCollector collector(window);
    if (!collector.ok()) {
        TORIN2::CloseDir(listing);
        return;
    }
    TORIN2::DirEntry entry;
    while (TORIN2::ReadDir(listing, &entry)) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&entry);
        if (bytes[TORIN2::kDirEntryFlagOffset] != 0) continue;
        entry.name[sizeof(entry.name) - 1] = '\0';
        if (HasValidDate(entry.name)) {
            if (IsDatedFileOf(entry.name, prefix)) {
                char path[kDeletePathCapacity];
                int path_length = std::snprintf(path, sizeof(path), "%s%s", pattern, entry.name);
                // A cut path would name another file: such a file stays.
                if (path_length >= 0 && static_cast<size_t>(path_length) < sizeof(path)) {
                    platform::RemoveFile(path);
                }
            }
            continue;  // a dated name is never a piece
        }
        CollectPieceFile(entry.name, prefix, &collector);
    }
    TORIN2::CloseDir(listing);

    for (int group = 0; group < PieceNumberCollector::kGroupCount; ++group) {
        sequence_[group] = ResumedPieceNumber(collector.Numbers(group), collector.Count(group),
                                              window, sequence_[group]);
    }
}

}  // namespace torin_log
