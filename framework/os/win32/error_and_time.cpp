// The thread's last Win32 error and the C runtime's thread-safe local time.
#include <windows.h>

#include <ctime>

#include "torin_os/os.h"

namespace TORIN2 {

int32_t GetErrorNo() {
    return static_cast<int32_t>(GetLastError());
}

struct tm* localtime_r(const time_t* time, struct tm* result) {
    if (time == nullptr || result == nullptr) return nullptr;
    return localtime_s(result, time) == 0 ? result : nullptr;
}

}  // namespace TORIN2
