// Writing to the file under a stdio stream without going through the
// stream's buffer: the log file objects keep their own buffer and hand each
// record to the operating system in one call.
#ifndef TORIN_LOG_PLATFORM_STREAM_WRITE_H
#define TORIN_LOG_PLATFORM_STREAM_WRITE_H

#include <cstddef>
#include <cstdio>

namespace torin_log::platform {

// Writes `length` bytes to the descriptor of `stream`, an append stream
// that has nothing of its own to write (so the system puts the bytes at the
// end of the file). Goes on after a partial write and after an
// interruption; stops at the first error. Returns how many bytes got out.
size_t WriteToStreamFile(FILE* stream, const void* bytes, size_t length);

}  // namespace torin_log::platform

#endif
