// torin-log follow: prints the records of a log directory as they are
// written, across rollovers and new files, each record as soon as it is
// whole. Every record reaches its file in one write, so the records read up
// to a file's end are complete; only a last line without its line feed (a
// write seen half done) waits for the next look.
#ifndef TORIN_LOG_TOOL_FOLLOW_COMMAND_H
#define TORIN_LOG_TOOL_FOLLOW_COMMAND_H

#include <string>

namespace torin_log_tool {

struct FollowOptions {
    std::string directory;
    bool json = false;
    // With json: a system error's packet and, for a text that is neither
    // UTF-8 nor GBK, the record's bytes (follow_packets.h).
    bool packets = false;
    // Print the records already in the files first; otherwise only those
    // written from now on.
    bool from_start = false;
    int interval_ms = 100;  // how often the directory is looked at
};

// Runs until SIGINT or SIGTERM; 0 then, 2 when the directory is missing.
int RunFollow(const FollowOptions& options);

}  // namespace torin_log_tool

#endif
