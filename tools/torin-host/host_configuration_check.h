// `torin-host --check` of a host configuration: the "plugin" and "pub"
// elements as the service reads them (torin-host hands it the first element
// of each name, in document order).
#ifndef TORIN_HOST_HOST_CONFIGURATION_CHECK_H
#define TORIN_HOST_HOST_CONFIGURATION_CHECK_H

#include <string>

#include "check_report.h"
#include "lined_document.h"

namespace torin_host {

// Where the configuration says the catalogue is.
struct CatalogueReference {
    bool given = false;  // a "cfgfile" value (else "log.xml")
    std::string value;
    int line = 0;  // of the "cfgfile" value, or of <args>, or 0
};

// Reports the mistakes of `document` (named `file` in the report).
CatalogueReference CheckHostConfiguration(const LinedDocument& document, const std::string& file,
                                          CheckReport* report);

}  // namespace torin_host

#endif
