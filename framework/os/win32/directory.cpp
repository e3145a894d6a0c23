// Directories on Win32. A listing is a FindFirstFileA search; the search
// delivers its first entry together with the handle, so that entry waits in
// the listing until the first ReadDir.
#include <windows.h>

#include <cstring>
#include <new>

#include "torin_os/os.h"

namespace TORIN2 {

namespace {

// The state behind the opaque handle: OpenDir allocates it, ReadDir advances it and CloseDir frees
// it.
struct Listing {
    HANDLE search;
    WIN32_FIND_DATAA found;
    bool found_pending;
};

static_assert(sizeof(WIN32_FIND_DATAA::cFileName) <= sizeof(DirEntry::name),
              "a found name fits the entry record");

}  // namespace

bool IsDir(const char* path) {
    if (path == nullptr) return false;
    DWORD attributes = GetFileAttributesA(path);
    // The invalid value has every bit set, so without the first test a missing path would pass as
    // a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CreateDir(const char* path) {
    if (path == nullptr) return -1;
    // An existing directory also gives -1; GetErrorNo tells the cases apart.
    return CreateDirectoryA(path, nullptr) ? 0 : -1;
}

void ConvertDir(char* pattern) {
    if (pattern == nullptr) return;
    for (char* c = pattern; *c != '\0'; ++c) {
        if (*c == '/') *c = '\\';
    }
}

// Takes a search pattern such as "logs\*"; a bare directory path would find only the directory's
// own entry.
void* OpenDir(const char* pattern) {
    if (pattern == nullptr) return nullptr;
    Listing* listing = new (std::nothrow) Listing;
    if (listing == nullptr) return nullptr;
    listing->search = FindFirstFileA(pattern, &listing->found);
    if (listing->search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();  // kept for GetErrorNo
        delete listing;
        // The delete may change the thread's last error, so it is put back afterwards.
        SetLastError(error);
        return nullptr;
    }
    listing->found_pending = true;
    return listing;
}

bool ReadDir(void* handle, void* entry) {
    if (handle == nullptr || entry == nullptr) return false;
    Listing* listing = static_cast<Listing*>(handle);
    // The order of the tests matters: calling FindNextFileA while the first entry is pending would
    // lose it. False means the end or a failure.
    if (!listing->found_pending && !FindNextFileA(listing->search, &listing->found)) return false;
    listing->found_pending = false;
    DirEntry* out = static_cast<DirEntry*>(entry);
    std::memset(out, 0, sizeof(*out));
    // The zeroed record supplies the terminator that strncpy may leave out.
    std::strncpy(out->name, listing->found.cFileName, sizeof(out->name) - 1);
    out->not_regular = (listing->found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
    return true;
}

void CloseDir(void* handle) {
    if (handle == nullptr) return;
    Listing* listing = static_cast<Listing*>(handle);
    // The search handle lives in the listing, so it is closed before the listing is freed.
    FindClose(listing->search);
    delete listing;
}

}  // namespace TORIN2
