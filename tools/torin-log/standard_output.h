// Standard output of torin-log: std::cout writes through a buffer of its own
// that keeps the error of a failed write, so that a full disk or a reader
// that went away ends the run with status 2 and one line saying why.
#ifndef TORIN_LOG_TOOL_STANDARD_OUTPUT_H
#define TORIN_LOG_TOOL_STANDARD_OUTPUT_H

namespace torin_log_tool {

// Puts the buffer under std::cout; called once, first thing in main.
void InstallStandardOutput();

// True once a write to standard output failed (std::cout then fails too).
bool StandardOutputFailed();

// Standard output is a pipe whose reader went away before anything failed
// to be written: taken as a failed write (EPIPE).
void StandardOutputGone();

// Flushes standard output; when a write failed, reports it
// ("torin-log: standard output: No space left on device") and gives status
// 2, otherwise `status`.
int FinishStandardOutput(int status);

}  // namespace torin_log_tool

#endif
