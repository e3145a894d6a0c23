/*
 * Hands bytes straight to the stream's descriptor, looping until all are written or no more
 * progress is made.
 */
#include "platform/stream_write.h"

#include <unistd.h>

#include <cerrno>

namespace torin_log::platform {

size_t WriteToStreamFile(FILE* stream, const void* bytes, size_t length) {
    if (stream == nullptr) return 0;
    const int descriptor = fileno(stream);
    const char* next = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < length) {
        const ssize_t wrote = write(descriptor, next + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A result of 0 ends the loop as well, since repeating it could go on forever; the caller
        // sees a count below the length.
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    return done;
}

}  // namespace torin_log::platform
