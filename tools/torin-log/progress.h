// The progress line of a walk over large files: shown on standard error only
// when it is a terminal and the walk covers at least kProgressThreshold
// bytes, redrawn at most a few times a second, cleared at the end.
#ifndef TORIN_LOG_TOOL_PROGRESS_H
#define TORIN_LOG_TOOL_PROGRESS_H

#include <chrono>
#include <cstdint>

namespace torin_log_tool {

inline constexpr uint64_t kProgressThreshold = uint64_t{64} << 20;

class Progress {
  public:
    // A walk over `total_bytes` in `passes` passes; Update counts from 0 to
    // total_bytes * passes.
    explicit Progress(uint64_t total_bytes, uint64_t passes = 1);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` bytes of the total are behind the walk.
    void Update(uint64_t done);

  private:
    uint64_t bytes_;
    uint64_t total_;
    bool shown_;
    std::chrono::steady_clock::time_point next_draw_;
};

// Clears a progress line that is on the terminal, before another message.
void ClearProgressLine();
// The same before a record is shown, when standard output is a terminal too.
void ClearProgressLineBeforeOutput();

}  // namespace torin_log_tool

#endif
