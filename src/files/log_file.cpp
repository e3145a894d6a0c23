#include "files/log_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "files/event_log_report.h"
#include "platform/file_system.h"

namespace torin_log {

namespace {

constexpr int32_t kInitialMatchCapacity = 256;
// The event-log text of a failed open is cut to this many characters.
constexpr size_t kOpenFailureTextLength = 354;

void ReportOpenFailure(const char* path, int32_t error_no) {
    char text[kOpenFailureTextLength + 1];
    if (std::snprintf(text, sizeof(text), "open file[%s] failed, return=%d\n", path, error_no) <
        0) {
        text[0] = '\0';
    }
    ReportToEventLog(kEventSourceName, text, nullptr, true);
}

}  // namespace

CLogFile::CLogFile(const char* path) {
    match_offsets = new (std::nothrow) uint32_t[kInitialMatchCapacity]();
    // Without the array the reader must not believe it has room.
    match_capacity = match_offsets != nullptr ? kInitialMatchCapacity : 0;
    if (path != nullptr) Open(path);
}

CLogFile::~CLogFile() {
    Close();
    delete mutex;
    mutex = nullptr;
    delete[] match_offsets;
    match_offsets = nullptr;
}

FILE* CLogFile::Open(const char* new_path) {
    if (new_path == nullptr) return nullptr;
    // new_path may be this object's own path (a reopen): copy it before the
    // old one goes. Without the copy nothing is opened and nothing reported.
    OwnedText copy = CopyText(new_path);
    // Callers close first; an object never holds two streams.
    if (stream != nullptr) Close();
    if (copy == nullptr) return nullptr;

#ifdef _WIN32
    // N: the handle is not inherited by the processes the host starts.
    FILE* opened = std::fopen(copy.get(), "ab+N");
#else
    // e: closed in the programs the host's child processes run.
    FILE* opened = std::fopen(copy.get(), "ab+e");
#endif
    if (opened == nullptr) {
        int32_t error_no = TORIN2::GetErrorNo();
        ++open_failures;
        if (open_failures == 1) ReportOpenFailure(copy.get(), error_no);
        return nullptr;
    }
    std::free(path);
    path = copy.release();
    stream = opened;
    // Continue an existing file: the size is where its end lies.
    int64_t end = -1;
    if (platform::SeekStream(stream, 0, SEEK_END)) end = platform::StreamPosition(stream);
    size = end > 0 ? end : 0;
    stream_at_end = true;
    return stream;
}

bool CLogFile::Close() {
    if (stream == nullptr) return true;
    bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    std::free(path);
    path = nullptr;
    stream_at_end = false;
    return closed;
}

int CLogFile::Write(const void* data, int length) {
    if (stream == nullptr || data == nullptr || length <= 0) return 0;
    // The stream was opened for appending, so the bytes land at the end of
    // the file in any case; a positioning call is needed only after reading.
    if (!stream_at_end) {
        platform::SeekStream(stream, 0, SEEK_END);
        stream_at_end = true;
    }
    size_t written = std::fwrite(data, 1, static_cast<size_t>(length), stream);
    if (written < static_cast<size_t>(length)) {
        DiscardUnwritten();
    } else {
        size += static_cast<int64_t>(written);
    }
    return static_cast<int>(written);
}

bool CLogFile::Flush() {
    if (stream == nullptr) return true;
    if (std::fflush(stream) == 0) return true;
    DiscardUnwritten();
    return false;
}

void CLogFile::DiscardUnwritten() {
    // Whatever the stream still buffers would otherwise reach the file with
    // a later record. Closing may push it once more, right behind the bytes
    // that did get out; after the reopen nothing of it is left.
    if (path == nullptr) return;
    Open(path);
}

uint32_t CLogFile::GetPosition() const {
    return stream != nullptr ? static_cast<uint32_t>(size + 1) : 0;
}

bool CLogFile::SeekForReading(int64_t offset) {
    if (stream == nullptr) return false;
    stream_at_end = false;
    return platform::SeekStream(stream, offset, SEEK_SET);
}

CBaseLogFile::CBaseLogFile() {
    mutex = new (std::nothrow) TORIN2::CThreadMutex;
}

CBaseLogFile::~CBaseLogFile() {}

CBizLogFile::CBizLogFile() {
    mutex = new (std::nothrow) TORIN2::CThreadMutex;
}

CBizLogFile::~CBizLogFile() {}

}  // namespace torin_log
