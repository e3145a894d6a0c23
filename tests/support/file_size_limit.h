// A lowered file-size limit, so that a write past it fails after the bytes
// that fit, as on a disk that has just filled up (POSIX only).
#ifndef TORIN_TESTS_SUPPORT_FILE_SIZE_LIMIT_H
#define TORIN_TESTS_SUPPORT_FILE_SIZE_LIMIT_H

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>

namespace torin_test {

// Lowers the limit for its lifetime (SIGXFSZ ignored meanwhile) and lifts it
// again afterwards, or earlier with Lift().
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        struct rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Lift() {
        if (active_) setrlimit(RLIMIT_FSIZE, &previous_);
        active_ = false;
        if (previous_handler_ != SIG_ERR) std::signal(SIGXFSZ, previous_handler_);
        previous_handler_ = SIG_ERR;
    }
    bool active() const { return active_; }

  private:
    struct rlimit previous_ {};
    void (*previous_handler_)(int) = SIG_ERR;
    bool active_ = false;
};

}  // namespace torin_test

#endif
#endif
