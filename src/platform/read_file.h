// Reading a file at given offsets through a descriptor of its own, so that
// a reader shares no stream position with the writers of the same file and
// holds none of their locks while it reads.
#ifndef TORIN_LOG_PLATFORM_READ_FILE_H
#define TORIN_LOG_PLATFORM_READ_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace torin_log::platform {

// What a file is: the same device and file number name the same file, even
// after it was renamed or another file took its name.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t number = 0;
    uint64_t size = 0;
    bool regular = false;
    // When the file last changed, in the system's own units (POSIX: the
    // status change time in nanoseconds, Windows: the last write time); a
    // write in place changes it without changing the size.
    int64_t changed = 0;

    bool SameFile(const FileIdentity& other) const {
        return device == other.device && number == other.number;
    }
};

class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { Close(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the existing file at `path` for reading only, never following a
    // final symbolic link, never waiting (a FIFO does not block), never
    // creating anything; not inherited by child processes. False when it
    // cannot be opened.
    bool Open(const char* path);
    // A descriptor of its own for the file `stream` has open, `path` being
    // that file's name: a file object of its own (opened by the name when
    // the name still leads to that file), so that the reader shares nothing
    // with the writers' descriptor, not even its reference count. False
    // when the stream is null or no descriptor can be had.
    bool OpenSameAs(FILE* stream, const char* path);
    void Close();
    bool is_open() const { return handle_ != kNoHandle; }

    // The file's identity and size now. False when closed or unknown.
    bool Identify(FileIdentity* identity) const;
    // Only the size now, the cheapest way the system offers (it takes none
    // of the locks the writers of the file take). False when unknown.
    bool Size(uint64_t* size) const;
    // Reads up to `length` bytes at `offset` (going on after short reads);
    // the count read, fewer at the end of the file or on an error.
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) const;

  private:
    // One read of at most `length` bytes at `offset`: the count read, 0 at
    // the end of the file or on an error (interruptions are retried).
    size_t ReadOnce(uint64_t offset, char* buffer, size_t length) const;

    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;  // a descriptor, or a Windows handle
};

// Where the next byte written through the descriptor of `stream` goes: for
// an append stream right after a write, the end of that write (even when
// other processes append to the same file). -1 when it cannot be told.
int64_t DescriptorPosition(FILE* stream);

// The end of the file open as `stream`, as the file is now (other processes
// may have appended since this one wrote): its size, and whether its last
// byte is not a line feed. `known` is the size this process expects; only
// when the size differs is the last byte read. False when it cannot be told.
// The descriptor's position may be left at the end: for an append stream, whose
// writes go to the end wherever it points, that changes nothing.
bool StreamFileEnd(FILE* stream, int64_t known, int64_t* end, bool* inside_line);

}  // namespace torin_log::platform

#endif
