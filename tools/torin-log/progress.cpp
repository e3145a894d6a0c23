/*
 * Draws and erases a one-line progress display on standard error. A Progress object decides once,
 * at construction, whether it draws at all; Update then redraws at a limited rate. The file-wide
 * flag records that a line is showing, so the free functions can erase it without the object.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace torin_log_tool {

namespace {

bool line_on_terminal = false;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(uint64_t total_bytes, uint64_t passes)
    : bytes_(total_bytes),
      total_(total_bytes * passes),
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
    // What was shown so far reaches the terminal first, above the line.
    std::cout.flush();
    constexpr double kMiB = 1024.0 * 1024.0;
    // The carriage return makes each draw overwrite the last one. The percentage runs over all
    // passes: the end of the first of two passes shows 50%, while the MiB figure stays the size of
    // one pass.
    std::fprintf(
        stderr, "\rtorin-log: %.0f MiB, %.0f%% done", static_cast<double>(bytes_) / kMiB,
        total_ > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total_) : 0.0);
    std::fflush(stderr);
    line_on_terminal = true;
}

void ClearProgressLine() {
    if (!line_on_terminal) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    line_on_terminal = false;
}

void ClearProgressLineBeforeOutput() {
    static const bool output_on_terminal = isatty(STDOUT_FILENO) == 1;
    if (output_on_terminal) ClearProgressLine();
}

}  // namespace torin_log_tool
