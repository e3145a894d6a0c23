/*
 * Keeps a pthread mutex inside the object's own byte storage, where the constructor builds it and
 * the other methods reach it by a cast; it must be unlocked when destroyed.
 */
#include <pthread.h>

#include <new>

#include "torin_os/os.h"

namespace TORIN2 {

static_assert(sizeof(pthread_mutex_t) <= 64, "mutex storage too small");

static pthread_mutex_t* Native(unsigned char* storage) {
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

CThreadMutex::CThreadMutex() {
    pthread_mutex_t* mutex = new (storage_) pthread_mutex_t;
    // Null attributes give the default type, which the owning thread must not lock again.
    pthread_mutex_init(mutex, nullptr);
}

CThreadMutex::~CThreadMutex() {
    pthread_mutex_destroy(Native(storage_));
}

void CThreadMutex::Acquire() {
    pthread_mutex_lock(Native(storage_));
}

void CThreadMutex::Release() {
    pthread_mutex_unlock(Native(storage_));
}

}  // namespace TORIN2
