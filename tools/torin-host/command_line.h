// The command line of torin-host and its usage text.
#ifndef TORIN_HOST_COMMAND_LINE_H
#define TORIN_HOST_COMMAND_LINE_H

#include <ostream>
#include <string>

namespace torin_host {

struct HostOptions {
    bool help = false;
    bool version = false;
    std::string plugin;  // empty: DefaultPluginPath()
    std::string config;  // empty: the built-in example run
    std::string script;  // empty or "-": standard input
    bool send_start = true;
    bool check = false;  // --check: the configuration is checked, not run
};

// Reads argv into *options, or returns false with a message in *error.
bool ParseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error);

// The usage, the options, the script syntax and every command.
void PrintUsage(std::ostream& out);

}  // namespace torin_host

#endif
