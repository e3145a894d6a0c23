/*
 * Waits with a single poll on the inotify descriptor and, when output is a pipe or socket, on
 * standard output. While the watch holds, events decide what is reported; without it each Wait
 * sleeps the interval, asks for a relist and tries to watch again. watch_ is the switch between
 * the two modes: ReadEvents sets it to -1 when the directory goes, and StartWatching sets it anew.
 */
#include "directory_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace torin_log_tool {

namespace {

constexpr uint32_t kRelistEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr int kWatchedWaitMs = 1000;

}  // namespace

DirectoryWatch::DirectoryWatch(const std::string& directory, int interval_ms)
    : directory_(directory), interval_ms_(interval_ms) {
    struct stat output;
    output_is_pipe_ = fstat(STDOUT_FILENO, &output) == 0 &&
                      (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    StartWatching();
}

DirectoryWatch::~DirectoryWatch() {
    if (inotify_ >= 0) close(inotify_);
}

void DirectoryWatch::StartWatching() {
    if (inotify_ < 0 || watch_ >= 0) return;
    // On failure watch_ stays -1, which keeps Wait on the interval until a later try succeeds.
    watch_ =
        inotify_add_watch(inotify_, directory_.c_str(), kRelistEvents | IN_MODIFY | IN_ONLYDIR);
}

DirectoryChange DirectoryWatch::Wait() {
    DirectoryChange change;
    const bool watched = watching();
    pollfd waited[2];
    nfds_t count = 0;
    if (watched) waited[count++] = pollfd{inotify_, POLLIN, 0};
    // A pipe's writing end reports POLLERR once its reader closed it.
    if (output_is_pipe_) waited[count++] = pollfd{STDOUT_FILENO, 0, 0};
    // With nothing to wait on, count is 0 and poll is a plain sleep. A timeout or a signal gives 0
    // or -1, and revents is then not looked at.
    int ready = poll(waited, count, watched ? kWatchedWaitMs : interval_ms_);
    // Standard output was added last, so it is at count - 1 whether or not inotify takes the first
    // place.
    if (ready > 0 && output_is_pipe_ && (waited[count - 1].revents & (POLLERR | POLLHUP)) != 0) {
        change.output_gone = true;
    }
    if (watched) {
        if (ready > 0 && (waited[0].revents & POLLIN) != 0) ReadEvents(&change);
    } else {
        change.relist = true;
        // The directory may be back (removed and made again): watched anew,
        // with a look at all of it.
        StartWatching();
    }
    return change;
}

void DirectoryWatch::ReadEvents(DirectoryChange* change) {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        ssize_t got = read(inotify_, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking: once the queue is drained, read fails with EAGAIN and
        // the loop ends here.
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                // A moved directory would still be watched under its new name, so the watch is
                // dropped. The removal queues an IN_IGNORED, which this loop also reads before
                // StartWatching can run; removing -1 then merely fails.
                inotify_rm_watch(inotify_, watch_);
                watch_ = -1;  // the directory itself went: looked at by interval
                change->relist = true;
            } else if ((event->mask & (kRelistEvents | IN_Q_OVERFLOW)) != 0) {
                change->relist = true;
            } else if ((event->mask & IN_MODIFY) != 0 && event->len > 0) {
                change->modified.insert(event->name);
            }
        }
    }
}

}  // namespace torin_log_tool
