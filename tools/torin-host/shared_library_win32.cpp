// SharedLibrary on LoadLibraryA/GetProcAddress.
#include <windows.h>

#include <algorithm>

#include "shared_library.h"

namespace torin_host {

namespace {

class Win32Library final : public SharedLibrary {
  public:
    explicit Win32Library(HMODULE module) : module_(module) {}
    void* FindSymbol(const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(module_, name));
    }

  private:
    HMODULE module_;
};

// The system's text for an error code, without its closing line break.
std::string ErrorText(DWORD code) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length != 0 && text != nullptr ? std::string(text, length) : "";
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, std::string* error) {
    // LoadLibrary takes a path with backslashes only.
    std::string native = path;
    std::replace(native.begin(), native.end(), '/', '\\');
    // The DLLs the plug-in imports are looked for beside it first.
    HMODULE module =
        LoadLibraryExA(native.c_str(), nullptr,
                       native.find('\\') != std::string::npos ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (module == nullptr) {
        if (error != nullptr) *error = ErrorText(GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32Library>(module);
}

}  // namespace torin_host
