/*
 * Decides whether a path names one of this service's own packet files and, if so, loads a byte
 * range of it into memory. Read clears the previous result first, then tries the current prefix
 * and, failing that, the earlier ones, and opens the file only after a match. A refused path, a
 * failed open or a failed allocation therefore leaves an empty packet.
 */
#include "query/packet_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/log_directory.h"
#include "files/log_file_set.h"
#include "files/packet_file_name.h"
#include "platform/file_system.h"
#include "platform/read_file.h"

namespace torin_log {

namespace {

bool IsSeparator(char c) {
    return c == platform::kPathSeparator || c == '/';
}

}  // namespace

bool IsOwnPacketFilePath(const char* path, const char* prefix) {
    if (path == nullptr || prefix == nullptr) return false;
    char directory[kLogPathCapacity];
    if (!ComposeLogDirectory(directory, sizeof(directory))) return false;
    const size_t directory_length = std::strlen(directory);
    if (std::strncmp(path, directory, directory_length) != 0) return false;
    const char* name = path + directory_length;
    // A separator in the rest of the path would mean a subdirectory or a climb through `..`, so
    // only a bare name after the directory text goes on to the name check.
    for (const char* at = name; *at != '\0'; ++at) {
        if (IsSeparator(*at)) return false;
    }
    return IsOwnPacketFileName(name, prefix);
}

namespace {

// IsOwnPacketFilePath for any of `prefixes`, one a line.
bool IsOwnPacketFilePathOfAny(const char* path, const char* prefixes) {
    if (prefixes == nullptr) return false;
    char prefix[kFilePrefixMaxLength + 1];
    for (const char* line = prefixes; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) end = line + std::strlen(line);
        const size_t length = static_cast<size_t>(end - line);
        // A line too long for the buffer is skipped, not cut, since a shortened prefix could match
        // other files.
        if (length < sizeof(prefix)) {
            std::memcpy(prefix, line, length);
            prefix[length] = '\0';
            if (IsOwnPacketFilePath(path, prefix)) return true;
        }
        if (*end == '\0') break;
        line = end + 1;
    }
    return false;
}

}  // namespace

void RecordPacket::Read(const char* path, const char* prefix, int32_t location, int32_t length,
                        const char* earlier_prefixes) {
    bytes_.reset();
    length_ = 0;
    if (location <= 0 || length <= 0) return;
    if (!IsOwnPacketFilePath(path, prefix) && !IsOwnPacketFilePathOfAny(path, earlier_prefixes)) {
        return;
    }
    platform::ReadOnlyFile file;
    platform::FileIdentity identity;
    if (!file.Open(path) || !file.Identify(&identity) || !identity.regular) return;
    const uint64_t first = static_cast<uint64_t>(location) - 1;
    if (identity.size <= first) return;
    // Clips the request to what the file holds: with size 100, location 91 and length 20, `first`
    // is 90 and 10 bytes are wanted. The size check above keeps the subtraction from wrapping.
    const size_t wanted = static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(length), identity.size - first));
    bytes_.reset(static_cast<char*>(std::malloc(wanted + 1)));
    if (!bytes_) return;
    length_ = static_cast<int32_t>(file.ReadAt(first, bytes_.get(), wanted));
}

}  // namespace torin_log
