#include "platform/stream_write.h"

#include <io.h>

#include <climits>

namespace torin_log::platform {

size_t WriteToStreamFile(FILE* stream, const void* bytes, size_t length) {
    if (stream == nullptr) return 0;
    // A descriptor opened for appending is moved to the end by _write itself.
    const int descriptor = _fileno(stream);
    const char* next = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < length) {
        const size_t left = length - done;
        const unsigned chunk = left > INT_MAX ? INT_MAX : static_cast<unsigned>(left);
        const int wrote = _write(descriptor, next + done, chunk);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    return done;
}

}  // namespace torin_log::platform
