// `torin-host --check` of an event catalogue: every child element of the
// root defines one event, from the eight attributes the service reads.
#ifndef TORIN_HOST_CATALOGUE_CHECK_H
#define TORIN_HOST_CATALOGUE_CHECK_H

#include <string>

#include "check_report.h"
#include "lined_document.h"

namespace torin_host {

// Reports the mistakes of the catalogue `document` (named `file`).
void CheckCatalogue(const LinedDocument& document, const std::string& file, CheckReport* report);

}  // namespace torin_host

#endif
