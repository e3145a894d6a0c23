#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace torin_log::platform {

bool ReadOnlyFile::Open(const char* path) {
    // Reopening an object must not leak its earlier descriptor; after a failed open the object is
    // therefore closed.
    Close();
    if (path == nullptr) return false;
    int descriptor;
    do {
        // O_NONBLOCK keeps the open of a FIFO without a writer from waiting, and O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    handle_ = descriptor;
    return true;
}

bool ReadOnlyFile::OpenSameAs(FILE* stream, const char* path) {
    Close();
    if (stream == nullptr) return false;
    struct stat theirs;
    if (path != nullptr && fstat(fileno(stream), &theirs) == 0 && Open(path)) {
        struct stat ours;
        // The name may lead to another file by now, so device and inode decide. Both files are
        // open during the comparison, so an inode number cannot have been reused in between.
        if (fstat(static_cast<int>(handle_), &ours) == 0 && ours.st_dev == theirs.st_dev &&
            ours.st_ino == theirs.st_ino) {
            return true;
        }
        Close();
    }
    // Renamed or replaced since the writers opened it: their descriptor is
    // the only way to it.
    const int descriptor = fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return false;
    handle_ = descriptor;
    return true;
}

void ReadOnlyFile::Close() {
    if (handle_ == kNoHandle) return;
    close(static_cast<int>(handle_));
    // Makes a second Close harmless, such as the destructor's after an explicit one; the number
    // may by then belong to another file.
    handle_ = kNoHandle;
}

bool ReadOnlyFile::Identify(FileIdentity* identity) const {
    struct stat status;
    if (handle_ == kNoHandle || identity == nullptr ||
        fstat(static_cast<int>(handle_), &status) != 0) {
        return false;
    }
    identity->device = static_cast<uint64_t>(status.st_dev);
    identity->number = static_cast<uint64_t>(status.st_ino);
    identity->size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    identity->regular = S_ISREG(status.st_mode);
#ifdef __linux__
    identity->changed = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 +
                        static_cast<int64_t>(status.st_ctim.tv_nsec);
#else
    identity->changed = static_cast<int64_t>(status.st_ctime) * 1000000000;
#endif
    return true;
}

bool ReadOnlyFile::Size(uint64_t* size) const {
    if (handle_ == kNoHandle || size == nullptr) return false;
    // The position of this descriptor is nobody else's: pread ignores it.
    const off_t end = lseek(static_cast<int>(handle_), 0, SEEK_END);
    if (end < 0) return false;
    *size = static_cast<uint64_t>(end);
    return true;
}

size_t ReadOnlyFile::ReadOnce(uint64_t offset, char* buffer, size_t length) const {
    ssize_t got;
    do {
        // Does not test the handle itself; ReadAt does so before its loop.
        got = pread(static_cast<int>(handle_), buffer, length, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

int64_t DescriptorPosition(FILE* stream) {
    if (stream == nullptr) return -1;
    return static_cast<int64_t>(lseek(fileno(stream), 0, SEEK_CUR));
}

bool StreamFileEnd(FILE* stream, int64_t known, int64_t* end, bool* inside_line) {
    if (stream == nullptr) return false;
    const int descriptor = fileno(stream);
    // The end from the descriptor, not from fstat: on a file system with
    // fine-grained time stamps, a look at the file's times makes the next
    // write stamp the file anew, which costs that write several times the
    // look itself.
    const off_t size = lseek(descriptor, 0, SEEK_END);
    if (size < 0) return false;
    *end = static_cast<int64_t>(size);
    if (*end == known) return true;
    *inside_line = false;
    if (*end == 0) return true;
    char last = '\n';
    ssize_t got;
    do {
        got = pread(descriptor, &last, 1, static_cast<off_t>(*end - 1));
    } while (got < 0 && errno == EINTR);
    if (got != 1) return false;
    *inside_line = last != '\n';
    return true;
}

}  // namespace torin_log::platform
