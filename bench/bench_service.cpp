/*
 * Starts the logging service with a one-event catalogue and then works on the files it leaves:
 * finding them by extension, counting their records and emptying them. Counting loads each file
 * whole into memory. A failed start or truncation ends the process through Fail, whereas an
 * unreadable file or directory gives an empty result and a count that grep cannot deliver gives
 * -1.
 */
#include "bench_service.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "format/error_log_records.h"
#include "plugin/log_service.h"
#include "support/host_start.h"

namespace torin_bench {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "benchmark set-up: %s\n", what.c_str());
    std::exit(1);
}

// Checks the shape only: a '0' in kShape accepts any digit and other characters must match
// themselves. "[2017-01-12 09:05:07]" passes; one extra character fails on length.
bool IsTimeStampLine(const char* line, size_t length) {
    static const char kShape[] = "[0000-00-00 00:00:00]";
    if (length != sizeof(kShape) - 1) return false;
    for (size_t i = 0; i < length; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (kShape[i] == '0' ? !digit : line[i] != kShape[i]) return false;
    }
    return true;
}

}  // namespace

ILogService* StartService() {
    unsetenv("TORIN_HOME");
    torin_test::HostStart start;
    // Field by field: the view's members do not come in the catalogue's
    // attribute order.
    torin_test::CatalogueEntry event;
    event.no = kEventNo;
    event.level = 1;
    event.module = kEventModule;
    event.description = kEventDescription;
    event.effect = kEventEffect;
    event.stratage = kEventStratage;
    event.format = kEventFormat;
    start.events = {event};
    start.app_name = "Bench";
    start.server_id = "1";
    std::string error;
    torin_log::CLog* log = torin_test::StartServiceAsHost(start, &error);
    if (log == nullptr) Fail(error);
    return log;
}

const std::vector<char>& Packet() {
    // Built once, on first use; C++ makes this initialisation thread-safe, so concurrent writers
    // may call Packet().
    static const std::vector<char> packet = [] {
        std::vector<char> bytes(kPacketLength);
        // The values wrap at 256, yet all 64 bytes differ and none is zero: the first zero would
        // come at i = 73 (512).
        for (int i = 0; i < kPacketLength; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
        return bytes;
    }();
    return packet;
}

std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension) {
    std::vector<std::string> paths;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return paths;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // The strict comparison skips a file named just ".log" and keeps the subtraction below
        // from wrapping.
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            paths.push_back(directory + "/" + name);
        }
    }
    closedir(listing);
    // readdir promises no order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

int64_t CountRecords(const std::vector<std::string>& paths) {
    int64_t records = 0;
    for (const std::string& path : paths) {
        const std::string text = ReadWholeFile(path);
        size_t begin = 0;
        while (begin < text.size()) {
            const char* end = static_cast<const char*>(
                std::memchr(text.data() + begin, '\n', text.size() - begin));
            const size_t length =
                end != nullptr ? end - (text.data() + begin) : text.size() - begin;
            if (IsTimeStampLine(text.data() + begin, length)) ++records;
            // Steps over the newline. For "ab\ncd" begin goes 0, 3, 6; passing the size of 5 ends
            // the loop, so an unterminated last line is still checked.
            begin += length + 1;
        }
    }
    return records;
}

void TruncateFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (truncate(path.c_str(), 0) != 0) Fail("cannot empty " + path);
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

long GrepFunctionIdLines(const std::string& path) {
    const std::string command =
        std::string("grep -c \"") + torin_log::kFunctionIdLabel + "\" '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    long count = -1;
    // popen succeeds even if the shell cannot find grep; the missing number reveals it. Grep's
    // exit status is no use here, as it is 1 for a valid count of 0.
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    pclose(pipe);
    return count;
}

const char* TakeFlag(int* argc, char** argv, const char* name) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < *argc; ++i) {
        // Requiring '=' right after the name keeps "--size" from matching "--size_mb=8".
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            // Points into the argument's own text, so it outlives the shift below; "--name=" gives
            // "", not null.
            const char* value = argv[i] + length + 1;
            for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
            --*argc;
            return value;
        }
    }
    return nullptr;
}

}  // namespace torin_bench
