/*
 * Finds the packet file an error record names and reads the packet from it. PacketPath gives the
 * path, or an empty string that Read accepts and answers with no bytes. Read keeps its files open
 * between calls.
 */
#include "packet_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace torin_log_tool {

std::string PacketPath(const std::string& error_log, const char* named) {
    if (named == nullptr || named[0] == '\0') return "";
    std::string name(named);
    // Both separators count, so a Windows path is cut to its last part on other systems too.
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (KindOfName(base) != torin_log::kKindBin) return "";
    std::filesystem::path beside = std::filesystem::path(error_log).parent_path() / base;
    std::error_code failure;
    return std::filesystem::is_regular_file(beside, failure) ? beside.string() : "";
}

std::string PacketFiles::Read(const std::string& path, int32_t packet_location,
                              int32_t packet_length) {
    if (path.empty() || packet_length <= 0 || packet_location <= 0) return "";
    // A new path gets an empty slot here, filled once; a failed open is not tried again.
    std::unique_ptr<ReadOnlyLogFile>& file = files_[path];
    if (!file) {
        file = std::make_unique<ReadOnlyLogFile>();
        file->Open(path);
    }
    if (!file->file().is_open()) return "";
    // Locations count from 1. Location 101 with length 50 covers offsets 100 to 150; a file of 120
    // bytes yields 20.
    const uint64_t first = static_cast<uint64_t>(packet_location) - 1;
    const uint64_t end = first + static_cast<uint64_t>(packet_length);
    // A file opened earlier has grown since (follow reads as the service writes).
    if (file->size() < end) file->Refresh();
    if (file->size() <= first) return "";
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(packet_length),
                                                             file->size() - first)),
                      '\0');
    // Cut to what was really read.
    bytes.resize(file->file().ReadAt(first, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace torin_log_tool
