// torin_os: the framework's operating-system library (our stand-in).
//
// Mutexes that serialise the log writers, the directory calls of the file
// layer, the host's last error number and a thread-safe local-time
// conversion. POSIX implementation in posix/, Win32 beside it.
#ifndef TORIN_OS_OS_H
#define TORIN_OS_OS_H

#include <cstdint>
#include <ctime>

#if defined(_WIN32) && defined(TORIN_OS_BUILDING)
#define TORIN_OS_API __declspec(dllexport)
#elif defined(_WIN32)
#define TORIN_OS_API __declspec(dllimport)
#else
#define TORIN_OS_API __attribute__((visibility("default")))
#endif

namespace TORIN2 {

// A non-recursive mutex owned by whoever creates it.
class TORIN_OS_API CThreadMutex {
  public:
    CThreadMutex();
    ~CThreadMutex();
    CThreadMutex(const CThreadMutex&) = delete;
    CThreadMutex& operator=(const CThreadMutex&) = delete;

    // Returns once the calling thread holds the mutex.
    void Acquire();
    void Release();

  private:
    alignas(16) unsigned char storage_[64];
};

// Holds `mutex` from construction to destruction (a null mutex holds nothing).
class CAutoMutex {
  public:
    explicit CAutoMutex(CThreadMutex* mutex) : mutex_(mutex) {
        if (mutex_ != nullptr) mutex_->Acquire();
    }
    ~CAutoMutex() {
        if (mutex_ != nullptr) mutex_->Release();
    }
    CAutoMutex(const CAutoMutex&) = delete;
    CAutoMutex& operator=(const CAutoMutex&) = delete;

  private:
    CThreadMutex* mutex_;
};

// A directory listing entry as ReadDir fills it: 272 bytes, the name from
// offset 0 (NUL-terminated), and at offset 268 a flag byte that is non-zero
// for entries that are not regular files.
struct DirEntry {
    char name[268];
    unsigned char not_regular;
    unsigned char reserved[3];
};
static_assert(sizeof(DirEntry) == 272, "the directory entry record is 272 bytes");
inline constexpr int kDirEntrySize = 272;
inline constexpr int kDirEntryFlagOffset = 268;

// True when `path` (ending with a separator) names an existing directory.
TORIN_OS_API bool IsDir(const char* path);
// Creates the directory `path` (ending with a separator); 0 on success.
TORIN_OS_API int CreateDir(const char* path);
// Makes a search pattern ("dir/*") fit for OpenDir, in place.
TORIN_OS_API void ConvertDir(char* pattern);
// Opens a listing of the directory of `pattern` ("dir/*"); null on failure.
TORIN_OS_API void* OpenDir(const char* pattern);
// Fills the 272-byte `entry` with the next entry; false at the end.
TORIN_OS_API bool ReadDir(void* handle, void* entry);
TORIN_OS_API void CloseDir(void* handle);
// The last error number of the calling thread.
TORIN_OS_API int32_t GetErrorNo();
// Local time of `time` into the caller's `result`.
TORIN_OS_API struct tm* localtime_r(const time_t* time, struct tm* result);

}  // namespace TORIN2

#endif
