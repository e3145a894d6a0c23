// The Windows build reads XML through XmlLite, which keeps no line numbers:
// the check is built where pugixml is (Linux).
#include <iostream>

#include "configuration_check.h"

namespace torin_host {

int RunConfigurationCheck(const std::string&, std::ostream&) {
    std::cerr << "torin-host: --check is not part of the Windows build; run it on Linux\n";
    return 2;
}

}  // namespace torin_host
