/*
 * Implements the directory calls, the error number and the local-time conversion on POSIX. A
 * listing runs from OpenDir through ReadDir until that returns false, then to CloseDir, which
 * frees the Listing behind the opaque handle. OpenDir does not translate backslashes, so
 * ConvertDir has to come before it for patterns that hold them.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "torin_os/os.h"

namespace TORIN2 {

namespace {

// The directory part of a search pattern: everything before the last '*'.
std::string DirectoryOfPattern(const char* pattern) {
    std::string dir(pattern);
    std::string::size_type star = dir.rfind('*');
    if (star != std::string::npos) dir.erase(star);
    if (dir.empty()) dir = ".";
    return dir;
}

struct Listing {
    DIR* dir;
    std::string path;  // ends with '/'
};

}  // namespace

bool IsDir(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int CreateDir(const char* path) {
    if (path == nullptr) return -1;
    // Creates one level: a missing parent, or a directory that already exists, gives -1.
    return mkdir(path, 0755) == 0 ? 0 : -1;
}

void ConvertDir(char* pattern) {
    if (pattern == nullptr) return;
    for (char* c = pattern; *c != '\0'; ++c) {
        if (*c == '\\') *c = '/';
    }
}

void* OpenDir(const char* pattern) {
    if (pattern == nullptr) return nullptr;
    std::string path = DirectoryOfPattern(pattern);
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return nullptr;
    // ReadDir appends entry names directly to this path.
    if (path.back() != '/') path += '/';
    return new Listing{dir, path};
}

bool ReadDir(void* handle, void* entry) {
    if (handle == nullptr || entry == nullptr) return false;
    Listing* listing = static_cast<Listing*>(handle);
    struct dirent* next = readdir(listing->dir);
    if (next == nullptr) return false;
    DirEntry* out = static_cast<DirEntry*>(entry);
    std::memset(out, 0, sizeof(*out));
    // Copying at most 267 bytes into the cleared record keeps the name NUL-terminated.
    std::strncpy(out->name, next->d_name, sizeof(out->name) - 1);
    bool regular;
    // Some file systems report no type, so the entry is looked up instead. lstat does not follow
    // links, so a symbolic link counts as not regular either way.
    if (next->d_type == DT_UNKNOWN) {
        struct stat info;
        std::string full = listing->path + next->d_name;
        regular = lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    } else {
        regular = next->d_type == DT_REG;
    }
    out->not_regular = regular ? 0 : 1;
    return true;
}

void CloseDir(void* handle) {
    if (handle == nullptr) return;
    Listing* listing = static_cast<Listing*>(handle);
    closedir(listing->dir);
    delete listing;
}

int32_t GetErrorNo() {
    return errno;
}

struct tm* localtime_r(const time_t* time, struct tm* result) {
    return ::localtime_r(time, result);
}

}  // namespace TORIN2
