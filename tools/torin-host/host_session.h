// One run of the host: load the plug-in, read the configuration, start the
// service, run a script. The exit statuses of the program come from here.
#ifndef TORIN_HOST_HOST_SESSION_H
#define TORIN_HOST_HOST_SESSION_H

#include <istream>
#include <ostream>
#include <string>

#include "plugin_loader.h"

namespace torin_host {

enum ExitStatus {
    kExitOk = 0,
    kExitScriptErrors = 1,  // some script lines were bad; the others ran
    kExitUnusable = 2,      // no plug-in, no export, no configuration, bad command line
};

struct SessionSettings {
    std::string plugin_path;
    std::string config_path;
    bool send_start = true;
};

// Runs `script` (named `script_name` in messages) against a freshly started
// service. Answers go to `out`; the one-line reason of an unusable plug-in or
// configuration, and the script's bad lines, go to `errors`.
int RunHostSession(const SessionSettings& settings, std::istream& script,
                   const std::string& script_name, std::ostream& out, std::ostream& errors);
// The same with a plug-in already loaded from settings.plugin_path.
int RunHostSession(const LogPlugin& plugin, const SessionSettings& settings, std::istream& script,
                   const std::string& script_name, std::ostream& out, std::ostream& errors);

}  // namespace torin_host

#endif
