// CThreadMutex on a slim reader/writer lock taken exclusively: non-recursive,
// like the POSIX mutex, and it needs no destruction.
#include <windows.h>

#include <new>

#include "torin_os/os.h"

namespace TORIN2 {

static_assert(sizeof(SRWLOCK) <= 64, "mutex storage too small");

static SRWLOCK* Native(unsigned char* storage) {
    return reinterpret_cast<SRWLOCK*>(storage);
}

CThreadMutex::CThreadMutex() {
    InitializeSRWLock(new (storage_) SRWLOCK);
}

CThreadMutex::~CThreadMutex() = default;

void CThreadMutex::Acquire() {
    AcquireSRWLockExclusive(Native(storage_));
}

void CThreadMutex::Release() {
    ReleaseSRWLockExclusive(Native(storage_));
}

}  // namespace TORIN2
