// A service started as a host starts it, in date mode: its six file objects
// exist (unopened) and files are named for "App-Svr-1-7". For the tests of
// naming, rollover and retention.
#ifndef TORIN_TESTS_SUPPORT_LOG_FILES_FIXTURE_H
#define TORIN_TESTS_SUPPORT_LOG_FILES_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/log_service.h"
#include "support/test_environment.h"

namespace torin_test {

inline constexpr char kFilePrefix[] = "App-Svr-1-7";

class LogFilesTest : public ServiceTest {
  protected:
    LogFilesTest();

    // Piece mode with `piece_count` pieces of at most `max_size` bytes.
    void UsePieceMode(uint32_t piece_count, uint32_t max_size);
    // Date mode with the time of day in the names and pieces of `max_size`.
    void UseDatePieces(uint32_t max_size);

    // One record the way the writers put it: file-ready check, one Write,
    // one Flush. False when the check refused or the bytes did not all land.
    bool Record(int kind, const std::string& text);
    // The current name of `kind` and the file object's open path.
    std::string NameOf(int kind) const;
    std::string OpenPathOf(int kind) const;
    // scratch/log/<name>, and the content of that file.
    std::string LogPath(const std::string& name) const { return scratch_.LogPath(name); }
    std::string ReadLog(const std::string& name) const { return ReadFile(LogPath(name)); }
    // Names in the log directory, sorted.
    std::vector<std::string> LogNames() const { return ListDirectory(scratch_.path() + "/log"); }

    torin_log::CLog* log_ = nullptr;
};

}  // namespace torin_test

#endif
