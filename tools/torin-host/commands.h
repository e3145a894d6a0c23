// The commands of a torin-host script, one handler each, and their help.
#ifndef TORIN_HOST_COMMANDS_H
#define TORIN_HOST_COMMANDS_H

#include <ostream>
#include <string>
#include <vector>

#include "event_formats.h"
#include "plugin_loader.h"

namespace torin_host {

// What a command works on: the loaded plug-in, the formats of its event
// catalogue and where answers go.
struct CommandContext {
    const LogPlugin* plugin;
    const EventFormats* formats;
    std::ostream* out;
};

// Runs the command `words` (its name first, at least one word). Returns false
// with a message in *error for bad input; the service's own answers, failed
// writes included, are printed and are no error of the script.
bool RunCommand(const CommandContext& context, const std::vector<std::string>& words,
                std::string* error);

// Every command with its synopsis, what it does and an example.
void PrintCommandHelp(std::ostream& out);

}  // namespace torin_host

#endif
