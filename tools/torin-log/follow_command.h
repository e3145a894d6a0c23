// torin-log follow: prints the records of a log directory (or of one log
// file) as they are written, each record as soon as it is whole. Every
// record reaches its file in one write, so the records read up to a file's
// end are complete; only a last line without its line feed (a write seen
// half done) waits for the next look.
//
// Files are known by their identity (device and inode), not their name: a
// file replaced under its name is read to its end through the stream that
// was open on it, and the new one from its start. What cannot be read is
// reported as a gap, on standard error and with --json in the stream: piece
// numbers skipped (pieces removed before they were seen), a file that became
// shorter, a file removed before it was read to its end.
#ifndef TORIN_LOG_TOOL_FOLLOW_COMMAND_H
#define TORIN_LOG_TOOL_FOLLOW_COMMAND_H

#include <string>

namespace torin_log_tool {

struct FollowOptions {
    std::string path;  // a log directory, or one log file
    bool json = false;
    bool raw = false;  // text output byte for byte (see VisibleText)
    // With json: a system error's packet and, for a text that is neither
    // UTF-8 nor GBK, the record's bytes (follow_packets.h).
    bool packets = false;
    // Print the records already in the files first; otherwise only those
    // written from now on.
    bool from_start = false;
    int interval_ms = 100;  // how often the directory is looked at without inotify
};

// Runs until SIGINT or SIGTERM, or until standard output fails or its
// reader is gone: 0 when stopped and nothing was reported, 2 otherwise.
int RunFollow(const FollowOptions& options);

}  // namespace torin_log_tool

#endif
