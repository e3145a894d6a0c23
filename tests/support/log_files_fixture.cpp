/*
 * Starts a service for each test and lets the test switch naming modes, write records and read
 * back names. The mode helpers change the settings of the already running service through the test
 * peers, so they belong before the Record calls they are meant to affect.
 */
#include "support/log_files_fixture.h"

#include "support/host_start.h"
#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"

namespace torin_test {

LogFilesTest::LogFilesTest() {
    std::string error;
    log_ = StartServiceAsHost(HostStart{}, &error);  // "App-Svr-1-7"
    // ADD_FAILURE does not stop the test, and log_ stays null, which the helpers below do not
    // check.
    if (log_ == nullptr) ADD_FAILURE() << error;
}

void LogFilesTest::UsePieceMode(uint32_t piece_count, uint32_t max_size) {
    torin_log::LogServiceTestPeer::settings(log_).total_file_size.store(100);
    torin_log::LogServiceTestPeer::settings(log_).piece_count.store(piece_count);
    torin_log::LogServiceTestPeer::settings(log_).max_file_size.store(max_size);
}

void LogFilesTest::UseDatePieces(uint32_t max_size) {
    torin_log::LogServiceTestPeer::files(log_).is_piece.store(true);
    torin_log::LogServiceTestPeer::settings(log_).max_file_size.store(max_size);
}

bool LogFilesTest::Record(int kind, const std::string& text) {
    if (!torin_log::LogServiceTestPeer::files(log_).PrepareFile(kind)) return false;
    torin_log::CLogFile* file = torin_log::LogServiceTestPeer::files(log_).FileOfKind(kind);
    int length = static_cast<int>(text.size());
    bool written = file->Write(text.data(), length) == length;
    // Flush comes first in the condition so that it also runs after a short write.
    return file->Flush() && written;
}

std::string LogFilesTest::NameOf(int kind) const {
    return torin_log::LogFileSetTestPeer::file_names(
        torin_log::LogServiceTestPeer::files(log_))[kind];
}

std::string LogFilesTest::OpenPathOf(int kind) const {
    const char* path = torin_log::LogServiceTestPeer::files(log_).FileOfKind(kind)->GetPath();
    // A std::string must not be built from a null pointer, so a missing path becomes "".
    return path != nullptr ? path : "";
}

}  // namespace torin_test
