// How torin-log follow waits: for a change in the log directory, told by
// inotify where the system has it (an idle wait then costs nothing), or for
// its interval; and in both for the reader of its output to go away.
#ifndef TORIN_LOG_TOOL_DIRECTORY_WATCH_H
#define TORIN_LOG_TOOL_DIRECTORY_WATCH_H

#include <set>
#include <string>

namespace torin_log_tool {

struct DirectoryChange {
    // Files came, went or were renamed (or the watch cannot tell): the
    // directory is to be listed again.
    bool relist = false;
    std::set<std::string> modified;  // names written to or cut
    bool output_gone = false;        // standard output is a pipe nobody reads
};

class DirectoryWatch {
  public:
    // `interval_ms`: how often the directory is looked at without inotify.
    DirectoryWatch(const std::string& directory, int interval_ms);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Until something changed, a signal came, or a second passed (with
    // inotify; the interval without it).
    DirectoryChange Wait();
    bool watching() const { return watch_ >= 0; }

  private:
    void StartWatching();
    void ReadEvents(DirectoryChange* change);

    std::string directory_;
    int interval_ms_;
    int inotify_ = -1;
    int watch_ = -1;
    bool output_is_pipe_ = false;
};

}  // namespace torin_log_tool

#endif
