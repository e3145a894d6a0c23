// handle_probe HANDLE PATH: whether this process holds HANDLE, as a number
// its parent gave, and whether it is the file at PATH. Exit status 0: it is
// (the handle was inherited); 1: it is not; 2: wrong arguments.
#include <windows.h>

#include <cstdlib>

namespace {

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE held = reinterpret_cast<HANDLE>(std::strtoull(argv[1], nullptr, 10));
    HANDLE named = CreateFileA(argv[2], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return 2;
    bool inherited = SameFile(held, named);
    CloseHandle(named);
    return inherited ? 0 : 1;
}
