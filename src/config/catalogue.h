// The event catalogue: one EventDefinition per child element of the
// catalogue document's root.
#ifndef TORIN_LOG_CONFIG_CATALOGUE_H
#define TORIN_LOG_CONFIG_CATALOGUE_H

#include "torin/config.h"

namespace torin_log {

class CLog;

// Adds a definition to `log`'s catalogue for every child element of `root`,
// whatever its name, from the attributes "no", "level" (at most 6),
// "description", "effect", "format", "location", "module" and "stratage".
// A number already in the catalogue keeps its first definition. Stops early,
// keeping what it has, when memory runs out. Runs before any writer reads
// the catalogue.
void LoadCatalogue(CLog* log, ConfigNode* root);

}  // namespace torin_log

#endif
