// Running a script: one command a line, each echoed, then run; a bad line is
// reported with its line number and the lines after it still run.
#ifndef TORIN_HOST_SCRIPT_RUNNER_H
#define TORIN_HOST_SCRIPT_RUNNER_H

#include <istream>
#include <ostream>
#include <string>

#include "commands.h"

namespace torin_host {

// Runs every line of `script`. Each command line is echoed to the context's
// output as "> line"; blank and comment lines are skipped. A line that cannot
// be split or run is reported to `errors` as "torin-host: NAME:LINE: message".
// Returns the number of bad lines.
int RunScript(const CommandContext& context, std::istream& script, const std::string& name,
              std::ostream& errors);

}  // namespace torin_host

#endif
