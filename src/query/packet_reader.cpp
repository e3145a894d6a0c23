#include "query/packet_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/packet_file_name.h"
#include "platform/file_system.h"
#include "platform/read_file.h"

namespace torin_log {

namespace {

constexpr size_t kDirectoryCapacity = 1024;

bool IsSeparator(char c) {
    return c == platform::kPathSeparator || c == '/';
}

}  // namespace

bool IsOwnPacketFilePath(const char* path, const char* prefix) {
    if (path == nullptr || prefix == nullptr) return false;
    char directory[kDirectoryCapacity];
    if (!platform::CurrentDirectory(directory, sizeof(directory))) return false;
    const size_t directory_length = std::strlen(directory);
    const size_t log_length = std::strlen(platform::kLogDirectory);
    if (std::strncmp(path, directory, directory_length) != 0 ||
        std::strncmp(path + directory_length, platform::kLogDirectory, log_length) != 0) {
        return false;
    }
    const char* name = path + directory_length + log_length;
    for (const char* at = name; *at != '\0'; ++at) {
        if (IsSeparator(*at)) return false;
    }
    return IsOwnPacketFileName(name, prefix);
}

void RecordPacket::Read(const char* path, const char* prefix, int32_t location, int32_t length) {
    bytes_.reset();
    length_ = 0;
    if (location <= 0 || length <= 0 || !IsOwnPacketFilePath(path, prefix)) return;
    platform::ReadOnlyFile file;
    platform::FileIdentity identity;
    if (!file.Open(path) || !file.Identify(&identity) || !identity.regular) return;
    const uint64_t first = static_cast<uint64_t>(location) - 1;
    if (identity.size <= first) return;
    const size_t wanted = static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(length), identity.size - first));
    bytes_.reset(static_cast<char*>(std::malloc(wanted + 1)));
    if (!bytes_) return;
    length_ = static_cast<int32_t>(file.ReadAt(first, bytes_.get(), wanted));
}

}  // namespace torin_log
