/*
 * Starts a service from the default HostStart, then lets tests change its naming settings in
 * place, put records through its file set and read back names and paths. The other methods
 * dereference `log_`, so they need the start in the constructor to have succeeded; a failed one is
 * reported as a test failure.
 */
#include "support/log_files_fixture.h"

#include "support/host_start.h"
#include "support/log_file_set_peer.h"

namespace torin_test {

LogFilesTest::LogFilesTest() {
    std::string error;
    log_ = StartServiceAsHost(HostStart{}, &error);  // "App-Svr-1-7"
    if (log_ == nullptr) ADD_FAILURE() << error;
}

void LogFilesTest::UsePieceMode(uint32_t piece_count, uint32_t max_size) {
    log_->settings.total_file_size.store(100);
    log_->settings.piece_count.store(piece_count);
    log_->settings.max_file_size.store(max_size);
}

void LogFilesTest::UseDatePieces(uint32_t max_size) {
    log_->files.is_piece.store(true);
    log_->settings.max_file_size.store(max_size);
}

bool LogFilesTest::Record(int kind, const std::string& text) {
    if (!log_->files.PrepareFile(kind)) return false;
    torin_log::CLogFile* file = log_->files.FileOfKind(kind);
    int length = static_cast<int>(text.size());
    bool written = file->Write(text.data(), length) == length;
    // Flush stands first so that it runs even after a short write.
    return file->Flush() && written;
}

std::string LogFilesTest::NameOf(int kind) const {
    return torin_log::LogFileSetTestPeer::file_names(log_->files)[kind];
}

std::string LogFilesTest::OpenPathOf(int kind) const {
    const char* path = log_->files.FileOfKind(kind)->GetPath();
    return path != nullptr ? path : "";
}

}  // namespace torin_test
