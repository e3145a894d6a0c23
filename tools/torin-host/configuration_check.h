// torin-host --check: reads a host configuration and the catalogue it names
// as the service would, and reports each mistake in one line with its line
// number: unknown elements and attributes (with the name likely meant),
// values the service reads otherwise than written, a missing "pub" section,
// a catalogue that cannot be found from the working directory, events
// defined twice. The service is not loaded.
#ifndef TORIN_HOST_CONFIGURATION_CHECK_H
#define TORIN_HOST_CONFIGURATION_CHECK_H

#include <ostream>
#include <string>

namespace torin_host {

// Checks the configuration at `config_path` (empty: the built-in example)
// and its catalogue; the findings and a closing summary go to `out`.
// Returns 0 when clean, 1 with warnings only, 2 when either file is
// unusable.
int RunConfigurationCheck(const std::string& config_path, std::ostream& out);

}  // namespace torin_host

#endif
