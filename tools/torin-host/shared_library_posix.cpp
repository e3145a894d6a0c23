// SharedLibrary on dlopen/dlsym.
#include <dlfcn.h>

#include "shared_library.h"

namespace torin_host {

namespace {

class PosixLibrary final : public SharedLibrary {
  public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    void* FindSymbol(const char* name) override { return dlsym(handle_, name); }

  private:
    void* handle_;
};

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, std::string* error) {
    // RTLD_NOW resolves every symbol at once, so a missing one fails here with a reason and not at
    // a later call. RTLD_LOCAL keeps the library's symbols from resolving those of libraries
    // loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read once and kept, because dlerror clears its message.
        const char* reason = dlerror();
        if (error != nullptr) *error = reason != nullptr ? reason : "unknown error";
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

}  // namespace torin_host
