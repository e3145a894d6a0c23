// The built-in example: what torin-host does without a configuration.
#ifndef TORIN_HOST_DEFAULT_RUN_H
#define TORIN_HOST_DEFAULT_RUN_H

#include <ostream>
#include <string>

namespace torin_host {

// Creates a new temporary working directory (printed), writes the example
// configuration and catalogue into it, starts the service from them and runs
// the example script: one record of every kind, the six management commands,
// the files with their contents, a short load. The directory is kept.
// Returns the exit status of the run.
int RunDefault(const std::string& plugin_path, std::ostream& out, std::ostream& errors);

}  // namespace torin_host

#endif
