// The few process facilities of the host that the C++ library lacks.
#ifndef TORIN_HOST_HOST_PLATFORM_H
#define TORIN_HOST_HOST_PLATFORM_H

#include <string>

namespace torin_host {

// The directory of the running program, with a trailing separator; empty
// when it cannot be found.
std::string ProgramDirectory();

// Removes the environment variable `name` from this process.
void UnsetEnvironmentVariable(const char* name);

}  // namespace torin_host

#endif
