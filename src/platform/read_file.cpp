/*
 * Builds full reads from the single reads each platform supplies.
 */
#include "platform/read_file.h"

namespace torin_log::platform {

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
    if (!is_open() || buffer == nullptr) return 0;
    char* next = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t got = ReadOnce(offset + done, next + done, length - done);
        // ReadOnce reports the end of the file and an error alike as 0, so a short count does not
        // tell them apart.
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace torin_log::platform
