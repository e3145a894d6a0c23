/*
 * Draws a progress line on standard error and rewrites it in place. Update holds redraws to one
 * per 200 ms through next_draw_, while line_on_terminal, shared by the whole process, tells
 * ClearProgressLine whether there is anything to erase.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace torin_log_tool {

namespace {

bool line_on_terminal = false;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(uint64_t total_bytes)
    : total_(total_bytes),
      shown_(total_bytes >= kProgressThreshold && isatty(STDERR_FILENO) == 1),
      next_draw_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
    if (shown_) ClearProgressLine();
}

void Progress::Update(uint64_t done) {
    if (!shown_) return;
    auto now = std::chrono::steady_clock::now();
    if (now < next_draw_) return;
    next_draw_ = now + kRedrawInterval;
    constexpr double kMiB = 1024.0 * 1024.0;
    std::fprintf(
        stderr, "\rtorin-log: %.0f of %.0f MiB (%.0f%%)", done / kMiB, total_ / kMiB,
        total_ > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total_) : 0.0);
    std::fflush(stderr);
    line_on_terminal = true;
}

void ClearProgressLine() {
    if (!line_on_terminal) return;
    // Goes back to column one, then erases to the end of the row.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    line_on_terminal = false;
}

}  // namespace torin_log_tool
