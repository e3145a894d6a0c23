// Starting the log service as the framework's host does: the host
// configuration file is read through torin_config, its "plugin" and "pub"
// elements are handed to IIoC::Configure, then the init entry runs and the
// start notification (OnEvent 1) is sent.
#ifndef TORIN_HOST_SERVICE_SETUP_H
#define TORIN_HOST_SERVICE_SETUP_H

#include <ostream>
#include <string>

#include "plugin_loader.h"
#include "torin/config.h"

namespace torin_host {

// The root element of the host configuration at `path`, or null with one line
// in *error saying whether it is a directory, cannot be read or is not XML.
ConfigNode* LoadHostConfiguration(const std::string& path, std::string* error);

// The element named `name`: `root` itself or the first such element below it
// in document order; null when there is none.
ConfigNode* FindSection(ConfigNode* root, const char* name);

// Configures and starts the service, printing what each step answered. A
// section the configuration lacks is reported and skipped; the plug-in's own
// messages go to standard output as it writes them. Without `send_start` the
// start notification is left to the script.
void StartService(const LogPlugin& plugin, ConfigNode* root, bool send_start, std::ostream& out);

}  // namespace torin_host

#endif
