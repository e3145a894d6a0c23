// Loading a shared library at run time and finding its exports.
//
// The host reaches the plug-in only through this interface, so a Windows
// implementation (LoadLibrary/GetProcAddress) can stand beside the POSIX one
// (dlopen/dlsym) without touching the callers.
#ifndef TORIN_HOST_SHARED_LIBRARY_H
#define TORIN_HOST_SHARED_LIBRARY_H

#include <memory>
#include <string>

namespace torin_host {

class SharedLibrary {
  public:
    // The library at `path`, or null with the system's reason in *error.
    static std::unique_ptr<SharedLibrary> Open(const std::string& path, std::string* error);

    // The address of the export `name`, or null when the library has none.
    virtual void* FindSymbol(const char* name) = 0;

    // The library stays loaded when the object goes: the plug-in's objects
    // live until the process ends.
    virtual ~SharedLibrary() = default;
};

}  // namespace torin_host

#endif
