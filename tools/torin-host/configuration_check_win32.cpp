// The check reads documents with pugixml for their line numbers, and the
// Windows build has no pugixml (its torin_config reads through XmlLite): the
// check is built where pugixml is (Linux).
#include <iostream>

#include "configuration_check.h"

namespace torin_host {

int RunConfigurationCheck(const std::string&, std::ostream&) {
    std::cerr << "torin-host: --check is not part of the Windows build; run it on Linux\n";
    return 2;
}

}  // namespace torin_host
