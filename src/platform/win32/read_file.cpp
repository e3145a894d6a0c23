/*
 * Reads files through a Win32 handle stored as an integer in the object. Open and OpenSameAs first
 * close what the object held and store a handle only on success, so a failed open leaves it
 * closed. Identify, Size and ReadOnce then work on that handle, while DescriptorPosition and
 * StreamFileEnd use the stream's own descriptor.
 */
#include "platform/read_file.h"

#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

namespace torin_log::platform {

namespace {

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

bool ReadOnlyFile::Open(const char* path) {
    Close();
    if (path == nullptr) return false;
    // Shared with the writers (and with a rename or delete); a reparse
    // point is opened as itself, not followed.
    HANDLE opened = CreateFileA(
        path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(opened);
    return true;
}

bool ReadOnlyFile::OpenSameAs(FILE* stream, const char*) {
    Close();
    if (stream == nullptr) return false;
    // This handle still belongs to the stream, so it is only borrowed for the reopening and must
    // not be closed here.
    const intptr_t original = _get_osfhandle(_fileno(stream));
    if (original == -1) return false;
    // A handle of its own with its own file pointer: a duplicate would share
    // the writer's, which the writer reads back after each packet.
    HANDLE copy = ReOpenFile(AsHandle(original), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (copy == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(copy);
    return true;
}

void ReadOnlyFile::Close() {
    if (handle_ == kNoHandle) return;
    CloseHandle(AsHandle(handle_));
    // Resetting the handle makes a second Close, such as the destructor's, do nothing instead of
    // closing a handle value the system may have reused.
    handle_ = kNoHandle;
}

bool ReadOnlyFile::Identify(FileIdentity* identity) const {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle_ == kNoHandle || identity == nullptr ||
        !GetFileInformationByHandle(AsHandle(handle_), &information)) {
        return false;
    }
    identity->device = information.dwVolumeSerialNumber;
    // The high half is widened before the shift, which would otherwise overflow 32 bits: high 1
    // and low 5 give 4294967301.
    identity->number = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity->size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    identity->regular = (information.dwFileAttributes &
                         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                        GetFileType(AsHandle(handle_)) == FILE_TYPE_DISK;
    identity->changed =
        static_cast<int64_t>((uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                             information.ftLastWriteTime.dwLowDateTime);
    return true;
}

bool ReadOnlyFile::Size(uint64_t* size) const {
    LARGE_INTEGER length;
    if (handle_ == kNoHandle || size == nullptr || !GetFileSizeEx(AsHandle(handle_), &length)) {
        return false;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

size_t ReadOnlyFile::ReadOnce(uint64_t offset, char* buffer, size_t length) const {
    // ReadFile counts in 32 bits, so a request above 1 GiB is cut to that and comes back as a
    // short read.
    const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    // The handle is synchronous, so the structure only carries the offset and ReadFile returns
    // when the read is done. At the end of the file it reports failure, which becomes 0 below.
    OVERLAPPED place = {};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), buffer, chunk, &got, &place)) return 0;
    return got;
}

int64_t DescriptorPosition(FILE* stream) {
    if (stream == nullptr) return -1;
    return _lseeki64(_fileno(stream), 0, SEEK_CUR);
}

bool StreamFileEnd(FILE* stream, int64_t known, int64_t* end, bool* inside_line) {
    if (stream == nullptr) return false;
    const int descriptor = _fileno(stream);
    struct _stati64 info {};
    if (_fstati64(descriptor, &info) != 0) return false;
    *end = static_cast<int64_t>(info.st_size);
    // Here inside_line is left untouched, so the caller's earlier value stands.
    if (*end == known) return true;
    *inside_line = false;
    if (*end == 0) return true;
    // For a file of 100 bytes this is offset 99. The read leaves the shared file pointer just past
    // that byte, which does not matter to append writes.
    const uint64_t offset = static_cast<uint64_t>(*end - 1);
    OVERLAPPED place = {};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    char last = '\n';
    DWORD got = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (!ReadFile(handle, &last, 1, &got, &place) || got != 1) return false;
    *inside_line = last != '\n';
    return true;
}

}  // namespace torin_log::platform
