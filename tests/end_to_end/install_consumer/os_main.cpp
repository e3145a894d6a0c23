// Links the installed torin_os and calls it: the package configuration brings
// the libraries torin_os needs.
#include <cstdio>

#include "torin_os/os.h"

int main() {
    TORIN2::CThreadMutex mutex;
    mutex.Acquire();
    mutex.Release();
    std::printf("%s\n", TORIN2::IsDir(".") ? "torin_os" : "no directory");
    return 0;
}
